#include "platform/format.h"

#include <gtest/gtest.h>

#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

namespace {

using platform::Format;
using platform::FormatTo;

struct Case {
    std::u16string actual;
    std::u16string expected;
};

TEST(Format, WideSpecifierTable) {
    platform_testing::TempMachine machine; // %S of 8-bit text goes through the machine's ANSI code page
    const WCHAR name[] = u"Fax";
    WCHAR unterminated[3] = {u'a', u'b', u'c'};
    const DWORD big = 0xFFFFFFFFu;
    const Case cases[] = {
        {Format(u"[FaxRender===]%s\n", u"start"), u"[FaxRender===]start\n"},
        {Format(u"%dINFO", 3), u"3INFO"},
        {Format(u"USB%03d", 7), u"USB007"},
        {Format(u"%02d/%02d/%04d", 5, 12, 2024), u"05/12/2024"},
        {Format(u"%.4d|%.3d|%.0d|", 42, -7, 0), u"0042|-007||"},
        {Format(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), u"   42|42   |-0042|+42| 42"},
        {Format(u"%u %d %ld", big, big, LONG{-5}), u"4294967295 -1 -5"},
        {Format(u"%x %X %08lX %#x %04x", 255, 255, 0xBEEFu, 255, -1), u"ff FF 0000BEEF 0xff ffffffff"},
        {Format(u"%I64d %llu", LONGLONG{-1234567890123}, ULONGLONG{1} << 40), u"-1234567890123 1099511627776"},
        {Format(u"%c%c%c", u'\u00e9', 'x', 65), u"\u00e9xA"},
        {Format(u"100%% %s", u"done"), u"100% done"},
        {Format(u"%s\\%s -%s -%d -%d -%s -%s", u"C:\\dir", name, "a", 1, 2, std::u16string(u"b"),
                std::string("c")),
         u"C:\\dir\\Fax -a -1 -2 -b -c"},
        {Format(u"[%8s][%-5s][%.2s]", u"ab", "cd", u"efgh"), u"[      ab][cd   ][ef]"},
        {Format(u"%S and %ls and %hs", "narrow \xe9", u"wide", "x"), u"narrow \u00e9 and wide and x"},
        {Format(u"%.2f %f %6.1f", 3.14159, 0.5, -2.25), u"3.14 0.500000   -2.2"},
        {Format(u"%s|", unterminated), u"abc|"},
        {Format(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)"},
        // Faults show in the text instead of reading what is not there.
        {Format(u"id:%d missing!"), u"id:<missing %d> missing!"},
        {Format(u"%d items", u"seven"), u"<bad %d> items"},
        {Format(u"%s=%04d", 5, u"x"), u"<bad %s>=<bad %04d>"},
        {Format(u"%f", 1), u"<bad %f>"},
        {Format(u"%d %p", static_cast<void*>(nullptr), 1), u"<bad %d> <bad %p>"},
        // Inserted text is never scanned again; specifiers that are not ours stay as written.
        {Format(u"-> %s", u"%d%s%n"), u"-> %d%s%n"},
        {Format(u"%Text %! %n 50%", 1), u"%Text %! %n 50%"},
        {Format(u"%%.%df", 2), u"%.2f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << platform::ToUtf8(c.actual);
}

TEST(Format, NarrowTextAndCodePage) {
    platform_testing::TempMachine machine;
    EXPECT_EQ(Format("%s:%d %X", "dmSize", 220, 0xABu), "dmSize:220 AB");
    EXPECT_EQ(Format("%s", u"caf\u00e9"), "caf\xe9");
    auto s = platform::GetMachineSettings();
    s.ansiCodePage = 936;
    ASSERT_TRUE(platform::SetMachineSettings(s));
    EXPECT_EQ(Format("%s", u"\u4e2d"), "\xd6\xd0");
    EXPECT_EQ(Format(u"%S", "\xd6\xd0"), u"\u4e2d");
}

TEST(Format, BoundedWriteTruncatesAndTerminates) {
    WCHAR buf[8];
    EXPECT_EQ(FormatTo(buf, 8, u"USB%03d", 1), 6);
    EXPECT_EQ(std::u16string(buf), u"USB001");
    EXPECT_EQ(FormatTo(buf, 8, u"%s-%d", u"0123456789", 5), 7);
    EXPECT_EQ(std::u16string(buf), u"0123456");
    // A surrogate pair is not cut in half.
    EXPECT_EQ(FormatTo(buf, 4, u"ab%s", u"\U0001F600"), 2);
    EXPECT_EQ(std::u16string(buf), u"ab");
    buf[0] = u'#';
    EXPECT_EQ(FormatTo(buf, 0, u"x"), 0);
    EXPECT_EQ(buf[0], u'#');
    EXPECT_EQ(FormatTo(buf, 1, u"x"), 0);
    EXPECT_EQ(buf[0], u'\0');

    char narrow[4];
    EXPECT_EQ(FormatTo(narrow, sizeof narrow, "%d", 123456), 3);
    EXPECT_STREQ(narrow, "123");
}

} // namespace
