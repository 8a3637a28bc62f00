// A machine with a print queue whose driver library is the recording test
// driver (rendering driver and interface library in one file), and the
// library's record of driver calls and document events.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/libraries.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "platform_testing/recording_driver.h"
#include "platform_testing/temp_machine.h"

namespace gdi_printer_test {

inline const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

class PrinterMachine {
public:
    // `library` is the built file that serves as the queue's driver library.
    explicit PrinterMachine(const platform_testing::RecordingDriverConfig& config = {}, bool failEnablePdev = false,
                            int failEvent = 0, const std::string& library = "librecording_driver_library.so") {
        platform_testing::InstallProgram(library, kDriverDir + u"RecDrv.dll");
        std::ofstream(platform::HostPath(kDriverDir + u"RecDrv.dat")) << "data";
        DRIVER_INFO_3W di{};
        di.cVersion = 3;
        std::u16string name = u"Recording Driver", file = u"RecDrv.dll", data = u"RecDrv.dat";
        di.pName = name.data();
        di.pDriverPath = file.data();
        di.pDataFile = data.data();
        di.pConfigFile = file.data();
        EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) << GetLastError();
        PRINTER_INFO_2W pi{};
        std::u16string queue = u"Recorder", port = u"FILE:", processor = u"winprint";
        pi.pPrinterName = queue.data();
        pi.pPortName = port.data();
        pi.pDriverName = name.data();
        pi.pPrintProcessor = processor.data();
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
        EXPECT_NE(h, nullptr) << GetLastError();
        if (h) ClosePrinter(h);
        library_ = LoadLibraryW((kDriverDir + u"RecDrv.dll").c_str());
        auto reset = reinterpret_cast<void (*)(const platform_testing::RecordingDriverConfig*, BOOL, INT)>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, "RecordingLibraryReset")));
        calls_ = reinterpret_cast<void (*)(std::vector<std::string>*)>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, "RecordingLibraryCalls")));
        if (reset) reset(&config, failEnablePdev, failEvent);
    }
    ~PrinterMachine() {
        if (library_) FreeLibrary(library_);
    }

    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        if (calls_) calls_(&out);
        return out;
    }
    // The calls by name; document events keep their event number.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& c : Calls()) {
            auto cut = c.find(c.rfind("DrvDocumentEvent", 0) == 0 ? ',' : '(');
            std::string n = c.substr(0, cut);
            if (n.rfind("DrvDocumentEvent", 0) == 0 && n.back() != ')') n += ")";
            out.push_back(n);
        }
        return out;
    }

    // Jobs left in the queue.
    DWORD JobCount() const {
        HANDLE h = nullptr;
        if (!OpenPrinterW(u"Recorder", &h, nullptr)) return ~0u;
        // Always a buffer: the spooler's empty answer must not meet a null one.
        DWORD needed = 0, count = 0;
        std::vector<BYTE> buffer(4096);
        if (!EnumJobsW(h, 0, 100, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
            buffer.resize(needed);
            EnumJobsW(h, 0, 100, 2, buffer.data(), needed, &needed, &count);
        }
        ClosePrinter(h);
        return count;
    }

private:
    platform_testing::TempMachine machine_;
    HMODULE library_ = nullptr;
    void (*calls_)(std::vector<std::string>*) = nullptr;
};

} // namespace gdi_printer_test
