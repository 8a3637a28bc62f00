// vCard and CSV files of the phone book: the bytes an export writes, what an
// import takes from hand-made and foreign files, and an outside vCard reader.
#include "phone_book/phone_book_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "csv_headers.h"
#include "faxcontacts_fixture.h"
#include "python3_runner.h"
#include "phone_book/csv_import.h"
#include "phone_book/vcard_import.h"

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
    std::string csv = CsvOfEntries(kBook, u"Name,Fax Number\r\n");
    EXPECT_EQ(vcard, FixtureBytes("phonebook.vcf"));
    EXPECT_EQ(csv, FixtureBytes("phonebook.csv"));
    EXPECT_EQ(EntriesFromVCard(vcard).entries, kImported);
    EXPECT_EQ(EntriesFromCsv(TextOfImportFile(csv)).entries, kImported);
}

TEST_F(PhoneBookFilesTest, CsvQuotesOnlyWhatNeedsIt) {
    // Texts from the device may hold quotes; plain fields stay as they are.
    std::vector<Tag_PhoneInfo> book = {Entry(1, u"Joe \"JJ\"", u"1"), Entry(2, u"Al", u"2,3")};
    std::string csv = CsvOfEntries(book, u"H\r\n");
    EXPECT_EQ(csv, "\xEF\xBB\xBFH\r\n\"Joe \"\"JJ\"\"\",1\r\nAl,\"2,3\"\r\n");
    std::vector<ImportedEntry> back = {{u"Joe \"JJ\"", u"1"}, {u"Al", u"23"}};
    ImportedEntries read = EntriesFromCsv(TextOfImportFile(csv));
    EXPECT_EQ(read.entries, back);
    EXPECT_EQ(read.skipped, 1); // "H" names no column and holds no number
}

// What Debian's vCard reader (python3-vobject) makes of each card of an
// export: version, FN, N's family and given name, number, number types.
std::string ReadBackWithVobject(const std::filesystem::path& file) {
    // The file is read as ASCII: a byte beyond it fails the reader.
    return RunPython3("import sys, vobject\n"
                      "for c in vobject.readComponents(open(sys.argv[1], encoding='ascii', newline='').read()):\n"
                      "    print('|'.join([c.version.value, c.fn.value, c.n.value.family, c.n.value.given, "
                      "c.tel.value, ','.join(c.tel.singletonparams)]))\n",
                      file.string());
}

// Every card we write reads back with its name and number, whatever the
// device's texts hold.
TEST_F(PhoneBookFilesTest, AnOutsideVCardReaderReadsTheExport) {
    auto file = std::filesystem::path(machine_.root()) / "export.vcf";
    std::vector<Tag_PhoneInfo> book = {Entry(7, u"Bob", u"123"), Entry(2, u"O'Neil & Co.", u"+49-30*1#"),
                                       Entry(3, u"Smith, John; Jr.", u"5"), Entry(4, u"Back\\slash", u"6"),
                                       Entry(5, u"Two\r\nEND:VCARD\r\nLines", u"7\r\n8")};
    std::ofstream(file, std::ios::binary) << VCardOfEntries(book);
    EXPECT_EQ(ReadBackWithVobject(file), "2.1|Bob||Bob|123|WORK,FAX\n"
                                         "2.1|O'Neil & Co.|Co.|O'Neil &|+49-30*1#|WORK,FAX\n"
                                         "2.1|Smith, John; Jr.|Smith|John; Jr.|5|WORK,FAX\n"
                                         "2.1|Back\\slash||Back\\slash|6|WORK,FAX\n"
                                         "2.1|Two  END:VCARD  Lines||Two  END:VCARD  Lines|7  8|WORK,FAX\n");
}

// Names in the scripts of the package's languages, each stored on a machine
// whose code page holds it: the outside reader gets every name whole with
// its parts, and our own import reads the export back unchanged.
TEST_F(PhoneBookFilesTest, ExportsOfNamesInEveryScriptReadBack) {
    const struct {
        UINT codePage;
        std::u16string_view name;
        std::string family, given;
    } cases[] = {
        {1252, u"José Müller", "Müller", "José"},     {1251, u"Иван Петров", "Петров", "Иван"},
        {1256, u"محمد علي", "علي", "محمد"},           {1255, u"שרה כהן", "כהן", "שרה"},
        {936, u"王小明", "", "王小明"},                {932, u"山田 太郎", "山田", "太郎"},
        {950, u"陳大文", "", "陳大文"},                {1254, u"Ayşe Yılmaz", "Yılmaz", "Ayşe"},
    };
    // The exports go to the outside reader together: one start of it reads them all.
    std::string exports, expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        UseCodePage(c.codePage);
        const std::vector<Tag_PhoneInfo> book = {Entry(1, c.name, u"+1-555-0100"), Entry(2, u"Plain Ann", u"42")};
        const std::string vcard = VCardOfEntries(book);
        exports += vcard;
        expected += "2.1|" + platform::ToUtf8(c.name) + "|" + c.family + "|" + c.given +
                    "|+1-555-0100|WORK,FAX\n2.1|Plain Ann|Ann|Plain|42|WORK,FAX\n";
        EXPECT_EQ(EntriesFromVCard(vcard).entries,
                  (std::vector<ImportedEntry>{{std::u16string(c.name), u"+1-555-0100"}, {u"Plain Ann", u"42"}}));
    }
    auto file = std::filesystem::path(machine_.root()) / "export.vcf";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << exports;
    EXPECT_EQ(ReadBackWithVobject(file), expected);
}

// Both exports of a book import back to the same book on a Windows of each
// ANSI code page the package ships, under the CSV header of every interface
// language (a Chinese code page need not come with a Chinese interface). The
// GBK bytes of 谢伟 and 郑英 are also valid UTF-8: the export must say what
// it is.
TEST_F(PhoneBookFilesTest, ExportsImportBackInEveryShippedCodePage) {
    const struct {
        UINT codePage;
        std::vector<std::u16string_view> names;
    } cases[] = {
        {936, {u"谢伟", u"郑英", u"王小明"}},
        {950, {u"陳大文", u"林美玲"}},
        {932, {u"山田 太郎", u"高橋健", u"ﾀﾅｶ"}},
        {1251, {u"Фёдор Сёмин", u"Иван Петров"}},
        {1256, {u"محمد علي"}},
        {1255, {u"שרה כהן"}},
        {1254, {u"Ayşe Yılmaz", u"Çağrı Öz"}},
        {1252, {u"José Müller", u"Smith, John", u"Zoë \"ZZ\" Ødegård"}},
    };
    const std::vector<std::u16string> headers = CsvHeadersOfEveryLanguage();
    ASSERT_EQ(headers.size(), 14u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        UseCodePage(c.codePage);
        std::vector<Tag_PhoneInfo> book;
        std::vector<ImportedEntry> expected;
        for (std::u16string_view name : c.names) {
            const std::u16string fax = u"+86-10*" + platform::ToUtf16(std::to_string(book.size())) + u"#";
            book.push_back(Entry(static_cast<int>(book.size()) + 1, name, fax));
            expected.push_back({std::u16string(name), fax});
        }
        const ImportedEntries fromCards = EntriesFromVCard(VCardOfEntries(book));
        EXPECT_EQ(fromCards.entries, expected);
        EXPECT_EQ(fromCards.skipped, 0);
        for (const std::u16string& header : headers) {
            SCOPED_TRACE(platform::ToUtf8(header));
            const ImportedEntries fromList =
                EntriesFromCsv(TextOfImportFile(CsvOfEntries(book, header + u"\r\n")));
            EXPECT_EQ(fromList.entries, expected);
            EXPECT_EQ(fromList.skipped, 0);
        }
    }
}

} // namespace
