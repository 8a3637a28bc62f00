// libFuzzer target for the fax configuration file "FaxPropscfg.xml": any
// bytes as the file in the driver folder, then every reader the plug-in
// has over it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cfg_file.h"
#include "paper_value.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one temporary machine serves every fuzz input in the process.
    static platform_testing::TempMachine machine;
    // Computed once: the spooler's printer driver folder plus a "3" subfolder, created on the host
    // so the file can be written.
    static const std::filesystem::path file = [] {
        WCHAR folder[MAX_PATH] = {};
        DWORD needed = 0;
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed);
        const std::filesystem::path path = platform::HostPath(std::u16string(folder) + u"\\3\\FaxPropscfg.xml");
        std::filesystem::create_directories(path.parent_path());
        return path;
    }();
    // Truncating makes each input the whole file, with nothing left over from the previous run.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    // Held until return, so all the readers below run inside one parse scope; within such a scope
    // the file is parsed once for all of them.
    CfgParseScope scope;
    constexpr char16_t kDriver[] = u"ZE-RUV Fax";
    CPrinterFeaturesCfg features(kDriver);
    CPaperValue papers;
    CResolutionValue resolutions;
    features.LoadPaperList(papers);
    features.LoadResolutionList(resolutions);
    resolutions.DisplayStringIds();
    CDevmodeCfg defaults(kDriver);
    defaults.GetDefOrientation();
    defaults.GetDefResolution();
    std::vector<UIHELPID> help;
    CUserInterfaceCfg(kDriver).GetCtrlIdsMap(help);
    return 0;
}
