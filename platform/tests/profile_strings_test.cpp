#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/profile_strings.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

const char kIni[] = "; setup information\r\n"
                    "orphan=ignored\r\n"
                    "[Version]\r\n"
                    "Signature=\"$Windows NT$\"\r\n"
                    "  Class = Printer  \r\n"
                    "[Strings]\n"
                    "Name='Ze Ruv'\n"
                    "Quote=\"half\n"
                    ";Hidden=1\n"
                    "Empty=\n"
                    "Count = 42\n"
                    "Hex=0x1F\n"
                    "Neg=-3\n"
                    "[version]\n"
                    "Provider=%Mfg%\n";

void writeBytes(const std::filesystem::path& host, const std::string& bytes) {
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

// The same text as UTF-16LE with a byte-order mark.
std::string utf16File(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.u16le(0xFEFF);
    w.u16string(text);
    return std::string(bytes.begin(), bytes.end());
}

std::u16string get(const char16_t* section, const char16_t* key, const char16_t* file, DWORD size = 64,
                   const char16_t* def = u"dflt") {
    WCHAR buf[64];
    DWORD n = GetPrivateProfileStringW(section, key, def, buf, size, file);
    return std::u16string(buf, n);
}

} // namespace

TEST(ProfileStrings, Lookups) {
    platform_testing::TempMachine machine;
    writeBytes(machine.root() / "fs/c/Drv/setup.inf", kIni);
    // The same file in UTF-16 must read alike.
    std::u16string wide(kIni, kIni + sizeof kIni - 1);
    writeBytes(machine.root() / "fs/c/Drv/wide.inf", utf16File(wide));
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"Version", u"Signature", u"$Windows NT$"},
        {u"VERSION", u"class", u"Printer"},
        {u" strings ", u"NAME", u"Ze Ruv"},
        {u"Strings", u"Quote", u"\"half"},
        {u"Strings", u"Empty", u""},
        {u"Strings", u";Hidden", u"dflt"},
        {u"Strings", u"Missing", u"dflt"},
        {u"Nowhere", u"Name", u"dflt"},
        {u"Version", u"Provider", u"%Mfg%"}, // a repeated section adds to the first
        {u"Version", u"orphan", u"dflt"},
    };
    for (const char16_t* file : {u"C:\\drv\\SETUP.INF", u"C:\\Drv\\wide.inf"}) {
        for (const auto& c : cases)
            EXPECT_EQ(get(c.section, c.key, file), c.value);
    }
    // Missing keys and files give the default without its trailing blanks.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(get(u"Strings", u"Missing", u"C:\\Drv\\setup.inf", 64, u"x  "), u"x");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(get(u"Version", u"Class", u"C:\\Drv\\none.inf", 64, nullptr), u"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A bare file name is looked up in the Windows folder.
    writeBytes(machine.root() / "fs/c/Windows/zeruv.ini", "[A]\nB=c\n");
    EXPECT_EQ(get(u"a", u"b", u"ZERUV.INI"), u"c");
}

TEST(ProfileStrings, SizeProtocol) {
    platform_testing::TempMachine machine;
    writeBytes(machine.root() / "fs/c/s.ini", kIni);
    const char16_t* file = u"C:\\s.ini";
    // "Printer" is 7 characters: one short, exact, one over.
    struct Case {
        DWORD size;
        DWORD result;
        const char16_t* text;
    };
    for (Case c : {Case{7, 6, u"Printe"}, Case{8, 7, u"Printer"}, Case{9, 7, u"Printer"}, Case{1, 0, u""}}) {
        WCHAR buf[16];
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(GetPrivateProfileStringW(u"Version", u"Class", u"", buf, c.size, file), c.result);
        EXPECT_EQ(std::u16string(buf), c.text);
    }

    // Lists: names zero-terminated, one more zero at the end; too small cuts
    // the list, ends it with two zeros and returns size - 2.
    EXPECT_EQ(get(nullptr, nullptr, file), std::u16string(u"Version\0Strings\0version\0", 24));
    EXPECT_EQ(get(u"version", nullptr, file),
              std::u16string(u"Signature\0Class\0Provider\0", 25));
    WCHAR buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, nullptr, buf, 11, file), 9u);
    EXPECT_EQ(std::u16string(buf, 12), std::u16string(u"Version\0S\0\0#", 12));
    // An empty list is the two zeros alone.
    EXPECT_EQ(GetPrivateProfileStringW(u"Nowhere", nullptr, nullptr, buf, 10, file), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
}

TEST(ProfileStrings, Integers) {
    platform_testing::TempMachine machine;
    writeBytes(machine.root() / "fs/c/s.ini", kIni);
    const char16_t* file = u"C:\\s.ini";
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Count", 7, file), 42u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Hex", 7, file), 31u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Neg", 7, file), static_cast<UINT>(-3));
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Name", 7, file), 0u); // not a number
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Empty", 7, file), 7u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Missing", 7, file), 7u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Strings", u"Count", 7, u"C:\\none.ini"), 7u);
}
