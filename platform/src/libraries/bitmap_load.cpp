#include <fstream>
#include <map>
#include <mutex>

#include "platform/bitmap_file.h"
#include "platform/paths.h"
#include "platform/resources.h"

namespace platform {
namespace {

std::mutex g_lock;
std::map<ULONG_PTR, std::shared_ptr<DecodedBitmap>> g_bitmaps;
ULONG_PTR g_next = 0x0B000000; // apart from kernel handles, so the two never mix up

} // namespace

HBITMAP InsertBitmap(std::shared_ptr<DecodedBitmap> bitmap) {
    std::lock_guard g(g_lock);
    ULONG_PTR value = g_next;
    g_next += 4;
    g_bitmaps.emplace(value, std::move(bitmap));
    return reinterpret_cast<HBITMAP>(value);
}

std::shared_ptr<DecodedBitmap> LookupBitmap(HBITMAP bitmap) {
    std::lock_guard g(g_lock);
    auto it = g_bitmaps.find(reinterpret_cast<ULONG_PTR>(bitmap));
    return it == g_bitmaps.end() ? nullptr : it->second;
}

bool RemoveBitmap(HBITMAP bitmap) {
    std::lock_guard g(g_lock);
    return g_bitmaps.erase(reinterpret_cast<ULONG_PTR>(bitmap)) > 0;
}

} // namespace platform

using namespace platform;

HBITMAP platform::LoadBitmapImage(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags) {
    if (cx != 0 || cy != 0 || !name) {
        SetLastError(!name ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto bitmap = std::make_shared<DecodedBitmap>();
    DWORD error = 0;
    if (flags & LR_LOADFROMFILE) {
        std::filesystem::path host;
        if (IS_INTRESOURCE(name) || !ResolveWindowsPath(name, host, error)) {
            SetLastError(IS_INTRESOURCE(name) ? ERROR_INVALID_PARAMETER : error);
            return nullptr;
        }
        std::ifstream in(host, std::ios::binary);
        if (!in) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!DecodeBmpFile(bytes, *bitmap, error)) {
            SetLastError(error);
            return nullptr;
        }
    } else {
        HRSRC resource = FindResourceW(module, name, RT_BITMAP);
        if (!resource)
            return nullptr; // FindResourceW set the error
        auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
        if (!data || !DecodePackedDib({data, SizeofResource(module, resource)}, *bitmap, error)) {
            SetLastError(data ? error : ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
    }
    return InsertBitmap(std::move(bitmap));
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) { return LoadBitmapImage(module, name, 0, 0, 0); }
