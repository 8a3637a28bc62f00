// Loading the configuration document and the texts read right after it.
#include <memory>

#include "engine_state.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"
#include "text_replace.h"

namespace {

// A configuration is a few kilobytes; anything near this is not one.
constexpr DWORD kMaxConfigBytes = 16u * 1024u * 1024u;

// Fills data with the whole file and size with its length; false when the file cannot be opened,
// is 4 GiB or larger, exceeds kMaxConfigBytes or is not read in full.
bool ReadWholeFile(std::u16string_view windowsPath, std::unique_ptr<char[]>& data, DWORD& size) {
    std::u16string path(windowsPath);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    size = GetFileSize(file, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxConfigBytes;
    if (ok) {
        // An empty file still gets a one-byte buffer, so data is never null after a successful
        // read.
        data = std::make_unique<char[]>(size ? size : 1);
        DWORD read = 0;
        ok = ReadFile(file, data.get(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

} // namespace

std::u16string InstallerFolder() {
    WCHAR path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when the name was cut, so a full buffer gives an
    // empty folder rather than a wrong one.
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::u16string_view whole(path, n);
    std::size_t cut = whole.find_last_of(u"\\/");
    // Keeps the final separator: D:\Setup\setup.exe gives D:\Setup\.
    return std::u16string(cut == std::u16string_view::npos ? std::u16string_view() : whole.substr(0, cut + 1));
}

bool LoadSetupConfigBytes(const void* data, std::size_t size) {
    SetupEngineState& s = EngineState();
    // load_buffer copies the bytes, so the caller may free them on return; a failed parse is reset
    // so no partial document counts as loaded.
    if (!s.document.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) {
        s.document.reset();
        return false;
    }
    return true;
}

bool LoadSetupConfigFrom(std::u16string_view windowsPath) {
    // Reset first, so a file that cannot be read leaves no document loaded rather than the
    // previous one.
    EngineState().document.reset();
    std::unique_ptr<char[]> data;
    DWORD size = 0;
    return ReadWholeFile(windowsPath, data, size) && LoadSetupConfigBytes(data.get(), size);
}

void LoadSetupConfig() {
    // The folder keeps its final separator; the doubled one is harmless.
    if (!LoadSetupConfigFrom(InstallerFolder() + u"\\" + u"SetupCFG.xml")) {
        OutputDebugStringW(u"XMLload fail");
        // The process ends with exit code 1 here; callers never see a failed load.
        ExitProcess(1);
    }
}

bool IsSetupConfigLoaded() { return static_cast<bool>(EngineState().document.document_element()); }

namespace {

// Reads one text of the document into a process-wide text, cut to its size.
void ReadFixedText(std::u16string_view path, WCHAR* out, std::size_t chars) {
    // Before a load, out keeps what it held.
    if (!IsSetupConfigLoaded())
        return;
    WCHAR text[kConfigTextChars] = {};
    XmlGetText(path, text);
    platform::CopyTruncated(text, out, chars);
}

} // namespace

void ReadHeadingText() {
    ReadFixedText(u"/SERTUP_INFO/Headingline/Content", EngineState().headingText, kConfigTextChars);
}

void ReadMultiFuncType() {
    ReadFixedText(u"/SERTUP_INFO/MultiFunc/Type", EngineState().multiFuncType, kMultiFuncTypeChars);
}

const WCHAR* HeadingText() { return EngineState().headingText; }

const WCHAR* MultiFuncType() { return EngineState().multiFuncType; }

bool IsMultiFuncModel() { return std::u16string_view(MultiFuncType()) == u"1"; }

std::u16string GetSetupLangDllPath(std::u16string_view languageName) {
    WCHAR value[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/DLL_SETUP/source_dll", languageName, value);
    std::u16string library(value);
    // An empty configured value leaves just the installer folder.
    ReplaceSystembit(library);
    return InstallerFolder() + library;
}

std::u16string_view GetOsStyleSegment() {
    DWORD code = 0;
    GetOsVersionCode(code);
    // Codes 7, 8, 12 and 14 pick the XP segment; every other code picks the W7 one.
    switch (code) {
    case 7:
    case 8:
    case 12:
    case 14:
        return u"/XPSTYLE";
    default:
        return u"/W7STYLE";
    }
}
