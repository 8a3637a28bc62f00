// Page image files read row by row, top row first, each decoded once: PGM,
// BMP and PNG. A row comes as 8-bit gray levels when the image has no
// colour, else as 24-bit blue, green, red; transparency is laid on white.
#pragma once

#include <memory>
#include <string>

#include "platform/win_types.h"

namespace zeruv_print {

// The largest image side taken, in pixels.
inline constexpr LONG kMaxImageSide = 65536;

class ImageRows {
public:
    ImageRows();
    ~ImageRows();
    ImageRows(const ImageRows&) = delete;
    ImageRows& operator=(const ImageRows&) = delete;

    // Opens the file and reads its header; false with a reason a person can
    // act on when it is unreadable, no image of a known kind or too large.
    bool Open(const std::string& path, std::string& reason);
    LONG width() const;
    LONG height() const;
    bool gray() const;
    // Bytes of one row: the width, three times it in colour.
    std::size_t RowBytes() const { return static_cast<std::size_t>(width()) * (gray() ? 1 : 3); }
    // The next row (RowBytes), kept until the next call; null with the
    // reason when the file turns out broken or changed.
    const BYTE* Next(std::string& reason);

    class Reader;

private:
    std::unique_ptr<Reader> reader_;
};

// Whether the file holds an image ImageRows reads whole, judged by its
// header and its structure (its size, a PNG's chunks and their checksums),
// without decoding its pixels.
bool CheckPageImage(const std::string& path, std::string& reason);

} // namespace zeruv_print
