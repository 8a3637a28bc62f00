// The dialogs' rules without windows: names that follow the text, the OK
// check of a name, and the angle field.
#include <gtest/gtest.h>

#include <climits>

#include "pages/watermark/watermark_names.h"
#include "platform/text.h"

namespace {

using namespace devmode;

WatermarkRecord Stored(int id, std::u16string_view name, std::u16string_view text) {
    WatermarkRecord record = WatermarkDefault(3);
    Set(record, wm::Id, static_cast<std::int16_t>(id));
    Set(record, wm::Name, name);
    Set(record, wm::Text, text);
    return record;
}

const std::vector<WatermarkRecord> kBuiltIns{Stored(0, u"[No Watermark]", u""),
                                             Stored(1, u"Confidential", u"Confidential"),
                                             Stored(2, u"Watermark", u"Watermark")};

TEST(WatermarkNames, TextWatermarkNamesFollowTheTextAndStayUnique) {
    auto with = [](std::vector<WatermarkRecord> more) {
        std::vector<WatermarkRecord> all = kBuiltIns;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case {
        const char* what;
        std::vector<WatermarkRecord> stored;
        bool edit;
        int ownId;
        std::u16string text;
        std::u16string name;
    } cases[] = {
        {"new, free text", kBuiltIns, false, 3, u"Draft", u"Draft"},
        {"new, built-in name taken", kBuiltIns, false, 3, u"Confidential", u"Confidential~1"},
        {"new, ~1 taken too", with({Stored(3, u"Confidential~1", u"Confidential")}), false, 4, u"Confidential",
         u"Confidential~2"},
        {"edit, own text unchanged keeps the stored name", with({Stored(3, u"Confidential~1", u"Confidential")}),
         true, 3, u"Confidential", u"Confidential~1"},
        {"edit, own name is no clash", with({Stored(3, u"Draft", u"Old")}), true, 3, u"Draft", u"Draft"},
        {"edit, another's name", with({Stored(3, u"Draft", u"Draft")}), true, 3, u"Watermark", u"Watermark~1"},
        {"long text is cut to 31", kBuiltIns, false, 3, u"0123456789012345678901234567890123",
         u"0123456789012345678901234567890"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeWatermarkName(c.stored, c.edit, c.ownId, c.text), c.name) << c.what;

    // Every suffix up to 31 taken: the text itself.
    std::vector<WatermarkRecord> full = kBuiltIns;
    for (int n = 1; n <= 31; ++n)
        full.push_back(Stored(2 + n, u"Watermark~" + platform::ToUtf16(std::to_string(n)), u"Watermark"));
    EXPECT_EQ(MakeWatermarkName(full, false, 40, u"Watermark"), u"Watermark");
}

TEST(WatermarkNames, NameChecksAtOk) {
    const std::vector<WatermarkRecord> stored{kBuiltIns[0], Stored(3, u"Logo", u"")};
    struct Case {
        std::u16string name;
        bool edit;
        int ownId;
        int result;
    } cases[] = {
        {u"", false, 4, -2},     {u"<New>", false, 4, -1}, {u"Logo", false, 4, -3},
        {u"Logo", true, 3, 1},   {u"Logo", true, 5, -3},   {u"Mark", false, 4, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckWatermarkName(stored, c.edit, c.ownId, c.name, u"<New>"), c.result)
            << platform::ToUtf8(c.name) << (c.edit ? " edit" : " new");
    EXPECT_EQ(CheckWatermarkName({}, false, 3, u"Logo", u"<New>"), 1) << "an empty store";
}

TEST(WatermarkNames, AngleField) {
    struct Case {
        std::u16string text;
        bool sets;
        int angle;
        bool replaces;
        std::u16string shown;
    } typing[] = {
        {u"", false, 0, false, u""},  {u"45", true, 45, false, u""},   {u"-45", true, -45, false, u""},
        {u"120", true, 90, false, u""}, {u"-99", true, -90, false, u""}, {u"0", true, 0, false, u""},
        {u"-", true, 0, false, u""},  {u"--", true, 0, true, u"-"},    {u"---", true, 0, true, u"-"},
        {u"x", false, 0, true, u""},
    };
    for (const auto& c : typing) {
        AngleTyping t = CheckAngleTyping(c.text);
        EXPECT_EQ(t.setsAngle, c.sets) << platform::ToUtf8(c.text);
        if (c.sets)
            EXPECT_EQ(t.angle, c.angle) << platform::ToUtf8(c.text);
        EXPECT_EQ(t.replacesText, c.replaces) << platform::ToUtf8(c.text);
        EXPECT_EQ(t.text, c.shown) << platform::ToUtf8(c.text);
    }
    const std::pair<std::u16string, int> leaving[] = {{u"", -90}, {u"120", 90}, {u"-120", -90},
                                                      {u"30", 30}, {u"-", 0},    {u"abc", 0}};
    for (const auto& [text, angle] : leaving)
        EXPECT_EQ(AngleOnLeave(text), angle) << platform::ToUtf8(text);
    EXPECT_EQ(LeadingInt(u"99999999999"), INT_MAX);
    EXPECT_EQ(LeadingInt(u"-99999999999"), INT_MIN);
}

} // namespace
