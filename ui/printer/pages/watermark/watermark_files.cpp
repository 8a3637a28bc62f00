#include "pages/watermark/watermark_files.h"

#include <algorithm>
#include <vector>

#include "model/os_helpers.h"
#include "pages/framework/page_files.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/known_folders.h"

using namespace devmode;

namespace {

constexpr DWORD kFolderChars = 260;

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// The environment's "PUBLIC" on Windows 6.x, else the common documents folder.
std::u16string PublicFolder() {
    WCHAR buffer[kFolderChars] = {};
    if (GetOsVersionClass() != 0) {
        DWORD n = GetEnvironmentVariableW(u"PUBLIC", buffer, kFolderChars);
        return n > 0 && n < kFolderChars ? std::u16string(buffer) : std::u16string();
    }
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, buffer) != 0)
        return {};
    return buffer;
}

bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= kMaxWatermarkFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

} // namespace

BitmapFileCheck CheckBitmapFile(LPCWSTR path) {
    if (path == nullptr)
        return kBitmapFileNotBmp;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    // A file that cannot be opened or read is no usable picture either.
    if (file == INVALID_HANDLE_VALUE)
        return kBitmapFileNotBmp;
    LARGE_INTEGER size{};
    BitmapFileCheck result = kBitmapFileNotBmp;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        if (static_cast<unsigned long long>(size.QuadPart) > kMaxWatermarkFileBytes) {
            result = kBitmapFileTooLarge;
        } else {
            BYTE head[2] = {};
            DWORD read = 0;
            if (ReadFile(file, head, 2, &read, nullptr) && read == 2 && head[0] == 'B' && head[1] == 'M')
                result = kBitmapFileOk;
        }
    }
    CloseHandle(file);
    return result;
}

bool IsWatermarkPathForm(std::u16string_view path) {
    std::u16string upper(path);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    std::size_t ext = upper.find(u".BMP");
    if (ext != std::u16string::npos && ext + 4 != upper.size())
        return false;
    if (path.size() < 3 || path[1] != u':')
        return false;
    return path[2] == u'\\' || path[2] == u'/' || (path.size() > 3 && path[3] == u'/');
}

int CheckWatermarkPath(std::u16string_view path) {
    if (!IsWatermarkPathForm(path))
        return -5;
    return IsBmpFile(std::u16string(path).c_str()) ? 1 : -6;
}

bool IsOpenableWatermarkFile(std::u16string_view path) { return CheckWatermarkPath(path) == 1; }

std::u16string WatermarkConfigFolder() {
    std::u16string base = PublicFolder();
    return base.empty() ? std::u16string() : base + u"\\Config";
}

std::u16string OverlayFormsFolder() {
    std::u16string base = PublicFolder();
    return (base.empty() ? std::u16string(u"c:") : base) + u"\\Corvane\\Form\\";
}

bool CopyWatermarkBitmap(const WatermarkRecord& record) {
    if (Get(record, wm::Kind) != wm::kKindBitmap)
        return false;
    const std::u16string source = Get(record, wm::BitmapPath);
    if (!IsOpenableWatermarkFile(source))
        return false;
    const std::u16string folder = WatermarkConfigFolder();
    if (folder.empty())
        return false;
    std::size_t cut = source.find_last_of(u"\\/:");
    const std::u16string target = folder + u"\\" + source.substr(cut + 1);
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(folder.c_str(), nullptr))
        return false;
    if (CopyFileW(source.c_str(), target.c_str(), TRUE))
        return true;
    // The folder already holds a file of that name: it stays unless it is this very picture.
    std::vector<BYTE> ours, theirs;
    return ReadWholeFile(source.c_str(), ours) && ReadWholeFile(target.c_str(), theirs) && ours == theirs;
}
