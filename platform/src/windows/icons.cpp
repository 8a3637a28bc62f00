#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/icons.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "windows/stock_icons.h"

namespace platform {
namespace {

using IconName = std::variant<WORD, std::u16string>;

struct IconTable {
    std::mutex lock;
    std::map<ULONG_PTR, std::shared_ptr<IconImage>> icons;
    std::map<std::pair<HINSTANCE, IconName>, HICON> shared; // loaded once per module and name
    ULONG_PTR next = 0x0C000000; // apart from bitmaps and kernel handles
};

IconTable& Table() {
    static IconTable table;
    return table;
}

std::shared_ptr<IconImage> Lookup(HICON icon) {
    auto& t = Table();
    std::lock_guard g(t.lock);
    auto it = t.icons.find(reinterpret_cast<ULONG_PTR>(icon));
    return it == t.icons.end() ? nullptr : it->second;
}

IconName NameOf(LPCWSTR name) {
    if (IS_INTRESOURCE(name))
        return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return std::u16string(name);
}

// The image of a group closest to the standard size; among equals the most colours.
bool LoadFromModule(HINSTANCE module, LPCWSTR name, IconImage& image) {
    HRSRC groupRes = FindResourceW(module, name, RT_GROUP_ICON);
    if (!groupRes)
        return false; // FindResourceW set the error
    auto* groupData = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, groupRes)));
    std::span<const std::uint8_t> group(groupData, groupData ? SizeofResource(module, groupRes) : 0);
    ByteReader r(group);
    r.u16le();
    WORD type = r.u16le();
    WORD count = r.u16le();
    int best = -1, bestDistance = 0, bestBits = 0;
    for (int i = 0; i < count && r.ok(); ++i) {
        int width = r.u8();
        r.skip(5);
        int bits = r.u16le();
        r.u32le();
        int id = r.u16le();
        if (!r.ok())
            break;
        int distance = std::abs((width ? width : 256) - 32);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = id;
            bestDistance = distance;
            bestBits = bits;
        }
    }
    if (type != 1 || best < 0) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    HRSRC imageRes = FindResourceW(module, MAKEINTRESOURCEW(best), RT_ICON);
    if (!imageRes)
        return false;
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, imageRes)));
    DWORD error = ERROR_RESOURCE_DATA_NOT_FOUND;
    if (!data || !DecodeIconImage({data, SizeofResource(module, imageRes)}, image, error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

} // namespace

bool DrawIconSized(HDC hdc, int x, int y, HICON icon, int cx, int cy) {
    auto image = Lookup(icon);
    if (!image || cx <= 0 || cy <= 0) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return false;
    }
    // The mask clears the see-through part's complement, then the colours
    // are laid in with XOR, so what lies behind shows through.
    std::vector<std::uint32_t> mask(std::size_t(cx) * std::size_t(cy)), colours(mask.size());
    for (int ty = 0; ty < cy; ++ty)
        for (int tx = 0; tx < cx; ++tx) {
            std::size_t from = std::size_t(ty * image->height / cy) * std::size_t(image->width) +
                               std::size_t(tx * image->width / cx);
            std::size_t to = std::size_t(ty) * std::size_t(cx) + std::size_t(tx);
            bool clear = image->clear[from];
            mask[to] = clear ? 0xFFFFFF : 0;
            colours[to] = clear ? 0 : image->colors[from];
        }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return StretchDIBits(hdc, x, y, cx, cy, 0, 0, cx, cy, mask.data(), &info, DIB_RGB_COLORS, SRCAND) != 0 &&
           StretchDIBits(hdc, x, y, cx, cy, 0, 0, cx, cy, colours.data(), &info, DIB_RGB_COLORS, SRCINVERT) != 0;
}

} // namespace platform

using namespace platform;

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = Table();
    auto key = std::make_pair(module, NameOf(name));
    {
        std::lock_guard g(t.lock);
        auto it = t.shared.find(key);
        if (it != t.shared.end())
            return it->second;
    }
    std::shared_ptr<IconImage> image;
    if (!module) {
        image = IS_INTRESOURCE(name) ? StockIcon(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name))) : nullptr;
        if (!image) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // the machine has icons, not this one
            return nullptr;
        }
    } else {
        image = std::make_shared<IconImage>();
        if (!LoadFromModule(module, name, *image))
            return nullptr;
    }
    std::lock_guard g(t.lock);
    auto [it, added] = t.shared.emplace(key, nullptr);
    if (added) {
        it->second = reinterpret_cast<HICON>(t.next);
        t.icons.emplace(t.next, std::move(image));
        t.next += 4;
    }
    return it->second;
}

namespace platform {

SIZE IconSizeOf(HICON icon) {
    auto image = Lookup(icon);
    return image ? SIZE{image->width, image->height} : SIZE{0, 0};
}

} // namespace platform

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_BITMAP)
        return LoadBitmapImage(module, name, cx, cy, flags);
    if (type != IMAGE_ICON || (flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HICON standard = LoadIconW(module, name);
    auto image = Lookup(standard);
    if (!image)
        return nullptr; // LoadIconW set the error
    cx = cx ? cx : GetSystemMetrics(SM_CXICON);
    cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    if (cx == image->width && cy == image->height)
        return standard;
    // Another size: the image scaled to it, an icon of its own.
    auto scaled = std::make_shared<IconImage>();
    scaled->width = cx;
    scaled->height = cy;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            std::size_t from = std::size_t(y * image->height / cy) * std::size_t(image->width) +
                               std::size_t(x * image->width / cx);
            scaled->colors.push_back(image->colors[from]);
            scaled->clear.push_back(image->clear[from]);
        }
    auto& t = Table();
    std::lock_guard g(t.lock);
    HICON icon = reinterpret_cast<HICON>(t.next);
    t.icons.emplace(t.next, std::move(scaled));
    t.next += 4;
    return icon;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconSized(hdc, x, y, icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)) ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) {
    if (!Lookup(icon)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // Shared icons live as long as the process; an icon of its own size goes.
    auto& t = Table();
    std::lock_guard g(t.lock);
    bool shared = std::any_of(t.shared.begin(), t.shared.end(), [&](const auto& s) { return s.second == icon; });
    if (!shared)
        t.icons.erase(reinterpret_cast<ULONG_PTR>(icon));
    return TRUE;
}
