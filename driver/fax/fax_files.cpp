// Every Windows path of the fax files is built in this file, and every file
// of the job is reached through the machine's file functions.
#include "fax_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/known_folders.h"
#include "platform/win_errors.h"

namespace {

constexpr std::size_t kMaxPathChars = 260;

// The user's application data; empty when the machine cannot name it.
std::string AppDataFolder() {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) {
        return {};
    }
    return path;
}

bool CreateFolder(const std::string& windowsPath) {
    return CreateDirectoryA(windowsPath.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Closes the handle whichever way the read ends.
class OpenedFile {
public:
    explicit OpenedFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenedFile() {
        if (IsOpen()) {
            CloseHandle(handle_);
        }
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Size(std::uint64_t& size) const {
        LARGE_INTEGER value{};
        if (!GetFileSizeEx(handle_, &value) || value.QuadPart < 0) {
            return false;
        }
        size = static_cast<std::uint64_t>(value.QuadPart);
        return true;
    }
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

std::string FaxWorkFolder() {
    std::string appData = AppDataFolder();
    if (appData.empty()) {
        return {};
    }
    std::string dureve = appData + "\\DUREVE";
    std::string fax = dureve + "\\Fax\\";
    if (fax.size() >= kMaxPathChars || !CreateFolder(dureve) || !CreateFolder(fax)) {
        return {};
    }
    return fax;
}

BOOL GetQuenloDir(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return FALSE;
    }
    std::string folder = FaxWorkFolder();
    std::size_t n = std::min({folder.size(), static_cast<std::size_t>(size) - 1, kMaxPathChars - 1});
    std::memcpy(buffer, folder.data(), n);
    buffer[n] = '\0';
    return TRUE;
}

std::string FaxInfoFileName(DWORD jobId) { return std::to_string(jobId) + "INFO"; }
std::string FaxCoverFileName(DWORD jobId) { return std::to_string(jobId) + "Cover"; }

FaxFileRead ReadFaxFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& data) {
    data.clear();
    OpenedFile file(path);
    if (!file.IsOpen()) {
        return FaxFileRead::Missing;
    }
    std::uint64_t size = 0;
    if (!file.Size(size)) {
        return FaxFileRead::Failed;
    }
    if (size > limit || size > std::numeric_limits<DWORD>::max()) {
        return FaxFileRead::TooLarge;
    }
    try {
        data.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return FaxFileRead::Failed;
    }
    DWORD read = 0;
    if (size > 0 && (!ReadFile(file.Handle(), data.data(), static_cast<DWORD>(size), &read, nullptr) || read != size)) {
        data.clear();
        return FaxFileRead::Failed;
    }
    return FaxFileRead::Ok;
}

bool FaxFileSize(const std::string& path, std::uint64_t& size) {
    OpenedFile file(path);
    return file.IsOpen() && file.Size(size);
}

bool FaxFileExists(const std::string& path) {
    std::uint64_t size = 0;
    return FaxFileSize(path, size);
}

bool DeleteFaxFile(const std::string& path) { return !path.empty() && DeleteFileA(path.c_str()); }
