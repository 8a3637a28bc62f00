#include "setup_wizard/page_pictures.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "setup_engine/lang_string.h"

SIZE BitmapResourceSize(HMODULE module, UINT id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!found || SizeofResource(module, found) < 12)
        return {0, 0};
    std::span<const std::uint8_t> header(static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found))),
                                         SizeofResource(module, found));
    const auto height = static_cast<std::int32_t>(platform::GetU32LE(header, 8));
    return {static_cast<LONG>(platform::GetU32LE(header, 4)), height < 0 ? -height : height};
}

void StretchBitmap(HDC dc, HBITMAP bitmap, SIZE size, const RECT& rect) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, size.cx, size.cy,
               SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

PageBitmap::~PageBitmap() {
    if (bitmap_)
        DeleteObject(bitmap_);
}

void PageBitmap::Load(UINT id) {
    if (bitmap_)
        DeleteObject(bitmap_);
    HMODULE module = LangResourceModule();
    bitmap_ = LoadBitmapW(module, MAKEINTRESOURCEW(id));
    size_ = bitmap_ ? BitmapResourceSize(module, id) : SIZE{0, 0};
}

LRESULT EraseWithBackground(HWND page, HDC dc, const PageBitmap& background) {
    RECT client{};
    GetClientRect(page, &client);
    if (background.Handle())
        StretchBitmap(dc, background.Handle(), background.Size(), client);
    return TRUE;
}

LRESULT TransparentControlColours(HWND control, HDC dc) {
    WCHAR name[8] = {};
    GetClassNameW(control, name, 8);
    if (platform::EqualsNoCase(name, u"Edit"))
        return 0;
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}
