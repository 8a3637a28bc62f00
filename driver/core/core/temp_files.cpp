#include "core/temp_files.h"

#include <cstring>

#include "core/pdev.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/known_folders.h"
#include "platform/win_errors.h"

namespace {

bool Failed(HRESULT hr) { return hr < 0; }

bool IsOpen(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

} // namespace

void CloseAndDeleteTempFile(HANDLE& handle, char (&path)[kTempPathSize]) {
    if (IsOpen(handle)) {
        CloseHandle(handle);
    }
    handle = nullptr;
    path[0] = '\0';
}

HANDLE CreateDriverTempFile(const char* prefix, char (&path)[kTempPathSize], TempFileStep* failure) {
    path[0] = '\0';
    char folder[kTempPathSize] = {};
    if (Failed(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES, nullptr, 0, folder)) &&
        Failed(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, folder))) {
        if (failure) {
            *failure = TempFileStep::Folder;
        }
        return nullptr;
    }
    char name[kTempPathSize] = {};
    if (GetTempFileNameA(folder, prefix, 0, name) == 0) {
        if (failure) {
            *failure = TempFileStep::Name;
        }
        return nullptr;
    }
    // Deleted with its last handle, so a job that is killed or dies leaves no file behind.
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (!IsOpen(file)) {
        DeleteFileA(name);
        if (failure) {
            *failure = TempFileStep::Create;
        }
        return nullptr;
    }
    std::memcpy(path, name, sizeof name);
    return file;
}

BOOL RewindFile(HANDLE file) { return SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER; }
