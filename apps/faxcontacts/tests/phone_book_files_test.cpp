// vCard and CSV files of the phone book: the bytes an export writes, what an
// import takes from hand-made and foreign files, and an outside vCard reader.
#include "phone_book/phone_book_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "faxcontacts_fixture.h"

using namespace contacts_test;

namespace {

std::string FixtureBytes(const char* name) {
    std::ifstream in(std::filesystem::path(FAXCONTACTS_FIXTURES) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Tag_PhoneInfo Entry(int number, std::u16string_view name, std::u16string_view fax) {
    Tag_PhoneInfo e;
    e.number = number;
    StorePhoneText(e.name, name);
    StorePhoneText(e.fax, fax);
    return e;
}

const std::vector<Tag_PhoneInfo> kBook = {Entry(7, u"Bob", u"123"), Entry(2, u"Ann", u"+4930"),
                                          Entry(9, u"Smith, John", u"555-1#")};
const std::vector<ImportedEntry> kImported = {{u"Bob", u"123"}, {u"Ann", u"+4930"}, {u"Smith, John", u"555-1#"}};

class PhoneBookFilesTest : public ContactsTest {};

TEST_F(PhoneBookFilesTest, ExportsMatchTheGoldenFilesAndReadBack) {
    std::string vcard = VCardOfEntries(kBook);
    std::string csv = CsvOfEntries(kBook, "Name,Fax Number\r\n");
    EXPECT_EQ(vcard, FixtureBytes("phonebook.vcf"));
    EXPECT_EQ(csv, FixtureBytes("phonebook.csv"));
    EXPECT_EQ(EntriesFromVCard(TextOfFile(vcard)), kImported);
    EXPECT_EQ(EntriesFromCsv(TextOfFile(csv), u"Name"), kImported);
}

TEST_F(PhoneBookFilesTest, CsvQuotesOnlyWhatNeedsIt) {
    // Texts from the device may hold quotes; plain fields stay as they are.
    std::vector<Tag_PhoneInfo> book = {Entry(1, u"Joe \"JJ\"", u"1"), Entry(2, u"Al", u"2,3")};
    std::string csv = CsvOfEntries(book, "H\r\n");
    EXPECT_EQ(csv, "H\r\n\"Joe \"\"JJ\"\"\",1\r\nAl,\"2,3\"\r\n");
    std::vector<ImportedEntry> back = {{u"Joe JJ", u"1"}, {u"Al", u"23"}}; // the name filter drops the quotes
    EXPECT_EQ(EntriesFromCsv(TextOfFile(csv), u"Name"), back);
}

TEST_F(PhoneBookFilesTest, CsvLinesAsAnImportReadsThem) {
    const struct {
        const char* what;
        std::u16string_view text;
        std::vector<ImportedEntry> entries;
    } cases[] = {
        {"header skipped, lowest line first", u"Name,Fax Number\r\nBob,123\r\nAnn,+4930\r\n",
         {{u"Bob", u"123"}, {u"Ann", u"+4930"}}},
        {"the header line is skipped by its name alone", u"Name,123\r\nBob,1\r\n", {{u"Bob", u"1"}}},
        {"blanks in the number dropped, kept in the name", u"Al Bo,1 2 3\r\n", {{u"Al Bo", u"123"}}},
        {"a second comma stays in the number", u"name,123,456\r\n", {{u"name", u"123456"}}},
        {"last line without CR LF", u"Bob,1\r\nAnn,2", {{u"Bob", u"1"}, {u"Ann", u"2"}}},
        {"lines ending in LF alone", u"Bob,1\nAnn,2\n", {{u"Bob", u"1"}, {u"Ann", u"2"}}},
        {"quoted fields", u"\"Smith, John\",\"55\"\r\n", {{u"Smith, John", u"55"}}},
        {"quoted line break", u"\"A\r\nB\",5\r\nC,6\r\n", {{u"AB", u"5"}, {u"C", u"6"}}},
        {"no comma, empty name or number, name of no allowed letter", u"Bob\r\n,12\r\nAnn,\r\nÄÖ,12\r\n", {}},
        {"empty file", u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EntriesFromCsv(c.text, u"Name"), c.entries);
    }
}

TEST_F(PhoneBookFilesTest, VCardsAsAnImportReadsThem) {
    auto card = [](std::u16string_view body) {
        return u"BEGIN:VCARD\r\nVERSION:2.1\r\n" + std::u16string(body) + u"END:VCARD\r\n\r\n";
    };
    const struct {
        const char* what;
        std::u16string text;
        std::vector<ImportedEntry> entries;
    } cases[] = {
        {"blanks around the name removed", card(u"FN:  Bob  \r\nTEL;WORK;FAX: 12 3\r\n"), {{u"Bob", u"123"}}},
        {"letters outside the name set dropped", card(u"FN:Jürgen 王\r\nTEL;WORK;FAX:1\r\n"), {{u"Jrgen ", u"1"}}},
        {"no allowed letter skips the card", card(u"FN:王\r\nTEL;WORK;FAX:1\r\n"), {}},
        {"a mobile number alone is skipped", card(u"FN:Bob\r\nTEL;CELL:123\r\n"), {}},
        {"other properties and order", card(u"TEL;WORK;FAX:9\r\nN:B;A\r\nFN:Ann\r\n"), {{u"Ann", u"9"}}},
        {"a card without its end is not read", u"BEGIN:VCARD\r\nFN:A\r\nTEL;WORK;FAX:1\r\n", {}},
        {"two cards", card(u"FN:A\r\nTEL;WORK;FAX:1\r\n") + card(u"FN:B\r\nTEL;WORK;FAX:2\r\n"),
         {{u"A", u"1"}, {u"B", u"2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EntriesFromVCard(c.text), c.entries);
    }
}

TEST_F(PhoneBookFilesTest, FileTextEndsAtTheFirstZeroByte) {
    EXPECT_EQ(TextOfFile(std::string("A,1\r\n\0B,2\r\n", 11)), u"A,1\r\n");
}

// Debian's vCard reader (python3-vobject) reads every card we write.
TEST_F(PhoneBookFilesTest, AnOutsideVCardReaderReadsTheExport) {
    auto file = std::filesystem::path(machine_.root()) / "export.vcf";
    // It reads a comma in FN as a list separator, as vCard 3.0 has it; 2.1 has no such rule.
    std::vector<Tag_PhoneInfo> book = {Entry(7, u"Bob", u"123"), Entry(2, u"O'Neil & Co.", u"+49-30*1#")};
    std::ofstream(file, std::ios::binary) << VCardOfEntries(book);
    std::string command = "/usr/bin/python3 -c \"import sys, vobject\n"
                          "for c in vobject.readComponents(open(sys.argv[1], newline='').read()):\n"
                          "    print(c.version.value + '|' + c.fn.value + '|' + c.tel.value + '|' + "
                          "','.join(c.tel.singletonparams))\" " +
                          file.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "2.1|Bob|123|WORK,FAX\n2.1|O'Neil & Co.|+49-30*1#|WORK,FAX\n");
}

} // namespace
