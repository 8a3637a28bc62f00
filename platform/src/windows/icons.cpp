#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/icons.h"
#include "platform/resources.h"
#include "platform/window.h"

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

// The machine's own icons: a disc in the icon's colour with a white bar, so
// that each kind looks apart; the application icon is a plain window.
std::shared_ptr<IconImage> StockIcon(WORD id) {
    std::uint32_t colour;
    switch (id) {
    case 32513: colour = 0xD00000; break; // hand
    case 32514: colour = 0x2050D0; break; // question
    case 32515: colour = 0xE0B000; break; // exclamation
    case 32516: colour = 0x2050D0; break; // asterisk
    case 32512: case 32517: colour = 0; break;
    default: return nullptr;
    }
    auto image = std::make_shared<IconImage>();
    image->width = image->height = 32;
    image->colors.assign(32 * 32, 0);
    image->clear.assign(32 * 32, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::size_t at = std::size_t(y) * 32 + std::size_t(x);
            if (colour == 0) {
                if (x >= 2 && x < 30 && y >= 4 && y < 28) {
                    image->clear[at] = false;
                    image->colors[at] = y < 9 ? 0x000080 : (x == 2 || x == 29 || y == 27 ? 0x000000 : 0xFFFFFF);
                }
            } else if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 15 * 15) {
                image->clear[at] = false;
                image->colors[at] = (x >= 14 && x < 18 && y >= 7 && y < 25) ? 0xFFFFFF : colour;
            }
        }
    return image;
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

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconSized(hdc, x, y, icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)) ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) {
    if (!Lookup(icon)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    return TRUE; // every icon so far is a shared one, which lives as long as the process
}
