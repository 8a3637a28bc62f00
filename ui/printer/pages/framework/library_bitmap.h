// A picture of a resource library loaded for one drawing, with its size;
// released when the object goes.
#pragma once

#include <memory>

#include "platform/bitmap_file.h"
#include "platform/gdi_types.h"
#include "platform/win_types.h"

class LibraryBitmap {
public:
    LibraryBitmap(HINSTANCE library, UINT id);
    ~LibraryBitmap();
    LibraryBitmap(const LibraryBitmap&) = delete;
    LibraryBitmap& operator=(const LibraryBitmap&) = delete;

    // False when the library has no such picture.
    explicit operator bool() const { return bits_ != nullptr; }
    HBITMAP Handle() const { return handle_; }
    // The picture at its own size at the area's top-left corner, or centred in it.
    RECT At(const RECT& area) const;
    RECT CentredIn(const RECT& area) const;

private:
    HBITMAP handle_ = nullptr;
    std::shared_ptr<platform::DecodedBitmap> bits_;
};
