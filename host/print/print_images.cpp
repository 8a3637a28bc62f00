#include "print_images.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "image_rows.h"
#include "page_rows.h"

namespace zeruv_print {
namespace {

// Pages are read by up to kReaders threads at once, each with kStripsEach
// strips of about kStripBytes in hand.
constexpr std::size_t kReaders = 2;
constexpr std::size_t kStripBytes = std::size_t{1} << 19;
constexpr int kStripsEach = 2;

DWORD Stride(LONG width, WORD bits) { return static_cast<DWORD>((static_cast<std::size_t>(width) * bits + 31) / 32 * 4); }

// The image centred on the page, as large as it fits.
PagePlacement Place(LONG imageW, LONG imageH, LONG pageW, LONG pageH, bool gray) {
    long long tw = pageW, th = static_cast<long long>(imageH) * pageW / imageW;
    if (th > pageH) {
        th = pageH;
        tw = static_cast<long long>(imageW) * pageH / imageH;
    }
    PagePlacement p;
    p.width = static_cast<LONG>(std::max<long long>(tw, 1));
    p.height = static_cast<LONG>(std::max<long long>(th, 1));
    p.x = static_cast<LONG>((pageW - p.width) / 2);
    p.y = static_cast<LONG>((pageH - p.height) / 2);
    const WORD bits = gray ? 8 : 24;
    const DWORD colors = gray ? 256 : 0;
    p.info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, bits, BI_RGB, 0, 0, 0, colors, 0};
    std::memcpy(p.info.data(), &h, sizeof h);
    for (DWORD i = 0; i < colors; ++i) {
        const RGBQUAD level{BYTE(i), BYTE(i), BYTE(i), 0};
        std::memcpy(p.info.data() + sizeof h + i * sizeof(RGBQUAD), &level, sizeof level);
    }
    return p;
}

} // namespace

struct PageStrips::Item {
    enum class Kind { Page, Strip, EndOfPage, Failed } kind;
    PagePlacement place;
    PageStrip strip;
    std::string reason;
};

// One of the reading threads: its pages' items in order, and its strip
// buffers, left as they are (their rows are written whole).
struct PageStrips::Reader {
    std::deque<Item> items;
    std::vector<std::unique_ptr<BYTE[]>> buffers;
    std::vector<BYTE*> free;
    std::thread thread;
};

PageStrips::PageStrips(std::vector<std::string> paths, LONG pageWidth, LONG pageHeight)
    : paths_(std::move(paths)), pageWidth_(pageWidth), pageHeight_(pageHeight) {
    const std::size_t n = std::clamp<std::size_t>(paths_.size(), 1, kReaders);
    for (std::size_t r = 0; r < n; ++r) {
        auto reader = std::make_unique<Reader>();
        for (int i = 0; i < kStripsEach; ++i) {
            reader->buffers.push_back(std::unique_ptr<BYTE[]>(new BYTE[kStripBytes]));
            reader->free.push_back(reader->buffers.back().get());
        }
        readers_.push_back(std::move(reader));
    }
    for (std::size_t r = 0; r < n && r < paths_.size(); ++r) {
        try {
            readers_[r]->thread = std::thread([this, r] { ReadPages(r); });
        } catch (const std::system_error&) {
            Push(r, {Item::Kind::Failed, {}, {}, "the images cannot be read: no thread can be started"});
        }
    }
}

PageStrips::~PageStrips() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& reader : readers_)
        if (reader->thread.joinable()) reader->thread.join();
}

void PageStrips::Push(std::size_t reader, Item item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        readers_[reader]->items.push_back(std::move(item));
    }
    changed_.notify_all();
}

// A strip buffer of the reader that the drawing has handed back; null once
// the job stops.
BYTE* PageStrips::FreeBuffer(std::size_t reader) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<BYTE*>& free = readers_[reader]->free;
    changed_.wait(lock, [&] { return stopping_ || !free.empty(); });
    if (stopping_) return nullptr;
    BYTE* buffer = free.back();
    free.pop_back();
    return buffer;
}

// Page i is read by reader i mod the readers, so the next pages are read
// while the one before them is drawn.
void PageStrips::ReadPages(std::size_t reader) {
    for (std::size_t i = reader; i < paths_.size(); i += readers_.size())
        if (!ReadPage(reader, paths_[i])) return;
}

// One page's placement, its strips and its end; false when it failed or the
// job stopped.
bool PageStrips::ReadPage(std::size_t reader, const std::string& path) {
    std::string reason;
    ImageRows image;
    if (!image.Open(path, reason)) {
        Push(reader, {Item::Kind::Failed, {}, {}, reason});
        return false;
    }
    PagePlacement place = Place(image.width(), image.height(), pageWidth_, pageHeight_, image.gray());
    if (!AveragesOnto(image.width(), image.height(), place.width, place.height)) {
        Push(reader, {Item::Kind::Failed, {}, {}, "the image is too large for this page"});
        return false;
    }
    PageRows rows(image, place.width, place.height);
    const DWORD stride = Stride(place.width, image.gray() ? 8 : 24);
    const LONG perStrip = static_cast<LONG>(std::max<std::size_t>(1, kStripBytes / stride));
    const LONG height = place.height;
    Push(reader, {Item::Kind::Page, std::move(place), {}, {}});
    for (LONG top = 0; top < height; top += perStrip) {
        BYTE* bits = FreeBuffer(reader);
        if (!bits) return false;
        const LONG n = std::min(perStrip, height - top);
        for (LONG r = 0; r < n; ++r) {
            BYTE* row = bits + static_cast<std::size_t>(stride) * r;
            if (!rows.Next(row, reason)) {
                Push(reader, {Item::Kind::Failed, {}, {}, reason});
                return false;
            }
            std::memset(row + rows.RowBytes(), 0, stride - rows.RowBytes());
        }
        Push(reader, {Item::Kind::Strip, {}, {top, n, bits}, {}});
    }
    Push(reader, {Item::Kind::EndOfPage, {}, {}, {}});
    return true;
}

// The next item of the page being drawn, from the reader of that page.
PageStrips::Item PageStrips::Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::deque<Item>& items = readers_[page_ % readers_.size()]->items;
    changed_.wait(lock, [&] { return !items.empty(); });
    Item item = std::move(items.front());
    items.pop_front();
    if (item.kind == Item::Kind::EndOfPage) ++page_;
    return item;
}

bool PageStrips::NextPage(PagePlacement& place, std::string& reason) {
    Item item = Pop();
    reason = item.reason;
    if (item.kind != Item::Kind::Page) return false;
    place = std::move(item.place);
    return true;
}

bool PageStrips::NextStrip(PageStrip& strip, std::string& reason) {
    Item item = Pop();
    reason = item.reason;
    if (item.kind != Item::Kind::Strip) return false;
    strip = item.strip;
    return true;
}

void PageStrips::Done(const PageStrip& strip) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        readers_[page_ % readers_.size()]->free.push_back(strip.bits);
    }
    changed_.notify_all();
}

} // namespace zeruv_print
