/*
 * Holds one picture loaded from a resource library, with its decoded pixels looked up by handle,
 * and gives rectangles for drawing it at its own size; the handle is removed on destruction.
 */
#include "pages/framework/library_bitmap.h"

#include "platform/gdi.h"
#include "platform/resources.h"

LibraryBitmap::LibraryBitmap(HINSTANCE library, UINT id)
    : handle_(LoadBitmapW(library, MAKEINTRESOURCEW(id))), bits_(platform::LookupBitmap(handle_)) {}

LibraryBitmap::~LibraryBitmap() {
    if (handle_ != nullptr)
        platform::RemoveBitmap(handle_);
}

RECT LibraryBitmap::At(const RECT& area) const {
    const LONG width = bits_ ? bits_->width : 0;
    const LONG height = bits_ ? bits_->height : 0;
    return RECT{area.left, area.top, area.left + width, area.top + height};
}

RECT LibraryBitmap::CentredIn(const RECT& area) const {
    const LONG width = bits_ ? bits_->width : 0;
    const LONG height = bits_ ? bits_->height : 0;
    // An area from 0 to 100 and a width of 40 give a left edge of 30.
    const LONG left = (area.left + area.right - width) / 2;
    const LONG top = (area.top + area.bottom - height) / 2;
    return RECT{left, top, left + width, top + height};
}
