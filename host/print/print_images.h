// The page images of a job, each laid centred on the printable area as large
// as it fits, read and brought to that size on threads of their own (a few
// pages at once) while the pages before them are drawn. They come in strips
// of rows at the page's resolution, for GDI to take one to one: a few strips
// are held at a time, whatever the images' size.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi_types.h"

namespace zeruv_print {

// Where a page's image lies on the printable area and the DIB a strip of it
// forms (top-down, 8-bit gray or 24-bit colour).
struct PagePlacement {
    LONG x = 0, y = 0, width = 0, height = 0;
    std::vector<BYTE> info; // BITMAPINFO: header and colour table
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    // The DIB is a strip of that many rows.
    void SetStripRows(LONG rows) { reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader.biHeight = -rows; }
};

// Rows [top, top + rows) of a page's image, rows 32-bit aligned.
struct PageStrip {
    LONG top = 0, rows = 0;
    BYTE* bits = nullptr;
};

class PageStrips {
public:
    // `pageWidth` x `pageHeight`: the printable area in pixels.
    PageStrips(std::vector<std::string> paths, LONG pageWidth, LONG pageHeight);
    ~PageStrips();
    PageStrips(const PageStrips&) = delete;
    PageStrips& operator=(const PageStrips&) = delete;

    // The next page's placement; false with the reason a person can act on
    // when its image cannot be read.
    bool NextPage(PagePlacement& place, std::string& reason);
    // The page's next strip, to be handed back with Done once drawn; false at
    // the page's end, or with a reason when its image turned out unreadable.
    bool NextStrip(PageStrip& strip, std::string& reason);
    void Done(const PageStrip& strip);

private:
    struct Item;
    struct Reader;
    void ReadPages(std::size_t reader);
    bool ReadPage(std::size_t reader, const std::string& path);
    void Push(std::size_t reader, Item item);
    Item Pop();
    BYTE* FreeBuffer(std::size_t reader);

    std::vector<std::string> paths_;
    LONG pageWidth_, pageHeight_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Reader>> readers_;
    std::size_t page_ = 0; // the page being drawn
    bool stopping_ = false;
};

} // namespace zeruv_print
