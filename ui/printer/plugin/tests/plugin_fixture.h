// A machine with the ZE-RUV printer driver installed as the installer will:
// PrintProps.dll as the driver's configuration file with the fixture
// language and bitmap libraries beside it in the driver's "3" folder, and a
// queue of the driver's name.
#pragma once

#include <string>
#include <vector>

#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform_testing/shipped_languages.h"
#include "platform_testing/temp_machine.h"
#include "plugin/custom_paper_list.h"
#include "plugin/printprops_exports.h"

inline constexpr char16_t kDriverName[] = u"ZE-RUV Printer";
inline constexpr char16_t kPluginFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// The deliverable's exports, as the spooler finds them.
struct PrintPropsExports {
    decltype(&DevQueryPrintEx) devQueryPrintEx = nullptr;
    decltype(&DrvDocumentPropertySheets) documentPropertySheets = nullptr;
    decltype(&DrvDevicePropertySheets) devicePropertySheets = nullptr;
    decltype(&DrvConvertDevMode) convertDevMode = nullptr;
    decltype(&DrvDeviceCapabilities) deviceCapabilities = nullptr;
    decltype(&DrvUpgradePrinter) upgradePrinter = nullptr;
    decltype(&DrvDriverEvent) driverEvent = nullptr;
    decltype(&DrvPrinterEvent) printerEvent = nullptr;
    decltype(&DrvDocumentEvent) documentEvent = nullptr;
    decltype(&MxdcGetPDEVAdjustment) mxdcGetPDEVAdjustment = nullptr;
    decltype(&DllCanUnloadNow) dllCanUnloadNow = nullptr;
};

class PrintPropsMachine {
public:
    // What renders the queue's jobs: the platform's recording driver, or the
    // printer's own rendering driver (its job stream lands in the spool file).
    enum class Renderer { Recording, PrintRender };
    // country: the user's telephone country code (49 metric, 1 Letter).
    explicit PrintPropsMachine(DWORD country = 49, Renderer renderer = Renderer::Recording);
    // Installed in a language as the installer does it: the language's word
    // stored for the driver before its queue is added (the queue's defaults
    // are made then), and its library beside the plug-in.
    explicit PrintPropsMachine(const platform_testing::ShippedLanguage& language);
    ~PrintPropsMachine();
    PrintPropsMachine(const PrintPropsMachine&) = delete;
    PrintPropsMachine& operator=(const PrintPropsMachine&) = delete;

    bool ok() const { return installed_ == ERROR_SUCCESS && module_ != nullptr; }
    DWORD installError() const { return installed_; }
    const PrintPropsExports& exports() const { return exports_; }
    const platform_testing::TempMachine& machine() const { return machine_; }

    // The queue opened with the given access (0: default); the object closes it.
    HANDLE Open(ACCESS_MASK access = PRINTER_ALL_ACCESS, const DEVMODEW* devmode = nullptr);
    std::u16string queue() const { return kDriverName; }

    // Custom papers into the user's custom paper store: name, size in pixels, id.
    struct CustomPaper {
        std::u16string name;
        short width;
        short length;
        int id;
    };
    void AddCustomPapers(const std::vector<CustomPaper>& papers);

private:
    void Install(DWORD country, Renderer renderer, const platform_testing::ShippedLanguage* language);

    platform_testing::TempMachine machine_;
    DWORD installed_ = ERROR_FILE_NOT_FOUND;
    HMODULE module_ = nullptr;
    PrintPropsExports exports_;
    std::vector<HANDLE> opened_;
};

// The installer's language word for the driver (HKLM "Software\<driver>" "Language").
void StoreLanguage(std::u16string_view word);

// The 72-byte record of the custom paper store.
CustomPaperRecord MakeCustomPaper(const std::u16string& name, short width, short length, int id);

// The queue's device mode as an application gets it from DocumentPropertiesW
// (fMode DM_OUT_BUFFER); empty on failure.
std::vector<BYTE> ApplicationDevmode(HANDLE printer);
// The queue's default device mode (GetPrinterW level 8); empty on failure.
std::vector<BYTE> QueueDefaultDevmode(HANDLE printer);
inline DEVMODEW* AsDevmode(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

// The recorder that stands in for the manual duplex guide, as "Flipsheet.exe"
// in the driver's "3" folder.
void InstallFlipsheetRecorder();
// Waits for every guide started so far, then reads the command lines they
// recorded.
std::vector<std::string> FlipsheetRuns(const PrintPropsMachine& m);
