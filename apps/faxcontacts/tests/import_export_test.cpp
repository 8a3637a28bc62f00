// Import and Export through the address book window: the file dialogs, the
// files written and read, the full phone book and the messages.
#include <filesystem>
#include <fstream>

#include "main_window_fixture.h"
#include "platform/format.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

const std::u16string kFolder = u"C:\\Users\\User\\Documents\\";

std::vector<std::uint8_t> FixtureBytes(const char* name) {
    std::ifstream in(std::filesystem::path(FAXCONTACTS_FIXTURES) / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }



class ImportExportTest : public MainWindowTest {
protected:
    explicit ImportExportTest(bool english = false) : MainWindowTest(english) {
        user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    }
    void Import(const std::u16string& path) {
        user_.AnswerFileDialog(path);
        user_.Click(Item(IDC_IMPORT));
    }
    void Export(const std::u16string& path, DWORD fileType = 0) {
        user_.AnswerFileDialog(path, fileType);
        user_.Click(Item(IDC_EXPORT));
    }
    // Imports `path` into a book of one entry, "Old"; the messages it showed.
    std::vector<std::u16string> ImportBesideOld(const std::u16string& path) {
        ReadBook({Entry(1, u"Old", u"1")});
        tips_.clear();
        AnswerTips(1);
        Import(path);
        return tips_;
    }
    const std::vector<Tag_PhoneInfo> kBook = {Entry(7, u"Bob", u"123"), Entry(2, u"Ann", u"+4930"),
                                              Entry(9, u"Smith, John", u"555-1#")};
};

// The English library's CSV header.
class EnglishImportExportTest : public ImportExportTest {
protected:
    EnglishImportExportTest() : ImportExportTest(true) {}
};

TEST_F(EnglishImportExportTest, ExportsWriteTheGoldenFilesAndImportsReadThemBack) {

    ReadBook(kBook, {Group(1, u"A", {7})});
    AnswerTips(2);
    Export(kFolder + u"book.vcf");
    Export(kFolder + u"book.csv");
    EXPECT_EQ(tips_, Texts({IDS_EXPORT_DONE, IDS_EXPORT_DONE}));
    EXPECT_EQ(ReadHostFile(kFolder + u"book.vcf"), FixtureBytes("phonebook.vcf"));
    EXPECT_EQ(ReadHostFile(kFolder + u"book.csv"), FixtureBytes("phonebook.csv"));
    ASSERT_EQ(user_.CommonDialogs().size(), 2u);
    EXPECT_EQ(user_.CommonDialogs()[0].kind, u"save");
    EXPECT_EQ(user_.CommonDialogs()[0].initialFile, u"FaxPhoneBook");
    EXPECT_EQ(user_.CommonDialogs()[0].filter, u"vCard File(*.vcf)|*.vcf|CSV File(*.csv)|*.csv");

    for (auto file : {u"book.vcf", u"book.csv"}) {
        SCOPED_TRACE(platform::ToUtf8(file));
        EXPECT_EQ(ImportBesideOld(kFolder + file),
                  std::vector<std::u16string>{std::u16string(file) == u"book.vcf"
                                                  ? u"3 entries imported, 0 cards skipped."
                                                  : u"3 entries imported, 0 lines skipped."});
        EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Old|1|Not grouped", u"2|Bob|123|Not grouped",
                                                             u"3|Ann|+4930|Not grouped",
                                                             u"4|Smith, John|555-1#|Not grouped"}));
        EXPECT_EQ(window_.m_bModified, 1);
        EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
    }
}

// On a Windows whose ANSI code page is 936 and whose interface is English,
// the names of a Chinese phone's cards go out in a CSV export and come back
// whole: the export says it is UTF-8, though the GBK bytes of 谢伟 and 郑英
// would read as UTF-8 too.
TEST_F(EnglishImportExportTest, ChineseNamesComeBackFromTheCsvExport) {
    UseCodePage(936);
    ReadBook({});
    PutHostFile(kFolder + u"phone.vcf",
                Bytes("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=GBK:\xd0\xbb;\xce\xb0;;;\r\n"
                      "FN;CHARSET=GBK:\xd0\xbb\xce\xb0\r\nTEL;WORK;FAX:010-5555-0101\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=D6=A3;=D3=A2;;;\r\n"
                      "FN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=D6=A3=D3=A2\r\nTEL;WORK;FAX:010-5555-0202\r\n"
                      "END:VCARD\r\n"));
    AnswerTips(2);
    Import(kFolder + u"phone.vcf");
    Export(kFolder + u"book.csv");
    EXPECT_EQ(tips_, (std::vector<std::u16string>{u"2 entries imported, 0 cards skipped.",
                                                  LoadFaxString(IDS_EXPORT_DONE)}));

    EXPECT_EQ(ImportBesideOld(kFolder + u"book.csv"),
              std::vector<std::u16string>{u"2 entries imported, 0 lines skipped."});
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Old|1|Not grouped", u"2|谢伟|010-5555-0101|Not grouped",
                                                         u"3|郑英|010-5555-0202|Not grouped"}));
}

// The book's own exports after a name was added in a Windows-1252 editor
// that kept the UTF-8 mark: the added line or card is refused and counted,
// the exported name comes back whole.
TEST_F(EnglishImportExportTest, ALineNotInUtf8AfterTheMarkIsRefusedAlone) {
    ReadBook({Entry(1, u"Jürgen Müller", u"+49301234")});
    AnswerTips(2);
    Export(kFolder + u"book.csv");
    Export(kFolder + u"book.vcf");
    std::vector<std::uint8_t> csv = ReadHostFile(kFolder + u"book.csv");
    const std::string added = "Bad\xff,5550101\r\n";
    csv.insert(csv.end(), added.begin(), added.end());
    PutHostFile(kFolder + u"book.csv", csv);
    std::vector<std::uint8_t> vcard = Bytes("\xEF\xBB\xBF");
    const std::vector<std::uint8_t> exported = ReadHostFile(kFolder + u"book.vcf");
    vcard.insert(vcard.end(), exported.begin(), exported.end());
    const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bad\xff\r\nTEL;WORK;FAX:5550101\r\nEND:VCARD\r\n";
    vcard.insert(vcard.end(), card.begin(), card.end());
    PutHostFile(kFolder + u"book.vcf", vcard);

    for (auto [file, summary] : {std::pair{u"book.csv", u"1 entry imported, 1 line skipped."},
                                 std::pair{u"book.vcf", u"1 entry imported, 1 card skipped."}}) {
        SCOPED_TRACE(platform::ToUtf8(file));
        EXPECT_EQ(ImportBesideOld(kFolder + file), std::vector<std::u16string>{summary});
        EXPECT_EQ(PhoneRows(),
                  (std::vector<std::u16string>{u"1|Old|1|Not grouped", u"2|Jürgen Müller|+49301234|Not grouped"}));
    }
}

// A list a Chinese desktop program wrote in GBK under English column names,
// whose bytes are valid UTF-8 too, on a Chinese machine: the names as written.
TEST_F(EnglishImportExportTest, GbkNamesThatLookLikeUtf8OnAChineseMachine) {
    UseCodePage(936);
    PutHostFile(kFolder + u"gbk.csv", Bytes("Name,Business Fax\r\n\xce\xba\xce\xa1,010-5555-0101\r\n"
                                           "\xce\xa4\xce\xa8,010-5555-0102\r\n"));
    EXPECT_EQ(ImportBesideOld(kFolder + u"gbk.csv"),
              std::vector<std::u16string>{u"2 entries imported, 0 lines skipped."});
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Old|1|Not grouped", u"2|魏巍|010-5555-0101|Not grouped",
                                                         u"3|韦唯|010-5555-0102|Not grouped"}));
}

TEST_F(ImportExportTest, TenIntoOneHundredNinetyFiveKeepsFiveAndSaysSo) {
    ReadBook(NumberedEntries(195));
    std::string csv;
    for (int i = 0; i < 10; ++i)
        csv += "New" + std::to_string(i) + "," + std::to_string(900 + i) + "\r\n";
    PutHostFile(kFolder + u"TEN.CSV", Bytes(csv)); // capitals work as the lower-case extension
    AnswerTips(2);
    Import(kFolder + u"TEN.CSV");
    EXPECT_EQ(tips_, (std::vector<std::u16string>{LoadFaxString(IDS_IMPORT_LIMIT), u"已导入5个号码，跳过0行。"}));
    ASSERT_EQ(g_arrPhoneInfo.size(), 200u);
    EXPECT_EQ(PhoneText(g_arrPhoneInfo[199].name), u"New4");
    EXPECT_EQ(g_arrPhoneInfo[199].number, 200);
    EXPECT_FALSE(Enabled(IDC_IMPORT));
    EXPECT_FALSE(Enabled(IDC_PHONEBOOK_ADD));
    EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
}

TEST_F(ImportExportTest, FilesThatCannotBeUsedChangeNothing) {
    ReadBook({Entry(1, u"Ann", u"1")});
    // Cancelled: nothing at all.
    user_.Click(Item(IDC_IMPORT));
    user_.Click(Item(IDC_EXPORT));
    EXPECT_EQ(window_.m_bModified, 0);
    // Missing file, a folder that does not exist: string 133; no export is reported done.
    AnswerTips(2);
    Import(kFolder + u"missing.vcf");
    Export(u"C:\\No such folder\\book.csv");
    EXPECT_EQ(tips_, Texts({IDS_FILE_OPEN_FAILED, IDS_FILE_OPEN_FAILED}));
    EXPECT_EQ(g_arrPhoneInfo.size(), 1u);
    EXPECT_EQ(window_.m_bModified, 0);
    // A file giving nothing (another extension, or no usable line) says so and changes nothing.
    PutHostFile(kFolder + u"book.txt", Bytes("Bob,1\r\n"));
    PutHostFile(kFolder + u"nothing.csv", Bytes("Name,Business Fax\r\nBob,\r\n"));
    AnswerTips(2);
    Import(kFolder + u"book.txt");
    Import(kFolder + u"nothing.csv");
    EXPECT_EQ(tips_, Texts({IDS_FILE_OPEN_FAILED, IDS_FILE_OPEN_FAILED, IDS_IMPORT_NOTHING, IDS_IMPORT_NOTHING}));
    EXPECT_EQ(g_arrPhoneInfo.size(), 1u);
    EXPECT_EQ(window_.m_bModified, 0);
    EXPECT_FALSE(Enabled(IDC_WRITE_PHONEBOOK));
}

// The name the save dialog offers has no extension: the chosen type's is
// added, so the file holds the book; the import of a mail program's export
// tells what it took and what it left.
TEST_F(EnglishImportExportTest, OfferedNameGetsTheTypesExtensionAndImportsCount) {
    ReadBook(kBook);
    AnswerTips(3);
    Export(kFolder + u"FaxPhoneBook");
    Export(kFolder + u"out.txt");
    Export(kFolder + u"FaxPhoneBook", 2); // the CSV type chosen
    EXPECT_EQ(tips_, Texts({IDS_EXPORT_DONE, IDS_EXPORT_DONE, IDS_EXPORT_DONE}));
    EXPECT_EQ(ReadHostFile(kFolder + u"FaxPhoneBook.vcf"), FixtureBytes("phonebook.vcf"));
    EXPECT_EQ(ReadHostFile(kFolder + u"out.txt.vcf"), FixtureBytes("phonebook.vcf"));
    EXPECT_EQ(ReadHostFile(kFolder + u"FaxPhoneBook.csv"), FixtureBytes("phonebook.csv"));
    EXPECT_FALSE(HostFileExists(kFolder + u"FaxPhoneBook"));

    PutHostFile(kFolder + u"contacts.csv", FixtureBytes("import/desktop_mail_export.csv"));
    EXPECT_EQ(ImportBesideOld(kFolder + u"contacts.csv"),
              std::vector<std::u16string>{u"2 entries imported, 1 line skipped."});
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Old|1|Not grouped", u"2|John Smith|+1555010-1000|Not grouped",
                                                         u"3|Li Wei|020555-0188|Not grouped"}));
    EXPECT_EQ(window_.m_bModified, 1);
}

// Numbers as a webmail export in UTF-8 and phones' vCards hold them come
// into the book as they are dialled, and the summary counts only what
// cannot be dialled.
TEST_F(EnglishImportExportTest, NumbersComeInAsTheyAreDialled) {
    ReadBook({});
    PutHostFile(kFolder + u"numbers.csv",
                Bytes(platform::ToUtf8(u"Name,E-mail Address,Business Fax\r\n"
                                       u"A,a@x,+49-(0)30-123456\r\nB,b@x,+49.(0)30.123456\r\n"
                                       u"C,c@x,0049 (0)30 1234567\r\nD,d@x,+49 (030) 1234567\r\n"
                                       u"E,e@x,+49\u200b30 1234567\r\nF,f@x,03\uff0d1234\uff0d5678\r\n"
                                       u"G,g@x,03\u30fc1234\u30fc5678\r\n"
                                       u"H,h@x,\uff0b\uff14\uff19 \uff13\uff10 \uff11\uff12\uff13\uff14\uff15\uff16\uff17\r\n"
                                       u"I,i@x,\u202a+49 30 1234567\u202c\r\n"
                                       u"J,j@x,\u0660\u0663\u0660 \u0661\u0662\u0663\u0664\u0665\u0666\u0667\r\n"
                                       u"K,k@x,Fax: +49 30 1234567\r\nL,l@x,1-800-FLOWERS\r\n")));
    PutHostFile(kFolder + u"cards.vcf",
                Bytes("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:M\r\nTEL;FAX;PREF:1-800-FLOWERS\r\nTEL;FAX:555 0100\r\n"
                      "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:N\r\nTEL;TYPE=fax,pref:1-800-FLOWERS\r\n"
                      "TEL;TYPE=fax:555 0100\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:O\r\n"
                      "TEL;TYPE=fax;PREF=1:1-800-FLOWERS\r\nTEL;TYPE=fax:555 0100\r\nEND:VCARD\r\n"));
    AnswerTips(2);
    Import(kFolder + u"numbers.csv");
    Import(kFolder + u"cards.vcf");
    EXPECT_EQ(tips_, (std::vector<std::u16string>{u"11 entries imported, 1 line skipped.",
                                                  u"3 entries imported, 0 cards skipped."}));
    EXPECT_EQ(PhoneRows(),
              (std::vector<std::u16string>{
                  u"1|A|+49-30-123456|Not grouped", u"2|B|+4930123456|Not grouped",
                  u"3|C|0049301234567|Not grouped", u"4|D|+49301234567|Not grouped",
                  u"5|E|+49301234567|Not grouped", u"6|F|03-1234-5678|Not grouped", u"7|G|03-1234-5678|Not grouped",
                  u"8|H|+49301234567|Not grouped", u"9|I|+49301234567|Not grouped", u"10|J|0301234567|Not grouped",
                  u"11|K|+49301234567|Not grouped", u"12|M|5550100|Not grouped", u"13|N|5550100|Not grouped",
                  u"14|O|5550100|Not grouped"}));
}

// The summary counts in the number's own form, lines of a CSV file and cards
// of a vCard file (a card cut off at the end among them).
TEST_F(EnglishImportExportTest, SummaryTellsEntriesAndLinesOrCards) {
    const struct {
        const char16_t* file;
        std::string_view bytes;
        std::u16string_view summary;
    } cases[] = {
        {u"one.csv", "Name,Business Fax,E-mail Address\r\nAl,1,a@x\r\nBo,,b@x\r\n", u"1 entry imported, 1 line skipped."},
        {u"two.csv", "Al,1\r\nBo,\r\nCy,x\r\n", u"1 entry imported, 2 lines skipped."},
        {u"cards.vcf",
         "BEGIN:VCARD\r\nFN:Al\r\nTEL;FAX:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Bo\r\nTEL;CELL:2\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nFN:Cy\r\nTEL;FAX:3\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Dee\r\n",
         u"2 entries imported, 2 cards skipped."},
        {u"card.vcf", "BEGIN:VCARD\r\nFN:Al\r\nTEL;FAX:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Bo\r\nEND:VCARD\r\n",
         u"1 entry imported, 1 card skipped."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.file));
        ReadBook({});
        PutHostFile(kFolder + c.file, Bytes(c.bytes));
        tips_.clear();
        AnswerTips(1);
        Import(kFolder + c.file);
        EXPECT_EQ(tips_, std::vector<std::u16string>{std::u16string(c.summary)});
    }
}

} // namespace
