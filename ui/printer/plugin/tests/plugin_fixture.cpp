#include "plugin_fixture.h"

#include <fstream>

#include "cfgfile/settings_store.h"
#include "devmode/devmode_layout.h"
#include "model/system_calls.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "plugin/plugin_state.h"

namespace {

using platform_testing::BuildBinDir;
using platform_testing::DriverFile;

template <class F> void Find(HMODULE module, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

void StoreLanguage(std::u16string_view word) {
    std::u16string path = std::u16string(u"Software\\") + kDriverName;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(word.data()),
                   static_cast<DWORD>(word.size() * sizeof(char16_t)));
    RegCloseKey(key);
}

CustomPaperRecord MakeCustomPaper(const std::u16string& name, short width, short length, int id) {
    CustomPaperRecord record{};
    devmode::Set(record, devmode::cpaper::Width, width);
    devmode::Set(record, devmode::cpaper::Length, length);
    devmode::Set(record, devmode::cpaper::Name, name);
    devmode::Set(record, devmode::cpaper::PaperId, id);
    devmode::Set(record, devmode::cpaper::Unit, 1);
    // The dialog stores the single-precision sizes beside the whole ones.
    devmode::Set(record, devmode::cpaper::WidthF, static_cast<float>(width));
    devmode::Set(record, devmode::cpaper::LengthF, static_cast<float>(length));
    return record;
}

PrintPropsMachine::PrintPropsMachine(DWORD country, Renderer renderer) { Install(country, renderer, nullptr); }

PrintPropsMachine::PrintPropsMachine(const platform_testing::ShippedLanguage& language) {
    Install(49, Renderer::Recording, &language);
}

void PrintPropsMachine::Install(DWORD country, Renderer renderer, const platform_testing::ShippedLanguage* language) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.country = country;
    platform::SetMachineSettings(settings);

    const auto bin = BuildBinDir();
    platform_testing::DriverAndQueue request;
    request.driverName = kDriverName;
    // The platform's recording graphics driver stands in for the rendering driver unless PrintRender is asked for.
    request.driver = DriverFile{bin / (renderer == Renderer::PrintRender ? "PrintRender.so" : "librecording_driver_library.so"),
                                u"PrintRender.dll"};
    request.data = DriverFile{bin / "printprops" / "7306ResBmp.dll", u"PrintRender.dat"};
    request.config = DriverFile{bin / "PrintProps.so", u"PrintProps.dll"};
    std::vector<std::string> libraries{"7306enus.dll", "7306de.dll", "7306ResBmp.dll"};
    if (language != nullptr) {
        libraries.push_back(std::string("7306") + language->code + ".dll");
        StoreLanguage(language->word);
    }
    for (const std::string& library : libraries) {
        request.dependent.push_back(DriverFile{bin / "printprops" / library, {}});
    }
    installed_ = platform_testing::InstallDriverAndQueue(request, bin);
    if (installed_ != ERROR_SUCCESS) {
        return;
    }
    std::u16string path = std::u16string(kPluginFolder) + u"PrintProps.dll";
    module_ = LoadLibraryW(path.c_str());
    if (module_ == nullptr) {
        return;
    }
    Find(module_, "DevQueryPrintEx", exports_.devQueryPrintEx);
    Find(module_, "DrvDocumentPropertySheets", exports_.documentPropertySheets);
    Find(module_, "DrvDevicePropertySheets", exports_.devicePropertySheets);
    Find(module_, "DrvConvertDevMode", exports_.convertDevMode);
    Find(module_, "DrvDeviceCapabilities", exports_.deviceCapabilities);
    Find(module_, "DrvUpgradePrinter", exports_.upgradePrinter);
    Find(module_, "DrvDriverEvent", exports_.driverEvent);
    Find(module_, "DrvPrinterEvent", exports_.printerEvent);
    Find(module_, "DrvDocumentEvent", exports_.documentEvent);
    Find(module_, "MxdcGetPDEVAdjustment", exports_.mxdcGetPDEVAdjustment);
    Find(module_, "DllCanUnloadNow", exports_.dllCanUnloadNow);
    // The plug-in's code linked into the test program finds its folder and
    // the custom paper store as the loaded library does.
    SetPluginModule(module_);
    InstallPluginSeams();
    ForgetCustomPapers();
}

PrintPropsMachine::~PrintPropsMachine() {
    for (HANDLE h : opened_) {
        ClosePrinter(h);
    }
    FreeGlobalLanguageLibrary();
    ForgetCustomPapers();
    SetPluginModule(nullptr);
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

HANDLE PrintPropsMachine::Open(ACCESS_MASK access, const DEVMODEW* devmode) {
    std::u16string name = kDriverName;
    PRINTER_DEFAULTSW defaults{nullptr, const_cast<DEVMODEW*>(devmode), access};
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.c_str(), &h, &defaults)) {
        return nullptr;
    }
    opened_.push_back(h);
    return h;
}

void PrintPropsMachine::AddCustomPapers(const std::vector<CustomPaper>& papers) {
    printprops::PrepareSettingsFile();
    printprops::CCustomPaperStore store;
    for (const CustomPaper& p : papers) {
        CustomPaperRecord record = MakeCustomPaper(p.name, p.width, p.length, p.id);
        store.Save(p.name.c_str(), record.data(), printprops::kCustomPaperRecordSize);
    }
}

std::vector<BYTE> QueueDefaultDevmode(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 8, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    if (needed == 0 || !GetPrinterW(printer, 8, block.data(), needed, &needed))
        return {};
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_8W*>(block.data())->pDevMode;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    return dm ? std::vector<BYTE>(bytes, bytes + dm->dmSize + dm->dmDriverExtra) : std::vector<BYTE>();
}

std::vector<BYTE> ApplicationDevmode(HANDLE printer) {
    std::u16string name = kDriverName;
    LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::vector<BYTE> dm(static_cast<std::size_t>(size), 0xCC);
    if (DocumentPropertiesW(nullptr, printer, name.data(), AsDevmode(dm), nullptr, DM_OUT_BUFFER) != IDOK) {
        return {};
    }
    return dm;
}

void InstallFlipsheetRecorder() {
    platform_testing::InstallProgram("flipsheet_recorder", std::u16string(kPluginFolder) + u"Flipsheet.exe");
}

std::vector<std::string> FlipsheetRuns(const PrintPropsMachine& m) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
        if (platform::EqualsNoCase(e.szExeFile, u"Flipsheet.exe")) {
            if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, e.th32ProcessID)) {
                WaitForSingleObject(h, INFINITE);
                CloseHandle(h);
            }
        }
    }
    CloseHandle(snap);
    std::ifstream in(m.machine().host(u"C:\\flipsheet_runs.txt"));
    std::vector<std::string> runs;
    for (std::string line; std::getline(in, line);) {
        runs.push_back(line);
    }
    return runs;
}
