// Bidirectional levels from FriBidi and the reordering of runs by them.
#include "engine_bidi.h"

#include "libraries/drawing_libraries.h"

#include <algorithm>

namespace platform::engine {

bool NeedsShaping(char32_t c) {
    return (c >= 0x0590 && c < 0x0900)     // Hebrew, Arabic, Syriac, Thaana, N'Ko and their extensions
           || (c >= 0x0900 && c < 0x1000)  // Indic scripts, Thai, Lao, Tibetan
           || (c >= 0x1000 && c < 0x10A0)  // Myanmar
           || (c >= 0x1780 && c < 0x1800)  // Khmer
           || (c >= 0x200B && c < 0x2010)  // zero-width joiners and direction marks
           || (c >= 0x202A && c < 0x202F)  // embeddings and overrides
           || (c >= 0x2066 && c < 0x206A)  // isolates
           || (c >= 0xFB1D && c < 0xFE00)  // Hebrew and Arabic presentation forms
           || (c >= 0xFE70 && c < 0xFEFF); // Arabic presentation forms B
}

bool NeedsComplexLayout(const std::vector<char32_t>& text, bool rightToLeft) {
    for (char32_t c : text) {
        if (NeedsShaping(c))
            return true;
        FriBidiCharType type = fribidi_get_bidi_type(c);
        // A right-to-left paragraph moves neutrals and numbers; letters that
        // read right to left reorder in any paragraph.
        if (FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type))
            return true;
        if (rightToLeft && !FRIBIDI_IS_LETTER(type))
            return true;
    }
    return false;
}

std::vector<std::uint8_t> BidiLevels(const std::vector<char32_t>& text, bool rightToLeft) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    std::vector<std::uint8_t> out(text.size(), rightToLeft ? 1 : 0);
    if (n && fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
        return out; // out of memory: the paragraph's own level throughout
    std::transform(levels.begin(), levels.end(), out.begin(), [](FriBidiLevel l) { return std::uint8_t(l); });
    return out;
}

std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& runLevels) {
    std::vector<std::size_t> order(runLevels.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (runLevels.empty())
        return order;
    std::uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
    std::uint8_t lowestOdd = 255;
    for (std::uint8_t l : runLevels)
        if (l & 1)
            lowestOdd = std::min(lowestOdd, l);
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (runLevels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && runLevels[order[end]] >= level)
                ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return order;
}

} // namespace platform::engine
