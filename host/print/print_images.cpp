#include "print_images.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "image_rows.h"
#include "page_rows.h"

namespace zeruv_print {
namespace {

// A strip holds about this many bytes; a few are in hand at once.
constexpr std::size_t kStripBytes = std::size_t{1} << 19;
constexpr int kStrips = 3;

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

PageStrips::PageStrips(std::vector<std::string> paths, LONG pageWidth, LONG pageHeight)
    : paths_(std::move(paths)), pageWidth_(pageWidth), pageHeight_(pageHeight) {
    for (int i = 0; i < kStrips; ++i) {
        buffers_.push_back(std::unique_ptr<BYTE[]>(new BYTE[kStripBytes]));
        free_.push_back(buffers_.back().get());
    }
    if (paths_.empty()) return;
    try {
        reading_ = std::thread([this] { ReadPages(); });
    } catch (const std::system_error&) {
        Push({Item::Kind::Failed, {}, {}, "the images cannot be read: no thread can be started"});
    }
}

PageStrips::~PageStrips() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reading_.joinable()) reading_.join();
}

void PageStrips::Push(Item item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
    }
    changed_.notify_all();
}

// A strip buffer the drawing has handed back; null once the job stops.
BYTE* PageStrips::FreeBuffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
    if (stopping_) return nullptr;
    BYTE* buffer = free_.back();
    free_.pop_back();
    return buffer;
}

void PageStrips::ReadPages() {
    for (const std::string& path : paths_)
        if (!ReadPage(path)) return;
}

// One page's placement, its strips and its end; false when it failed or the
// job stopped.
bool PageStrips::ReadPage(const std::string& path) {
    std::string reason;
    ImageRows image;
    if (!image.Open(path, reason)) {
        Push({Item::Kind::Failed, {}, {}, reason});
        return false;
    }
    PagePlacement place = Place(image.width(), image.height(), pageWidth_, pageHeight_, image.gray());
    if (!AveragesOnto(image.width(), image.height(), place.width, place.height)) {
        Push({Item::Kind::Failed, {}, {}, "the image is too large for this page"});
        return false;
    }
    PageRows rows(image, place.width, place.height);
    const DWORD stride = Stride(place.width, image.gray() ? 8 : 24);
    const LONG perStrip = static_cast<LONG>(std::max<std::size_t>(1, kStripBytes / stride));
    const LONG height = place.height;
    Push({Item::Kind::Page, std::move(place), {}, {}});
    for (LONG top = 0; top < height; top += perStrip) {
        BYTE* bits = FreeBuffer();
        if (!bits) return false;
        const LONG n = std::min(perStrip, height - top);
        for (LONG r = 0; r < n; ++r) {
            BYTE* row = bits + static_cast<std::size_t>(stride) * r;
            if (!rows.Next(row, reason)) {
                Push({Item::Kind::Failed, {}, {}, reason});
                return false;
            }
            std::memset(row + rows.RowBytes(), 0, stride - rows.RowBytes());
        }
        Push({Item::Kind::Strip, {}, {top, n, bits}, {}});
    }
    Push({Item::Kind::EndOfPage, {}, {}, {}});
    return true;
}

PageStrips::Item PageStrips::Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !items_.empty(); });
    Item item = std::move(items_.front());
    items_.pop_front();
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
        free_.push_back(strip.bits);
    }
    changed_.notify_all();
}

} // namespace zeruv_print
