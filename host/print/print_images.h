// Page images for the print command: PGM, BMP and PNG files read into DIBs
// that StretchDIBits draws.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdi_types.h"

namespace zeruv_print {

// An allocator that leaves new bytes as they are: a page's rows are read
// over them, so filling them first would only cost a pass over the page.
template <class T> struct LeftAsIs : std::allocator<T> {
    template <class U> struct rebind {
        using other = LeftAsIs<U>;
    };
    LeftAsIs() = default;
    template <class U> LeftAsIs(const LeftAsIs<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) { ::new (static_cast<void*>(p)) U(std::forward<A>(a)...); }
};

// One page image at a time; reading the next into the same record reuses its
// buffers when the pages are the same size.
struct PageImage {
    LONG width = 0, height = 0;
    std::vector<BYTE> info;                  // BITMAPINFO: header (top-down) and colour table
    std::vector<BYTE, LeftAsIs<BYTE>> bits; // rows, 32-bit aligned
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// False with a reason a person can act on when the file is unreadable or no
// image of a known kind.
bool ReadPageImage(const std::string& path, PageImage& image, std::string& reason);
// Whether ReadPageImage will read the file, keeping none of its pixels (a
// PGM file is judged by its header and size).
bool CheckPageImage(const std::string& path, std::string& reason);

// The page images of a job in order, each read on a thread of its own while
// the page before it is drawn, into the buffers that page no longer needs.
class PageImageReader {
public:
    explicit PageImageReader(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    ~PageImageReader();
    PageImageReader(const PageImageReader&) = delete;
    PageImageReader& operator=(const PageImageReader&) = delete;

    // The next image into `image`, whose buffers then serve a later read;
    // false with ReadPageImage's reason.
    bool Next(PageImage& image, std::string& reason);

private:
    void ReadAhead();

    std::vector<std::string> paths_;
    std::size_t next_ = 0; // the path being read ahead
    PageImage ahead_;
    std::string aheadReason_;
    bool aheadOk_ = false;
    std::thread reading_;
};

} // namespace zeruv_print
