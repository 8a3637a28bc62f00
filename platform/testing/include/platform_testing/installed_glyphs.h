// Whether the machine can draw a character: the platform draws a character
// its chosen face lacks with another installed face that has it, so a
// character no installed face has comes out as an empty box.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

namespace platform_testing {

class InstalledGlyphs {
public:
    InstalledGlyphs() : chars_(FcCharSetCreate()) {
        FcInit();
        FcPattern* any = FcPatternCreate();
        FcObjectSet* wanted = FcObjectSetBuild(FC_CHARSET, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, any, wanted);
        for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
            FcCharSet* set = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &set) == FcResultMatch)
                FcCharSetMerge(chars_, set, nullptr);
        }
        if (fonts != nullptr)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(wanted);
        FcPatternDestroy(any);
    }
    ~InstalledGlyphs() { FcCharSetDestroy(chars_); }
    InstalledGlyphs(const InstalledGlyphs&) = delete;
    InstalledGlyphs& operator=(const InstalledGlyphs&) = delete;

    // Control characters (line breaks, tabs) draw nothing and need no glyph.
    bool Has(char32_t c) const { return c < 0x20 || FcCharSetHasChar(chars_, c); }

    // The characters of a UTF-16 text that no installed face has, as "U+XXXX" each.
    std::string Missing(const std::u16string& text) const {
        std::string missing;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) // a surrogate pair
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            if (!Has(c)) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(c));
                missing += hex;
            }
        }
        return missing;
    }

private:
    FcCharSet* chars_;
};

} // namespace platform_testing
