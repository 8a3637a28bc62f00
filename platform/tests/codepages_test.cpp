#include "platform/codepages.h"

#include <gtest/gtest.h>

#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

void UseAnsiCodePage(UINT cp, UINT oem) {
    auto s = platform::GetMachineSettings();
    s.ansiCodePage = cp;
    s.oemCodePage = oem;
    ASSERT_TRUE(platform::SetMachineSettings(s));
}

struct RoundTrip {
    const char* name;
    UINT ansi;
    UINT codePage;
    std::u16string wide;
    std::string bytes;
};

class CodePages : public ::testing::TestWithParam<RoundTrip> {
  protected:
    platform_testing::TempMachine machine;
};

TEST_P(CodePages, RoundTripWithSizeProtocol) {
    const RoundTrip& c = GetParam();
    UseAnsiCodePage(c.ansi, c.ansi == 936 ? 936 : 437);
    int bytes = static_cast<int>(c.bytes.size());
    int chars = static_cast<int>(c.wide.size());

    // Size query, one short, exact.
    ASSERT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), bytes, nullptr, 0), chars);
    std::u16string wide(chars + 1, u'#');
    SetLastError(0xdeadbeef);
    EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), bytes, wide.data(), chars - 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), bytes, wide.data(), chars + 1), chars);
    EXPECT_EQ(wide.substr(0, chars), c.wide);

    BOOL usedDefault = TRUE;
    BOOL* usedDefaultArg = c.codePage == CP_UTF8 ? nullptr : &usedDefault;
    ASSERT_EQ(WideCharToMultiByte(c.codePage, 0, c.wide.data(), chars, nullptr, 0, nullptr, usedDefaultArg),
              bytes);
    std::string narrow(bytes, '#');
    SetLastError(0xdeadbeef);
    EXPECT_EQ(
        WideCharToMultiByte(c.codePage, 0, c.wide.data(), chars, narrow.data(), bytes - 1, nullptr, nullptr),
        0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_EQ(WideCharToMultiByte(c.codePage, 0, c.wide.data(), chars, narrow.data(), bytes, nullptr,
                                  usedDefaultArg),
              bytes);
    EXPECT_EQ(narrow, c.bytes);
    if (usedDefaultArg) {
        EXPECT_EQ(usedDefault, FALSE);
    }

    // Zero-terminated input: the terminator is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.c_str(), -1, nullptr, 0), chars + 1);
    EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.wide.c_str(), -1, nullptr, 0, nullptr, nullptr),
              bytes + 1);

    if (c.codePage == CP_ACP || c.codePage == CP_THREAD_ACP) {
        EXPECT_EQ(platform::AnsiToWide(c.bytes), c.wide);
        EXPECT_EQ(platform::WideToAnsi(c.wide), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodePages,
    ::testing::Values(RoundTrip{"Ansi1252", 1252, CP_ACP, u"Caf\u00e9 \u20ac5",
                                "Caf\xe9 \x80"
                                "5"},
                      RoundTrip{"Explicit1252WithHole", 1252, 1252, u"\u00e9\u20ac\u0081", "\xe9\x80\x81"},
                      RoundTrip{"Ansi936", 936, CP_ACP, u"\u4f20\u771f\u53f7\u7801 A",
                                "\xb4\xab\xd5\xe6\xba\xc5\xc2\xeb A"},
                      RoundTrip{"ThreadAnsi936", 936, CP_THREAD_ACP, u"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
                      RoundTrip{"Explicit936", 1252, 936, u"\u4e2dA",
                                "\xd6\xd0"
                                "A"},
                      // The ANSI pages of the other languages, and pages that files declare.
                      RoundTrip{"Ansi1251", 1251, CP_ACP, u"\u0418\u0432\u0430\u043d", "\xc8\xe2\xe0\xed"},
                      RoundTrip{"Ansi1254", 1254, CP_ACP, u"\u00c7a\u011fr\u0131", "\xc7" "a\xf0r\xfd"},
                      RoundTrip{"Ansi1255", 1255, CP_ACP, u"\u05e9\u05dc\u05d5\u05dd", "\xf9\xec\xe5\xed"},
                      RoundTrip{"Ansi1256", 1256, CP_ACP, u"\u0645\u062d\u0645\u062f", "\xe3\xcd\xe3\xcf"},
                      RoundTrip{"Ansi932", 932, CP_ACP, u"\u65e5\u672c", "\x93\xfa\x96\x7b"},
                      RoundTrip{"Ansi950", 950, CP_ACP, u"\u50b3\u771f", "\xb6\xc7\xaf\x75"},
                      RoundTrip{"Koi8R", 1252, 20866, u"\u0418\u0432\u0430\u043d", "\xe9\xd7\xc1\xce"},
                      RoundTrip{"Iso8859_7", 1252, 28597, u"\u0391\u03b8\u03ae\u03bd\u03b1",
                                "\xc1\xe8\xde\xed\xe1"},
                      RoundTrip{"Oem437", 1252, CP_OEMCP, u"\u00e9\u2500", "\x82\xc4"},
                      // The OEM pages of the other languages' Windows; 720 is held as a table.
                      RoundTrip{"Oem850", 1252, 850, u"Gr\u00f6\u00dfe", "Gr\x94\xe1" "e"},
                      RoundTrip{"Oem857", 1254, 857, u"\u00c7a\u011f", "\x80" "a\xa7"},
                      RoundTrip{"Oem862", 1255, 862, u"\u05e9\u05dc", "\x99\x8c"},
                      RoundTrip{"Oem866", 1251, 866, u"\u0418\u0432", "\x88\xa2"},
                      RoundTrip{"Oem720", 1256, 720, u"\u0627\u0644 1", "\x9f\xe9 1"},
                      RoundTrip{"Utf8", 1252, CP_UTF8, u"\u00e9\u4e2d\U0001F600",
                                "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(CodePageFaults, UnmappableCharactersTakeTheDefault) {
    platform_testing::TempMachine machine;
    const std::u16string text = u"a\u4e2db";
    char out[8] = {};
    BOOL usedDefault = FALSE;
    ASSERT_EQ(WideCharToMultiByte(1252, 0, text.data(), 3, out, sizeof out, nullptr, &usedDefault), 3);
    EXPECT_EQ(std::string(out, 3), "a?b");
    EXPECT_EQ(usedDefault, TRUE);
    ASSERT_EQ(WideCharToMultiByte(1252, 0, text.data(), 3, out, sizeof out, "*", &usedDefault), 3);
    EXPECT_EQ(std::string(out, 3), "a*b");
    EXPECT_EQ(platform::WideToAnsi(text), "a?b");
    // So in a page held as a table, a surrogate pair counting as one character.
    const std::u16string emoji = u"a\U0001F600\u4e2db";
    ASSERT_EQ(WideCharToMultiByte(720, 0, emoji.data(), 5, out, sizeof out, nullptr, &usedDefault), 4);
    EXPECT_EQ(std::string(out, 4), "a??b");
    EXPECT_EQ(usedDefault, TRUE);
}

TEST(CodePageFaults, InvalidInputAndArguments) {
    platform_testing::TempMachine machine;
    WCHAR wide[8];
    // A broken UTF-8 sequence becomes U+FFFD, or fails when asked to.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0,
                                  "a\xff"
                                  "b",
                                  3, wide, 8),
              3);
    EXPECT_EQ(wide[1], u'\xfffd');
    SetLastError(0xdeadbeef);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                  "a\xff"
                                  "b",
                                  3, wide, 8),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // A lone lead byte at the end of 936 text.
    ASSERT_EQ(MultiByteToWideChar(936, 0, "a\xd6", 2, wide, 8), 2);
    EXPECT_EQ(wide[1], u'\xfffd');

    struct Bad {
        UINT cp;
        const char* text;
        int bytes;
        WCHAR* out;
        int outChars;
        DWORD error;
    } cases[] = {
        {1252, nullptr, 3, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, "abc", 0, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, "abc", -2, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, "abc", 3, nullptr, 8, ERROR_INVALID_PARAMETER},
        {1252, "abc", 3, wide, -1, ERROR_INVALID_PARAMETER},
        {12345, "abc", 3, wide, 8, ERROR_INVALID_PARAMETER},
    };
    for (const Bad& c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.text, c.bytes, c.out, c.outChars), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    BOOL used;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The 7-bit pages write every character with ASCII bytes: their text always
// goes through the converter, plain ASCII included. Their converters take
// no flags, as Windows' do; HZ (52936) does and is read only.
TEST(SevenBitCodePages, ReadWhatTheirBytesStandFor) {
    platform_testing::TempMachine machine;
    const struct {
        UINT codePage;
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {50220, "\x1b$B9b667r\x1b(B", u"\u9ad8\u6a4b\u5065"},
        {50220, "Ann \x1b$B9b\x1b(B", u"Ann \u9ad8"},
        {50220, "plain", u"plain"},
        {50225, "\x1b$)C\x0e" "1h9N<v\x0f", u"\uae40\ubbfc\uc218"},
        {CP_UTF7, "Zo+AOs +ANg-deg+AOU-rd", u"Zo\u00eb \u00d8deg\u00e5rd"},
        {CP_UTF7, "1+-1", u"1+1"},
        {52936, "~{MuP!Cw~} ~~ ~\nA", u"\u738b\u5c0f\u660e ~ A"},
        {52936, "~{Mu\r\nB", u"\u738b\r\nB"}, // a line ends the GB2312 stretch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const int bytes = static_cast<int>(c.bytes.size());
        const int chars = MultiByteToWideChar(c.codePage, 0, c.bytes.data(), bytes, nullptr, 0);
        std::u16string wide(static_cast<std::size_t>(std::max(chars, 0)), u'#');
        ASSERT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), bytes, wide.data(), chars), chars);
        EXPECT_EQ(wide, c.wide);
    }
    // Written back: escapes and shifts around what ASCII lacks.
    const std::u16string japanese = u"\u9ad8\u6a4b\u5065";
    char out[32];
    ASSERT_EQ(WideCharToMultiByte(50220, 0, japanese.data(), 3, out, sizeof out, nullptr, nullptr), 12);
    EXPECT_EQ(std::string(out, 12), "\x1b$B9b667r\x1b(B");
    ASSERT_EQ(WideCharToMultiByte(CP_UTF7, 0, u"1+1", 3, out, sizeof out, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(out, 4), "1+-1");

    WCHAR wide[16];
    const struct {
        UINT codePage;
        DWORD flags;
        std::string bytes;
        DWORD error;
    } refused[] = {
        {50220, MB_ERR_INVALID_CHARS, "abc", ERROR_INVALID_FLAGS},
        {50225, MB_PRECOMPOSED, "abc", ERROR_INVALID_FLAGS},
        {CP_UTF7, MB_ERR_INVALID_CHARS, "abc", ERROR_INVALID_FLAGS},
        {52936, MB_ERR_INVALID_CHARS, "~{Mu~x", ERROR_NO_UNICODE_TRANSLATION},
        {52936, MB_ERR_INVALID_CHARS, "~{M", ERROR_NO_UNICODE_TRANSLATION},
        {52936, MB_ERR_INVALID_CHARS, "\xc4\xe3", ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.bytes);
        SetLastError(0xdeadbeef);
        const int bytes = static_cast<int>(c.bytes.size());
        EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.bytes.data(), bytes, wide, 16), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Without the flag, what a page does not allow reads as U+FFFD.
    ASSERT_EQ(MultiByteToWideChar(50220, 0, "a\x1b$B9", 5, wide, 16), 2);
    EXPECT_EQ(wide[1], u'\xfffd');
    ASSERT_EQ(MultiByteToWideChar(52936, 0, "a~xb", 4, wide, 16), 3); // "~x" is one fault
    EXPECT_EQ(std::u16string(wide, 3), u"a\xfffd" "b");
    BOOL used = FALSE;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF7, 0, u"a", 1, out, sizeof out, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(WideCharToMultiByte(50220, WC_NO_BEST_FIT_CHARS, u"a", 1, out, sizeof out, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

// The internal UTF-8 text of names and paths: ASCII runs and what follows
// them, both ways, with the bytes pinned.
TEST(Utf8Text, AsciiRunsAndWhatFollowsThem) {
    struct Case {
        const char* name;
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {"empty", u"", ""},
        {"ascii", u"Software\\Bench 7F\x7f", "Software\\Bench 7F\x7f"},
        {"first character", u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {"after ascii", u"Caf\u00e9 \u4e2d", "Caf\xc3\xa9 \xe4\xb8\xad"},
        {"pair after ascii", u"ab\U0001F600c",
         "ab\xf0\x9f\x98\x80"
         "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ToUtf8(c.wide), c.bytes) << c.name;
        EXPECT_EQ(platform::ToUtf16(c.bytes), c.wide) << c.name;
    }
    // Broken input after an ASCII run: a lone surrogate and bad bytes
    // become U+FFFD, a sequence cut at the end too.
    EXPECT_EQ(platform::ToUtf8(u"ab\xd800"
                               "c"),
              "ab\xef\xbf\xbd"
              "c");
    EXPECT_EQ(platform::ToUtf16("ab\xff"
                                "c"),
              u"ab\xfffd"
              "c");
    EXPECT_EQ(platform::ToUtf16("ab\xe4\xb8"), u"ab\xfffd");
}

// Names compare as Windows compares them: upper-cased unit by unit, ASCII
// and beyond.
TEST(Utf8Text, NamesFoldAndCompareUpperCased) {
    EXPECT_EQ(platform::FoldCase(std::u16string_view(u"Abc\u00e9\u00df~")), u"ABC\u00c9\u00df~");
    const struct {
        std::u16string_view a, b;
        bool equal;
    } cases[] = {
        {u"kernel32.dll", u"KERNEL32.DLL", true},
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", true},
        {u"", u"", true},
        {u"a", u"b", false},
        {u"ab", u"abc", false},
        {u"\u00e9", u"E", false},
        {u"[", u"{", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::EqualsNoCase(c.a, c.b), c.equal) << platform::ToUtf8(c.a);
}

} // namespace
