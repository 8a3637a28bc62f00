#include "pages/watermark/watermark_fonts.h"

#include <algorithm>
#include <mutex>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

#ifndef RASTER_FONTTYPE
constexpr DWORD RASTER_FONTTYPE = 0x0001;
#endif

int AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
    auto* families = reinterpret_cast<std::vector<FontFamily>*>(param);
    if (type & RASTER_FONTTYPE)
        return 1;
    std::u16string name(font->lfFaceName);
    if (std::any_of(families->begin(), families->end(), [&](const FontFamily& f) { return f.name == name; }))
        return 1;
    families->push_back({name, (type & TRUETYPE_FONTTYPE) ? kTrueTypeFontTag : kDeviceFontTag, font->lfCharSet});
    return 1;
}

struct Cache {
    std::mutex lock;
    std::shared_ptr<const std::vector<FontFamily>> list;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

} // namespace

std::vector<FontFamily> BuildFontList(HDC dc) {
    std::vector<FontFamily> families;
    EnumFontFamiliesW(dc, nullptr, AddFamily, reinterpret_cast<LPARAM>(&families));
    return families;
}

std::shared_ptr<const std::vector<FontFamily>> SharedFontList() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (!cache.list) {
        HDC screen = GetDC(nullptr);
        if (screen != nullptr) {
            cache.list = std::make_shared<const std::vector<FontFamily>>(BuildFontList(screen));
            ReleaseDC(nullptr, screen);
        }
    }
    return cache.list;
}

void ReleaseFontList() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.list.reset(); // a dialog still showing it keeps its own reference
}

std::vector<std::u16string> SortedTrueTypeNames(const std::vector<FontFamily>& families) {
    std::vector<std::u16string> names;
    for (const auto& f : families) {
        if (f.tag == kTrueTypeFontTag)
            names.push_back(f.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FillFontCombo(HWND dialog, int comboId, const std::u16string& face) {
    HWND combo = GetDlgItem(dialog, comboId);
    if (combo == nullptr)
        return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    auto list = SharedFontList();
    if (!list)
        return;
    const auto names = SortedTrueTypeNames(*list);
    for (std::size_t i = 0; i < names.size(); ++i)
        SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(names[i].c_str()));
    if (face.empty()) {
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == face)
            SendMessageW(combo, CB_SETCURSEL, i, 0);
    }
}
