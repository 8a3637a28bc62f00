// A machine with a fax job of one device record: its fax geometry, the work
// folder, job information and cover files written field by field, and the
// TIFF library stand-in placed in the driver directory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devdata/fax_tables.h"
#include "fax_job.h"
#include "fax_job_control.h"
#include "fax_job_files.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform_testing/temp_machine.h"
#include "tiff/tiff_library.h"
#include "trace/driver_trace.h"

namespace faxtest {

inline constexpr char kWorkFolder[] = "C:\\Users\\User\\AppData\\Roaming\\DUREVE\\Fax\\";
// 13 March 2019, 05:46:07.089
inline constexpr SYSTEMTIME kJobClock{2019, 3, 3, 13, 5, 46, 7, 89};

// The job information file as the address book writes it.
inline std::vector<std::uint8_t> InfoFile(const std::vector<std::string>& numbers, std::uint8_t coverFlag,
                                          const std::string& coverName,
                                          const char* signature = faxfixture::kInfoSignature) {
    return faxfixture::EncodeFaxJobInfo({numbers, coverFlag, coverName, signature});
}

class RecordingJobControl : public FaxJobControl {
public:
    BOOL SetJob(DWORD jobId, DWORD command) override {
        calls.push_back({jobId, command});
        return TRUE;
    }
    std::vector<std::pair<DWORD, DWORD>> calls;
};

class FaxJobTest : public testing::Test {
protected:
    FaxJobTest() : pdev{kJobId, outputPageCount, dev, job} {
        platform::UseVirtualClock(kJobClock);
        SetGeometry(0, 1);
    }
    ~FaxJobTest() override {
        DrvTraceSetupFromValue(std::nullopt);
        platform::UseRealClock();
    }

    static constexpr DWORD kJobId = 57;

    void SetGeometry(int paper, int res) {
        dev.faxPaperIndex = static_cast<SHORT>(paper);
        dev.faxResolutionIndex = static_cast<SHORT>(res);
        dev.faxWidth = static_cast<DWORD>(faxtables::kFaxPageSizes[paper][res].width);
        dev.faxHeight = static_cast<DWORD>(faxtables::kFaxPageSizes[paper][res].height);
        dev.faxXDpi = faxtables::kFaxResolutions[res].tiffXDpi;
        dev.faxYDpi = faxtables::kFaxResolutions[res].tiffYDpi;
        dev.FaxSettings[0] = static_cast<BYTE>(res);
    }
    DWORD GrayHeight() const {
        return static_cast<DWORD>(faxtables::FaxGrayPageHeight(dev.faxPaperIndex, dev.faxResolutionIndex));
    }

    std::filesystem::path Host(const std::string& windowsPath) const {
        return machine.host(platform::AnsiToWide(windowsPath));
    }
    std::filesystem::path WorkFile(const std::string& name) const { return Host(kWorkFolder + name); }
    void WriteWorkFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::create_directories(Host(kWorkFolder));
        std::ofstream out(WorkFile(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> ReadHostFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The stand-in for the outside library, where the driver looks for it.
    void InstallTiffLib() const {
        std::filesystem::path target = Host(TiffLibraryPath());
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(platform_testing::BuildBinDir() / "tiffLib.so", target,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Switches the trace on with its marker in C:\Trace.
    void TraceOn() const {
        std::filesystem::create_directories(machine.host(u"C:\\Trace"));
        std::ofstream(machine.host(u"C:\\Trace\\qvFaxLog.mark")).close();
        DrvTraceSetupFromValue(u"C:\\Trace");
    }

    platform_testing::TempMachine machine;
    FAXDEVDATA dev;
    FAXJOBSTATE job;
    DWORD outputPageCount = 0;
    FaxPdev pdev;
};

} // namespace faxtest
