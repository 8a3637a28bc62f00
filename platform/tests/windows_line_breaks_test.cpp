// Lines broken as Windows breaks them, by the Unicode rules: at spaces,
// between ideographs, never before a closing mark; measured here as 10
// pixels a character, so each case shows where the breaks fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "windows/line_breaks.h"

namespace {

std::vector<std::string> Wrapped(std::u16string_view text, LONG width) {
    std::vector<std::string> lines;
    const platform::windows::TextWidth tenEach = [](std::u16string_view s) { return static_cast<LONG>(s.size()) * 10; };
    for (std::u16string_view line : platform::windows::WrapParagraph(text, width, tenEach))
        lines.push_back(platform::ToUtf8(line));
    return lines;
}

TEST(LineBreaks, FallWhereTheUnicodeRulesAllowAndLinesFit) {
    const struct {
        const char16_t* text;
        LONG width;
        std::vector<std::string> lines;
    } cases[] = {
        // Spaces at a line's end hang past the edge.
        {u"When the first side is printed", 100, {"When the", "first side", "is printed"}},
        {u"ab   cd", 20, {"ab", "cd"}},
        // A word longer than the line stands alone; a hyphen may end a line.
        {u"die Lizenzvereinbarung zu", 100, {"die", "Lizenzvereinbarung", "zu"}},
        {u"two-sided", 50, {"two-", "sided"}},
        // Ideographs break anywhere, but no line starts with a closing mark.
        {u"第一面打印完毕后，从出纸盘取出纸张。", 60, {"第一面打印完", "毕后，从出纸", "盘取出纸张。"}},
        {u"図のように裏返してトレイに戻してください。", 50, {"図のように", "裏返してト", "レイに戻し", "てくださ", "い。"}},
        {u"أوافق على اتفاقية الترخيص", 100, {"أوافق على", "اتفاقية", "الترخيص"}},
        {u"", 100, {""}},
        {u"fits whole", 1000, {"fits whole"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << platform::ToUtf8(c.text);
}

} // namespace
