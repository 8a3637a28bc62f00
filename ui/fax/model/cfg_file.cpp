// Finding and parsing the configuration file.
#include "cfg_file.h"

#include <atomic>

#include "fax_trace.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/handles.h"
#include "platform/spooler.h"

namespace {

// The driver folder plus "\3" is cut to this many characters before the file name is appended.
constexpr std::size_t kPathChars = 260;
// 520 bytes hold 260 WCHARs. The array has one element more, so the text stays terminated even
// when the call fills the buffer.
constexpr DWORD kDirectoryBytes = 520;
// Far above any real configuration; a larger file is refused unread.
constexpr LONGLONG kMaxFileBytes = 16 * 1024 * 1024;

// The innermost live scope of this thread. Being per thread, scopes on different threads never
// share a parse.
thread_local CfgParseScope* t_scope = nullptr;
// Atomic because readers on any thread add to it. CfgParseCount reads it to show how many real
// parses happened.
std::atomic<std::uint64_t> g_parses{0};

// "<driver directory>\3\FaxPropscfg.xml"; empty when the directory cannot be read.
std::u16string ConfigPath() {
    WCHAR directory[kDirectoryBytes / sizeof(WCHAR) + 1] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), kDirectoryBytes,
                                    &needed))
        return {};
    std::u16string folder = std::u16string(directory) + u"\\3";
    if (folder.size() > kPathChars)
        folder.resize(kPathChars);
    return platform::Format(u"%s\\%s", folder, kFaxConfigFileName);
}

bool ReadWholeFile(const std::u16string& path, std::vector<char>& bytes) {
    if (path.empty())
        return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // Negative sizes and sizes above 16 MiB fail before anything is allocated.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds without a read. Otherwise a short read, or one that fails, makes
        // the whole read fail.
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// One parse; the encoding (UTF-8 or UTF-16) is told by the parser.
std::shared_ptr<CfgParseScope::Parsed> Parse(std::u16string path) {
    auto parsed = std::make_shared<CfgParseScope::Parsed>();
    parsed->path = std::move(path);
    ++g_parses;
    std::vector<char> bytes;
    if (ReadWholeFile(parsed->path, bytes))
        parsed->loaded = static_cast<bool>(
            parsed->document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto));
    if (!parsed->loaded)
        parsed->document.reset();
    return parsed;
}

} // namespace

// Pushes this scope onto the thread's chain, and the destructor pops it. Scopes must therefore end
// in reverse order of creation, as stack objects do.
CfgParseScope::CfgParseScope() : outer_(t_scope) { t_scope = this; }

CfgParseScope::~CfgParseScope() { t_scope = outer_; }

std::uint64_t CfgParseCount() { return g_parses.load(); }

CCfgFile::CCfgFile(std::u16string driverName) : driverName_(std::move(driverName)) { LoadCfgFile(); }

CCfgFile::~CCfgFile() = default;

void CCfgFile::LoadCfgFile() {
    logName_ = driverName_;
    driverNode_ = pugi::xml_node();
    std::u16string path = ConfigPath();
    CfgParseScope* owner = t_scope;
    // The outermost scope holds the shared parse, so nested scopes reuse the same one.
    while (owner != nullptr && owner->outer_ != nullptr)
        owner = owner->outer_;
    // A cached parse is reused only for the same path. A different driver-directory path gets a
    // fresh parse that replaces the cached one.
    if (owner != nullptr && owner->parsed_ && owner->parsed_->path == path) {
        document_ = owner->parsed_;
    } else {
        auto parsed = Parse(path);
        if (owner != nullptr)
            owner->parsed_ = parsed;
        document_ = std::move(parsed);
    }
    if (!document_->loaded)
        FAX_ERROR(kCfgFileSource, u"CCfgFile::LoadCfgFile failed! path:%s", path);
}
