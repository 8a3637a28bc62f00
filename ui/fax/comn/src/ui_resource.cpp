// Choosing and loading the fax language library, and the help file beside it.
#include "faxcomn/fax_log.h"
#include "faxcomn/os_interface.h"
#include "faxcomn/ui_resource.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"

namespace {

constexpr char kUiResourceSource[] = "..\\..\\comn\\UIResource";
constexpr char16_t kFilePrefix[] = u"7306fax";
constexpr char16_t kFallbackCode[] = u"enus";
constexpr std::size_t kPathChars = 260;
constexpr DWORD kSuffixBytes = 256;
constexpr int kMonitorLoadErrorLine = 97;

// "<driver directory>\3" of this computer's spooler.
bool LanguageFolder(std::u16string& folder) {
    WCHAR directory[kPathChars + 1] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                    &needed))
        return false;
    folder = std::u16string(directory) + u"\\3";
    if (folder.size() > kPathChars)
        folder.resize(kPathChars);
    return true;
}

// The code from the driver's "Suffix" (empty when the key has no such value),
// else from the user's language; none when neither gives a usable code. The
// library's choice is traced, the help file's not.
std::optional<std::u16string> LanguageCode(HANDLE printer, FaxResourceUser user, bool traced) {
    WCHAR suffix[kSuffixBytes / sizeof(WCHAR) + 1] = {};
    if (GetResFileSuffix(printer, suffix, sizeof suffix)) {
        if (traced)
            FaxLogInfo(GetFaxLog(), u"Get resourse dll from regedit.");
        if (!IsPlainLanguageCode(suffix)) {
            FaxLogWarning(GetFaxLog(), kUiResourceSource, __LINE__, u"Suffix refused: %s", suffix);
            return std::nullopt;
        }
        return std::u16string(suffix);
    }
    if (traced)
        FaxLogInfo(GetFaxLog(), u"Get resourse dll from system.");
    auto code = FaxLanguageCode(GetUserDefaultLangID(), user);
    if (!code)
        return std::nullopt;
    return std::u16string(*code);
}

std::u16string FilePath(const std::u16string& folder, std::u16string_view code, const char16_t* extension) {
    std::u16string path = platform::Format(u"%s\\%s%s.%s", folder, kFilePrefix, code, extension);
    if (path.size() > kPathChars)
        path.resize(kPathChars);
    return path;
}

// Only the library's resources are used: it is never run.
HMODULE LoadAsData(const std::u16string& path) {
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

} // namespace

bool IsPlainLanguageCode(std::u16string_view code) {
    return code.find_first_of(u"\\/:") == std::u16string_view::npos && code.find(u"..") == std::u16string_view::npos;
}

void LoadResourceDll(HMODULE* cell, HANDLE printer, FaxResourceUser user) {
    std::u16string folder;
    if (cell == nullptr || !LanguageFolder(folder))
        return;
    *cell = nullptr;
    auto code = LanguageCode(printer, user, true);
    // A language without a code has no library of its own: it goes straight to English.
    std::u16string path = code ? FilePath(folder, *code, u"dll") : std::u16string();
    if (user == FaxResourceUser::Plugin)
        FaxLogInfo(GetFaxLog(), u"Try to load :%s", path);
    if (!path.empty() && (*cell = LoadAsData(path)) != nullptr)
        return;
    if (user == FaxResourceUser::Plugin) {
        FaxLogInfo(GetFaxLog(), u"Load %s fail. Try to load default res dll(enus)", path);
        path = FilePath(folder, kFallbackCode, u"dll");
        if ((*cell = LoadAsData(path)) != nullptr)
            return;
    }
    // The monitor's copy of this unit reports from a line of its own.
    const int line = user == FaxResourceUser::Monitor ? kMonitorLoadErrorLine : __LINE__;
    FaxLogError(GetFaxLog(), kUiResourceSource, line, u"ERROR: LoadLibrary(%s) failed. err: %d", path,
                GetLastError());
}

BOOL GetHelpFilePath(std::u16string& path, HANDLE printer) {
    std::u16string folder;
    if (!LanguageFolder(folder))
        return FALSE;
    // A language without a code reads the English help, as it shows the English library.
    auto code = LanguageCode(printer, FaxResourceUser::Plugin, false);
    path = FilePath(folder, code ? std::u16string_view(*code) : std::u16string_view(kFallbackCode), u"chm");
    return TRUE;
}
