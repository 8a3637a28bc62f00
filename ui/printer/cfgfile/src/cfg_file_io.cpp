// Loading and saving whole CfgFileLib files through the machine's file
// functions, so a read-only file is read but never written.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <signal.h>
#include <string>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace printprops {
namespace {

constexpr std::size_t kMaxPathChars = 260; // MAX_PATH, terminator included
constexpr char16_t kTempSuffix[] = u".tmp";

bool UsablePath(std::u16string_view path) { return !path.empty() && path.size() < kMaxPathChars; }

// Closes the handle whichever way the caller leaves.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        bool ok = true;
        if (IsOpen())
            ok = CloseHandle(handle_) != FALSE;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

bool FileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

// Read access only: a settings file the user may not change still loads.
bool ReadWholeFile(const std::u16string& path, std::vector<std::uint8_t>& bytes) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > INT32_MAX)
        return false;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    return bytes.empty() ||
           (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
}

namespace {

// Temporary files of a save are "<file>.<process id>.<count>.tmp" beside it.
std::u16string TemporaryPrefix(const std::u16string& path) { return path + u"."; }

std::u16string TemporaryBeside(const std::u16string& path) {
    static std::atomic<unsigned> counter{0};
    return TemporaryPrefix(path) + platform::ToUtf16(std::to_string(GetCurrentProcessId())) + u"." +
           platform::ToUtf16(std::to_string(counter++)) + kTempSuffix;
}

bool ProcessIsAlive(unsigned long pid) {
    return pid != 0 && pid <= static_cast<unsigned long>(INT32_MAX) &&
           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The process id of a temporary name of this file ("<file>.<pid>.<n>.tmp",
// given as the name within its folder); 0 when the name is not one.
unsigned long TemporaryOwner(std::u16string_view name, std::u16string_view fileName) {
    if (name.size() <= fileName.size() + 1 || name.substr(0, fileName.size()) != fileName ||
        name[fileName.size()] != u'.' || !name.ends_with(kTempSuffix))
        return 0;
    std::u16string_view middle = name.substr(fileName.size() + 1, name.size() - fileName.size() - 1 - 4);
    const std::size_t dot = middle.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == middle.size())
        return 0;
    auto digits = [](std::u16string_view text) {
        return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    };
    std::u16string_view pid = middle.substr(0, dot);
    if (pid.size() > 10 || !digits(pid) || !digits(middle.substr(dot + 1)))
        return 0;
    return std::strtoul(platform::ToUtf8(pid).c_str(), nullptr, 10);
}

// Temporary files of this file left by a save whose process died (killed
// between writing and renaming); a save under way in a live process keeps its own.
void RemoveStaleTemporaries(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos)
        return;
    const std::u16string folder = path.substr(0, slash + 1);
    const std::u16string fileName = path.substr(slash + 1);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((TemporaryPrefix(path) + u"*" + kTempSuffix).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const unsigned long owner = TemporaryOwner(found.cFileName, fileName);
        if (owner != 0 && owner != GetCurrentProcessId() && !ProcessIsAlive(owner))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The text goes to a temporary file, reaches the disk, and only then replaces
// the file: a save that fails or dies leaves the old file whole.
bool WriteAndReplace(const std::u16string& path, const std::string& text) {
    RemoveStaleTemporaries(path);
    const std::u16string temp = TemporaryBeside(path);
    FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return false;
    DWORD written = 0;
    bool ok = (text.empty() ||
               (WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                written == text.size())) &&
              FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    if (ok && MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temp.c_str());
    return false;
}

std::unique_ptr<CfgDocument> LoadExisting(std::u16string_view path, const CfgEntryLength& entryLength) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(std::u16string(path), bytes))
        return nullptr;
    auto document = std::make_unique<CfgDocument>();
    document->path = std::u16string(path);
    // Only a whole save makes the file, so an empty one was damaged too.
    document->damaged = ParseCfgText(bytes, document->root, entryLength) != CfgParseResult::Ok;
    return document;
}

// Room for the whole text at once: 512 bytes per object plus its payload.
std::size_t EstimateText(const CfgObject& object) {
    std::size_t size = 512 + static_cast<std::size_t>(std::max(object.len, 0));
    for (const auto& child : object.children)
        size += EstimateText(*child);
    return size;
}

} // namespace

std::unique_ptr<CfgDocument> LoadFile(std::u16string_view path, const CfgEntryLength& entryLength) {
    try {
        if (!UsablePath(path))
            return nullptr;
        if (!FileExists(std::u16string(path)) && !CreateDefaultFile(path))
            return nullptr;
        return LoadExisting(path, entryLength);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CreateDefaultFile(std::u16string_view path) {
    try {
        if (!UsablePath(path))
            return false;
        // Only a whole save makes the file: an empty file never stands for it.
        CfgDocument document;
        document.path = std::u16string(path);
        document.root = std::make_unique<CfgObject>();
        document.root->name = "cfgobj";
        document.root->type = "null";
        return AddVersionEntry(document.root.get()) && SaveFile(&document);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SaveFile(const CfgDocument* document) {
    if (!document)
        return false;
    try {
        if (!UsablePath(document->path))
            return false;
        std::string text;
        if (document->root) {
            text.reserve(EstimateText(*document->root));
            AppendCfgText(*document->root, text);
        }
        return WriteAndReplace(document->path, text);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

CfgObject* AddVersionEntry(CfgObject* root) {
    static const char version[] = "1.001"; // written with its terminating zero
    static_assert(sizeof version == kVersionEntryBytes);
    CfgObject* added = CCfgFileLib().AddChild(root, u"version", "string", version, sizeof version);
    if (added)
        std::rotate(root->children.begin(), root->children.end() - 1, root->children.end());
    return added;
}

void FreeFile(std::unique_ptr<CfgDocument> document) { document.reset(); }

} // namespace printprops
