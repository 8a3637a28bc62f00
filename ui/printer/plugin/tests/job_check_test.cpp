// The job check and its message formatter.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "plugin/resource_message.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

const std::u16string kRefused = u"The document's printer settings do not suit this printer.";

struct JobCheck : ::testing::Test {
    PrintPropsMachine m;
    HANDLE printer = nullptr;
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        printer = m.Open();
        ASSERT_NE(printer, nullptr);
    }
    DEVQUERYPRINT_INFO Info(DEVMODEW* dm, WCHAR* text, DWORD chars) {
        DEVQUERYPRINT_INFO info{};
        info.cbSize = sizeof info;
        info.Level = 1;
        info.hPrinter = printer;
        info.pDevMode = dm;
        info.pszErrorStr = text;
        info.cchErrorStr = chars;
        return info;
    }
};

} // namespace

TEST_F(JobCheck, ADevmodeOfThePrinterPasses) {
    std::vector<BYTE> dm = ApplicationDevmode(printer);
    ASSERT_EQ(dm.size(), kDevmodeSize);
    WCHAR text[64] = {};
    DEVQUERYPRINT_INFO info = Info(AsDevmode(dm), text, 64);
    EXPECT_TRUE(m.exports().devQueryPrintEx(&info));
    EXPECT_EQ(text[0], 0);
    info.pDevMode = nullptr; // a job without device mode
    EXPECT_TRUE(m.exports().devQueryPrintEx(&info));
    info.Level = 0;
    EXPECT_FALSE(m.exports().devQueryPrintEx(&info));
    EXPECT_FALSE(m.exports().devQueryPrintEx(nullptr));
}

TEST_F(JobCheck, NoFieldsIsRefusedWithString207CutToTheBuffer) {
    std::vector<BYTE> dm = ApplicationDevmode(printer);
    ASSERT_EQ(dm.size(), kDevmodeSize);
    Set(dm, pub::dmFields, 0u);
    for (DWORD chars : {256u, 20u, 1u}) {
        std::vector<WCHAR> text(chars + 1, u'#');
        DEVQUERYPRINT_INFO info = Info(AsDevmode(dm), text.data(), chars);
        EXPECT_FALSE(m.exports().devQueryPrintEx(&info));
        EXPECT_EQ(info.cchNeeded, kRefused.size() + 1);
        std::u16string shown(text.data());
        EXPECT_EQ(shown, kRefused.substr(0, chars - 1)) << chars;
        EXPECT_EQ(text[chars], u'#') << "written past the buffer";
    }
}

TEST_F(JobCheck, AnOlderPublicSizePrintsAndOneWithoutFieldsIsRefused) {
    // 0x400's public part of 216 bytes is taken field by field.
    std::vector<BYTE> dm = ApplicationDevmode(printer);
    ASSERT_EQ(dm.size(), kDevmodeSize);
    Set(dm, pub::dmSize, static_cast<std::int16_t>(216));
    Set(dm, pub::dmSpecVersion, static_cast<std::int16_t>(0x400));
    WCHAR text[256] = {};
    DEVQUERYPRINT_INFO info = Info(AsDevmode(dm), text, 256);
    EXPECT_TRUE(m.exports().devQueryPrintEx(&info));
    // A public part that ends before its first field says nothing it could print.
    Set(dm, pub::dmSize, static_cast<std::int16_t>(74));
    info = Info(AsDevmode(dm), text, 256);
    EXPECT_FALSE(m.exports().devQueryPrintEx(&info));
    EXPECT_EQ(std::u16string(text), kRefused);
}

TEST(FormatResourceMessage, DirectivesTakeTypedArgumentsAndNeverRescanText) {
    struct Case {
        std::u16string format;
        std::u16string expected;
    };
    const std::u16string hostile = u"%d%s%!";
    const Case cases[] = {
        {u"[%s] %d %u %x %X %c", u"[%d%s%!] -5 7 ff FF Z"},
        {u"100%% %q", u"100% q"},
        {u"%d %s", u" "}, // arguments of the wrong kind insert nothing
    };
    WCHAR buffer[64];
    DWORD needed = 0;
    FormatResourceMessage(nullptr, buffer, 64, &needed, cases[0].format, hostile, -5, 7u, 255, 255, u'Z');
    EXPECT_EQ(std::u16string(buffer), cases[0].expected);
    EXPECT_EQ(needed, cases[0].expected.size() + 1);
    FormatResourceMessage(nullptr, buffer, 64, &needed, cases[1].format);
    EXPECT_EQ(std::u16string(buffer), cases[1].expected);
    FormatResourceMessage(nullptr, buffer, 64, &needed, cases[2].format, u"text", 3);
    EXPECT_EQ(std::u16string(buffer), cases[2].expected);
    // More directives than arguments: the missing ones insert nothing.
    FormatResourceMessage(nullptr, buffer, 64, &needed, u"a%db%sc", 1);
    EXPECT_EQ(std::u16string(buffer), u"a1bc");
    // A string id without a library shows the missing-string text; no buffer only counts.
    EXPECT_EQ(FormatResourceMessage(nullptr, nullptr, 0, &needed, u"%!", 207), 0u);
    EXPECT_EQ(needed, std::u16string(u"id:207 missing!").size() + 1);
}
