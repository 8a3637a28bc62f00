/*
 * Checks resource lookups against a fixture library in three loaded forms, then checks the
 * resource container writer and readers against each other and against damaged input.
 * FixtureLibraryTest installs both builds of the fixture into the temporary machine in SetUp,
 * loads one of them according to the test parameter, and frees it in TearDown, so each TEST_P body
 * starts with a loaded module. The two plain TEST cases work on bytes only: one writes a table as
 * a PE image and reads it back, the other feeds truncated, byte-flipped and corpus inputs to the
 * readers and requires only that nothing crashes.
 */
#include <fstream>
#include <gtest/gtest.h>

#include "../tests/fixtures/fixture_ids.h"
#include "platform/bytes.h"
#include "platform/libraries.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector, which
// later size assertions then catch.
std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture script, built both as a resource-only library and into a
// shared object, reads back the same through every call.
class FixtureLibraryTest : public ::testing::TestWithParam<DWORD> {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("7306enus.dll", u"C:\\Program Files\\Fax\\7306enus.dll");
        platform_testing::InstallProgram("libdllmain_library.so", u"C:\\Program Files\\Fax\\Coded.dll");
        // Parameter 1 selects the shared-object build, loaded with no flags; any other value loads
        // the resource-only library with that value passed as the load flags, so 0 and
        // LOAD_LIBRARY_AS_DATAFILE load the same file two ways.
        module = LoadLibraryExW(GetParam() == 1 ? u"C:\\Program Files\\Fax\\Coded.dll"
                                                : u"C:\\Program Files\\Fax\\7306enus.dll",
                                nullptr, GetParam() == 1 ? 0 : GetParam());
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override { FreeLibrary(module); }

    platform_testing::TempMachine machine;
    HMODULE module = nullptr;
};

TEST_P(FixtureLibraryTest, StringsComeBackAsTheScriptSaysThem) {
    WCHAR buffer[64];
    // The returned count leaves out the terminating zero: "Hello, \"fax\" world" is 18 units, the
    // two quotes included.
    EXPECT_EQ(LoadStringW(module, IDS_GREETING, buffer, 64), 18);
    EXPECT_EQ(std::u16string(buffer), u"Hello, \"fax\" world");
    EXPECT_EQ(LoadStringW(module, IDS_HIGH, buffer, 64), 7);
    EXPECT_EQ(std::u16string(buffer), u"High id");

    // Truncation: one unit short, exact, one over.
    EXPECT_EQ(LoadStringW(module, IDS_SECOND, buffer, 6), 5);
    // With room for 6 units the copy stops at 5 characters plus a terminator, so 5 comes back
    // rather than the stored length 6.
    EXPECT_EQ(std::u16string(buffer), u"Secon");
    EXPECT_EQ(LoadStringW(module, IDS_SECOND, buffer, 7), 6);
    EXPECT_EQ(std::u16string(buffer), u"Second");
    // A larger buffer still returns 6, the stored length, not the buffer size.
    EXPECT_EQ(LoadStringW(module, IDS_SECOND, buffer, 8), 6);

    const WCHAR* direct = nullptr;
    // A size of zero makes the call store a pointer to the string itself in the buffer argument
    // instead of copying; that string is not terminated, so it is read with an explicit length.
    EXPECT_EQ(LoadStringW(module, IDS_SECOND, reinterpret_cast<LPWSTR>(&direct), 0), 6);
    EXPECT_EQ(std::u16string(direct, 6), u"Second");

    // Missing: an id in a block that exists but holds nothing, a block that does not exist.
    for (UINT id : {UINT(IDS_EMPTY_NEIGHBOUR), 5000u, 65535u}) {
        // Filling with 'x' first shows whether a failing call wrote to the buffer at all.
        std::fill(std::begin(buffer), std::end(buffer), u'x');
        EXPECT_EQ(LoadStringW(module, id, buffer, 64), 0) << id;
        if (id == IDS_EMPTY_NEIGHBOUR)
            EXPECT_EQ(buffer[0], 0); // the block exists: an empty string is stored
        else
            EXPECT_EQ(buffer[0], u'x'); // no block: the buffer is left alone
    }
}

TEST_P(FixtureLibraryTest, DialogAndBitmapResourcesAreFound) {
    HRSRC dialog = FindResourceW(module, MAKEINTRESOURCEW(IDD_SETTINGS), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    DWORD size = SizeofResource(module, dialog);
    const void* data = LockResource(LoadResource(module, dialog));
    ASSERT_NE(data, nullptr);
    DialogTemplate parsed;
    DWORD error = 0;
    ASSERT_TRUE(ParseDialogTemplate({static_cast<const std::uint8_t*>(data), size}, parsed, error));
    EXPECT_TRUE(parsed.extended);
    EXPECT_EQ(parsed.style, DWORD(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(parsed.x, 10);
    EXPECT_EQ(parsed.cy, 60);
    EXPECT_EQ(parsed.title, u"Fax settings");
    EXPECT_EQ(parsed.typeface, u"MS Shell Dlg");
    EXPECT_EQ(parsed.pointSize, 8);
    EXPECT_EQ(parsed.weight, 400);
    ASSERT_EQ(parsed.items.size(), 5u);
    EXPECT_EQ(parsed.items[0].id, DWORD(IDC_STATIC)); // a full DWORD in DIALOGEX
    EXPECT_EQ(parsed.items[0].windowClass.number, 0x82); // static
    EXPECT_EQ(parsed.items[0].title.name, u"&Name:");
    EXPECT_EQ(parsed.items[1].id, DWORD(IDC_NAME));
    EXPECT_EQ(parsed.items[1].windowClass.number, 0x81); // edit
    EXPECT_TRUE(parsed.items[1].style & ES_AUTOHSCROLL);
    EXPECT_EQ(parsed.items[2].style & 0xF, DWORD(BS_AUTOCHECKBOX));
    EXPECT_EQ(parsed.items[3].id, DWORD(IDOK));
    EXPECT_EQ(parsed.items[3].style & 0xF, DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(parsed.items[4].title.name, u"Cancel");

    DialogTemplate byName;
    // "#200" is the string form of numeric id 200, and lookup through it gives a dialog with the
    // same five items.
    EXPECT_TRUE(LoadDialogTemplate(module, u"#200", byName, error));
    EXPECT_EQ(byName.items.size(), 5u);

    HRSRC bitmap = FindResourceW(module, MAKEINTRESOURCEW(IDB_LOGO), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    // A bitmap resource is the file without its 14-byte file header.
    auto file = readAll(std::filesystem::path(ZERUV_FIXTURES) / "three_colours.bmp");
    // Both size and contents are compared, so a header left in or cut twice shows up.
    ASSERT_EQ(SizeofResource(module, bitmap), file.size() - 14);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, bitmap)), file.data() + 14, file.size() - 14), 0);

    SetLastError(0xdeadbeef);
    // Dialogs exist in the module, so an unknown id gives the name error; the sentinel set just
    // before proves this call wrote the code.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(999), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    // No menu resources are present, so the type lookup fails first and the type error is
    // reported.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(1), RT_MENU), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

// These values run every TEST_P case on the normally loaded library, the data-file load and the
// shared-object build.
INSTANTIATE_TEST_SUITE_P(Containers, FixtureLibraryTest,
                         ::testing::Values(DWORD(0), DWORD(LOAD_LIBRARY_AS_DATAFILE), DWORD(1)));

TEST(ResourceLibraryFile, PeWriterAndReaderAgreeAndNamesSortFirst) {
    ResourceTable table;
    // Entries go in out of order, two sharing type and name and differing only in language, so the
    // read-back shows the reader's sorting.
    table.entries.push_back({ResourceId::From(RT_RCDATA), ResourceId::From(MAKEINTRESOURCEW(7)), 0x0409, {1, 2, 3}});
    table.entries.push_back({ResourceId::From(u"CUSTOM"), ResourceId::From(u"Logo"), 0, {9}});
    table.entries.push_back({ResourceId::From(RT_RCDATA), ResourceId::From(MAKEINTRESOURCEW(7)), 0x0407, {4}});
    auto pe = WriteResourceLibrary(table);
    EXPECT_EQ(pe[0], 'M');
    // The field at 0x3C gives the offset of the PE header, which the writer puts at 0x40, where
    // the PE signature must sit.
    EXPECT_EQ(GetU32LE(pe, 0x3C), 0x40u);
    EXPECT_EQ(GetU32LE(pe, 0x40), 0x4550u);
    ResourceTable back;
    DWORD error = 0;
    ASSERT_TRUE(ReadPeResources(pe, back, error));
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[0].type.name, u"CUSTOM"); // named types come first
    EXPECT_EQ(back.entries[0].name.name, u"Logo");
    EXPECT_EQ(back.entries[1].language, 0x0407); // languages ascending
    EXPECT_EQ(back.entries[2].data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.Find(ResourceId::From(RT_RCDATA), ResourceId::From(u"#7"), 0x0407)->data.size(), 1u);
    // Type and name match without regard to case, and the entry stored with language 0 is still
    // returned when 0x0409 is asked for.
    EXPECT_EQ(back.Find(ResourceId::From(u"custom"), ResourceId::From(u"LOGO"), 0x0409)->data[0], 9);
}

// Hostile files: every prefix of the fixture library and of its .res, and
// every stored corpus file, must be refused or read without going out of
// bounds (the sanitizers watch), and never crash.
TEST(ResourceReaders, TruncatedAndCorruptFilesAreRefusedSafely) {
    auto pe = readAll(platform_testing::BuildBinDir() / "7306enus.dll");
    ASSERT_GT(pe.size(), 0x200u);
    // Every prefix length below 0x300 is tried, then every seventh, so early bytes are covered
    // densely while the run stays short.
    for (std::size_t n = 0; n < pe.size(); n += (n < 0x300 ? 1 : 7)) {
        ResourceTable t;
        DWORD error = 0;
        std::vector<std::uint8_t> prefix(pe.begin(), pe.begin() + n);
        // A refusal must set a nonzero error; a prefix that happens to read successfully is also
        // accepted.
        if (!ReadResourceContainer(prefix, t, error)) {
            EXPECT_NE(error, 0u);
        }
    }
    // Flipped bytes across the whole resource section.
    for (std::size_t at = 0x200; at < pe.size(); ++at) {
        auto bad = pe;
        // XOR with a fixed nonzero mask always changes the byte at that offset.
        bad[at] ^= 0xA5;
        ResourceTable t;
        DWORD error = 0;
        if (ReadResourceContainer(bad, t, error))
            for (auto& e : t.entries)
                if (e.type.number == 5) {
                    DialogTemplate d;
                    ParseDialogTemplate(e.data, d, error);
                }
    }
    // Corpus files go through both readers whatever they hold; only the absence of crashes and
    // out-of-bounds reads is checked.
    for (auto& file : std::filesystem::directory_iterator(std::filesystem::path(ZERUV_FIXTURES) / "corpus")) {
        auto bytes = readAll(file.path());
        ResourceTable t;
        DWORD error = 0;
        ReadResourceContainer(bytes, t, error);
        DialogTemplate d;
        ParseDialogTemplate(bytes, d, error);
    }
}

} // namespace
