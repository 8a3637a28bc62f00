// Removing folder trees and the empty folders above them.
#include <string>

#include "uninstall/deletion_guard.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "setup_engine/cleanup.h"

#ifndef FILE_ATTRIBUTE_REPARSE_POINT
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#endif

namespace {

constexpr std::size_t kMaxPathChars = 1023;
constexpr std::size_t kMaxNameChars = 511;

bool IsDots(const WCHAR* name) {
    std::u16string_view n(name);
    return n == u"." || n == u"..";
}

void DeleteFileForced(const std::u16string& path) {
    if (!DeleteFileW(path.c_str())) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

void DeleteTree(const std::u16string& path) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW((path + u"\\*.*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (IsDots(entry.cFileName))
                continue;
            std::u16string_view name(entry.cFileName);
            // A longer name or path would be cut into another one: leave it.
            if (name.size() > kMaxNameChars || path.size() + 1 + name.size() > kMaxPathChars)
                continue;
            std::u16string child = path + u"\\" + std::u16string(name);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A link goes, what it points at stays.
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveDirectoryW(child.c_str());
                else
                    DeleteFileW(child.c_str());
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteTree(child);
            } else {
                DeleteFileForced(child);
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    if (!RemoveDirectoryW(path.c_str())) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!RemoveDirectoryW(path.c_str()))
            DeleteFileW(path.c_str()); // the path may name a file
    }
}

} // namespace

int DeleteFolderTree(std::u16string_view path) {
    std::u16string plain;
    if (path.size() > kMaxPathChars || !PlainFolderPath(path, plain) || IsMachineFolder(plain, KnownRootFolders()))
        return 3;
    DWORD attributes = GetFileAttributesW(plain.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 2;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveDirectoryW(plain.c_str());
        return 0;
    }
    DeleteTree(plain);
    return 0;
}

int RemoveEmptyParentDirs(std::u16string_view path, std::u16string_view baseFolder) {
    if (path.empty())
        return 3;
    if (path.size() == 2 && path[1] == u':')
        return 0; // a bare drive
    std::u16string current, base;
    if (path.size() > kMaxNameChars || !PlainFolderPath(path, current) || !PlainFolderPath(baseFolder, base))
        return 3;
    if (!IsInside(current, base))
        return 0;
    const std::vector<std::u16string> roots = KnownRootFolders();
    while (IsInside(current, base)) {
        if (!IsMachineFolder(current, roots) && IsEmptyFolder(current))
            RemoveDirectoryW(current.c_str());
        current.resize(current.rfind(u'\\'));
    }
    return 0;
}

bool IsEmptyFolder(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW((path + u"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        if (!IsDots(entry.cFileName))
            empty = false;
    } while (empty && FindNextFileW(find, &entry));
    FindClose(find);
    return empty;
}
