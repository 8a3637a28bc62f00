// What an import takes from files other programs wrote: CSV exports of mail
// programs, vCards of phones, webmail and desktop programs (some made with
// python3-vobject), in any encoding and code page, with the right counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "faxcontacts_fixture.h"
#include "phone_book/csv_import.h"
#include "phone_book/imported_entries.h"
#include "phone_book/vcard_import.h"
#include "platform/machine_settings.h"
#include "python3_runner.h"

using namespace contacts_test;

namespace {

std::string ImportFixture(const char* name) {
    std::ifstream in(std::filesystem::path(FAXCONTACTS_FIXTURES) / "import" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Expected {
    std::vector<ImportedEntry> entries;
    int skipped;
};

void ExpectImport(const ImportedEntries& got, const Expected& expected) {
    EXPECT_EQ(got.entries, expected.entries);
    EXPECT_EQ(got.skipped, expected.skipped);
}

class PhoneBookImportTest : public ContactsTest {
protected:
    static void UseCodePage(UINT codePage) {
        auto settings = platform::GetMachineSettings();
        settings.ansiCodePage = codePage;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
    }
};

TEST_F(PhoneBookImportTest, MailProgramsCsvExports) {
    const struct {
        const char* file;
        Expected expected;
    } cases[] = {
        // Business fax taken by its column, never joined with the phones; a
        // contact without a fax and the header are not entries.
        {"desktop_mail_export.csv", {{{u"John Smith", u"+1555010-1000"}, {u"Li Wei", u"020555-0188"}}, 1}},
        // Numbers typed in pairs, the fax found by its type; UTF-8 names.
        {"webmail_export.csv", {{{u"José Müller", u"+4989998877"}, {u"Tom Baker", u"+442079460018"}}, 1}},
        // Semicolons, German column names, ANSI umlauts.
        {"desktop_mail_german.csv", {{{u"Jürgen Groß", u"+49030555-12"}}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectImport(EntriesFromCsv(TextOfImportFile(ImportFixture(c.file)), u"Name"), c.expected);
    }
}

TEST_F(PhoneBookImportTest, CsvFormsAndCounts) {
    const struct {
        const char* what;
        std::u16string_view text;
        Expected expected;
    } cases[] = {
        {"our export, English header", u"Name,Fax Number\r\nBob,123\r\nAnn,+4930\r\n",
         {{{u"Bob", u"123"}, {u"Ann", u"+4930"}}, 0}},
        {"our export, Chinese header", u"姓名,传真号码\r\nBob,123\r\n", {{{u"Bob", u"123"}}, 0}},
        {"our header by the language's name column alone", u"Nom,123\r\nBob,1\r\n", {{{u"Bob", u"1"}}, 0}},
        {"no header: two columns as today", u"Al Bo,1 2 3\r\nname,123,456\r\n",
         {{{u"Al Bo", u"123"}, {u"name", u"123456"}}, 0}},
        {"last line without a line end, LF alone", u"Bob,1\nAnn,2", {{{u"Bob", u"1"}, {u"Ann", u"2"}}, 0}},
        {"quotes, commas and a line break in a field",
         u"\"Smith, \"\"JJ\"\"\r\nJohn\",\"55\"\r\nC,6\r\n", {{{u"Smith, \"JJ\"  John", u"55"}, {u"C", u"6"}}, 0}},
        {"semicolons", u"Bob;123\r\nAnn;+49\r\n", {{{u"Bob", u"123"}, {u"Ann", u"+49"}}, 0}},
        {"tabs", u"Name\tFax\r\nBob\t123\r\n", {{{u"Bob", u"123"}}, 0}},
        {"phone column when the file has no fax column", u"First Name,Last Name,Mobile Phone\r\nA,B,0171 1\r\n",
         {{{u"A B", u"01711"}}, 0}},
        {"lines without a number or a name counted, blank lines not", u"Bob\r\n,12\r\nAnn,\r\n\r\nCy,1\r\n",
         {{{u"Cy", u"1"}}, 3}},
        {"header alone", u"Name,Business Fax\r\n", {{}, 0}},
        {"empty file", u"", {{}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectImport(EntriesFromCsv(c.text, u"Name"), c.expected);
    }
}

TEST_F(PhoneBookImportTest, FileEncodings) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ANSI up to the first zero byte", std::string("A\xe9,1\r\n\0B,2\r\n", 12), u"Aé,1\r\n"},
        {"UTF-8 after its mark", "\xEF\xBB\xBF" "A\xc3\xa9,1", u"Aé,1"},
        {"UTF-8 without a mark", "A\xc3\xa9,1", u"Aé,1"},
        {"UTF-16 little-endian", std::string("\xFF\xFE" "A\0\xe9\0,\0" "1\0", 10), u"Aé,1"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0A\0\xe9\0,\0" "1", 10), u"Aé,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextOfImportFile(c.bytes), c.text);
    }
}

// Names keep every character the code page stores; a name it cannot store
// is refused and counted, never kept mangled.
TEST_F(PhoneBookImportTest, NamesKeepWhatTheCodePageHolds) {
    std::string file = ImportFixture("address_book_unicode.csv");
    ExpectImport(EntriesFromCsv(TextOfImportFile(file), u"Name"), {{{u"Dana", u"+97235550101"}}, 2});
    UseCodePage(936);
    ExpectImport(EntriesFromCsv(TextOfImportFile(file), u"Name"),
                 {{{u"王小明", u"010-55551234"}, {u"Dana", u"+97235550101"}}, 1});
    UseCodePage(1252);
    const struct {
        std::u16string_view name;
        std::u16string_view kept; // empty: refused
    } cases[] = {
        {u"José Müller", u"José Müller"}, {u"  Åsa Øberg\t", u"Åsa Øberg"}, {u"O'Neil & Co. (HQ)", u"O'Neil & Co. (HQ)"},
        {u"שרה כהן", u""},               {u"محمد", u""},                  {u"Anna 😀", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        ImportedEntries got;
        TakeImportedEntry(got, c.name, u"1");
        ASSERT_EQ(got.entries.size(), c.kept.empty() ? 0u : 1u);
        EXPECT_EQ(got.skipped, c.kept.empty() ? 1 : 0);
        if (!c.kept.empty())
            EXPECT_EQ(got.entries[0].name, c.kept);
    }
}

// Cards as python3-vobject writes them (vCard 3.0), read from its own output
// with CR LF and with LF alone.
TEST_F(PhoneBookImportTest, VCardsMadeByAnOutsideWriter) {
    auto file = std::filesystem::path(machine_.root()) / "cards.vcf";
    RunPython3("import sys, vobject\n"
               "def card(fn, n, tels):\n"
               "    c = vobject.vCard()\n"
               "    if fn: c.add('fn').value = fn\n"
               "    if n: c.add('n').value = vobject.vcard.Name(family=n[0], given=n[1])\n"
               "    for types, number in tels:\n"
               "        t = c.add('tel'); t.value = number; t.type_param = types\n"
               "    return c.serialize(validate=False)\n"
               "cards = [card('José Müller, Jr.', ('Müller', 'José'), [(['CELL'], '+49 151 1'), (['WORK', 'FAX'], "
               "'+49 89 99')]),\n"
               "         card('Home Only', None, [(['HOME', 'FAX'], '030 1')]),\n"
               "         card(None, ('Keller', 'Anna'), [(['FAX'], '5')]),\n"
               "         card('No Fax', None, [(['WORK', 'VOICE'], '7')]),\n"
               "         card('Two Faxes', None, [(['HOME', 'FAX'], '1'), (['WORK', 'FAX'], '2')])]\n"
               "open(sys.argv[1], 'w', encoding='utf-8', newline='').write(''.join(cards))\n",
               file.string());
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_NE(bytes.find("FN:José Müller\\, Jr."), std::string::npos) << bytes; // the writer escapes as expected
    Expected expected = {{{u"José Müller, Jr.", u"+498999"}, {u"Home Only", u"0301"}, {u"Anna Keller", u"5"},
                          {u"Two Faxes", u"2"}},
                         1};
    ExpectImport(EntriesFromVCard(TextOfImportFile(bytes)), expected);
    std::string lfOnly;
    for (char c : bytes)
        if (c != '\r')
            lfOnly += c;
    ExpectImport(EntriesFromVCard(TextOfImportFile(lfOnly)), expected);
}

// Cards as phones and desktop programs write them in 2.1 and 4.0.
TEST_F(PhoneBookImportTest, VCardsAsPhonesAndProgramsWriteThem) {
    const struct {
        const char* what;
        std::u16string_view text;
        Expected expected;
    } cases[] = {
        {"2.1 quoted-printable UTF-8 name with a soft line break",
         u"BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=\r\n=BCrgen;;;\r\n"
         u"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\nTEL;CELL:0171\r\n"
         u"TEL;FAX;WORK:+49 30 1\r\nEND:VCARD\r\n",
         {{{u"Jürgen Müller", u"+49301"}}, 0}},
        {"2.1 bare QUOTED-PRINTABLE in a Latin-1 charset, lower-case names",
         u"begin:vcard\nversion:2.1\nfn;charset=iso-8859-1;quoted-printable:Ren=E9\ntel;home;fax:22\nend:vcard\n",
         {{{u"René", u"22"}}, 0}},
        {"3.0 folded lines, grouped properties, TYPE=FAX",
         u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Folded\r\n  Name\r\nitem1.TEL;TYPE=FAX:12\r\n 34\r\nEND:VCARD\r\n",
         {{{u"Folded Name", u"1234"}}, 0}},
        {"4.0 quoted type list and a tel: address",
         u"BEGIN:VCARD\rVERSION:4.0\rFN:Ann\rTEL;VALUE=uri;TYPE=\"work,fax\":tel:+1-555-0100;ext=5\rEND:VCARD\r",
         {{{u"Ann", u"+1-555-0100"}}, 0}},
        {"N only, escaped semicolon kept in a part",
         u"BEGIN:VCARD\nVERSION:3.0\nN:Lee\\;Ng;Ann;;;\nTEL;TYPE=fax:9\nEND:VCARD\n", {{{u"Ann Lee;Ng", u"9"}}, 0}},
        {"a mobile alone and a card without a name are skipped",
         u"BEGIN:VCARD\nFN:Bob\nTEL;CELL:1\nEND:VCARD\nBEGIN:VCARD\nTEL;FAX:2\nEND:VCARD\n", {{}, 2}},
        {"a card without its end is not read", u"BEGIN:VCARD\r\nFN:A\r\nTEL;WORK;FAX:1\r\n", {{}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectImport(EntriesFromVCard(c.text), c.expected);
    }
}

} // namespace
