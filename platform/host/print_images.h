// Page images for the print command: PGM, BMP and PNG files read into DIBs
// that StretchDIBits draws.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi_types.h"

namespace zeruv_print {

struct PageImage {
    LONG width = 0, height = 0;
    std::vector<BYTE> info; // BITMAPINFO: header (top-down) and colour table
    std::vector<BYTE> bits; // rows, 32-bit aligned
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// False with a reason a person can act on when the file is unreadable or no
// image of a known kind.
bool ReadPageImage(const std::string& path, PageImage& image, std::string& reason);
// Whether ReadPageImage will read the file, keeping none of its pixels (a
// PGM file is judged by its header and size).
bool CheckPageImage(const std::string& path, std::string& reason);

} // namespace zeruv_print
