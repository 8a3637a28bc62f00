#include "pages/framework/page_files.h"

#include "platform/common_dialogs.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace {

constexpr DWORD kFileChars = 264;
constexpr std::size_t kPathChars = 255;
constexpr DWORD kHeaderProbe = 32;
#ifndef OFN_NOLONGNAMES
constexpr DWORD OFN_NOLONGNAMES = 0x00040000;
#endif

} // namespace

bool IsBmpFile(LPCWSTR path) {
    if (path == nullptr) {
        return false;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BYTE head[kHeaderProbe] = {};
    DWORD read = 0;
    bool bmp = ReadFile(file, head, kHeaderProbe, &read, nullptr) && read >= 2 && head[0] == 'B' && head[1] == 'M';
    CloseHandle(file);
    return bmp;
}

int BrowseFile(HWND owner, std::u16string& path, LPCWSTR filter) {
    WCHAR file[kFileChars] = {};
    std::u16string folder = path;
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = kFileChars;
    request.lpstrInitialDir = folder.c_str();
    request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOLONGNAMES;
    if (!GetOpenFileNameW(&request)) {
        return 0;
    }
    path = file;
    if (path.size() > kPathChars) {
        path.resize(kPathChars);
    }
    return 1;
}
