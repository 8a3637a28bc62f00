// What an import takes from files other programs wrote: CSV exports of
// address books set up in every language the package ships, vCards of
// phones, webmail and desktop programs (some made with python3-vobject), in
// any encoding, charset and code page: the right name and number, or the
// line or card refused and counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "csv_headers.h"
#include "faxcontacts_fixture.h"
#include "phone_book/csv_import.h"
#include "phone_book/fax_number_field.h"
#include "phone_book/imported_entries.h"
#include "phone_book/person_names.h"
#include "phone_book/phone_book_files.h"
#include "phone_book/vcard_import.h"
#include "platform/codepages.h"
#include "python3_runner.h"

using namespace contacts_test;

// Entries shown as their texts when a comparison fails.
void PrintTo(const ImportedEntry& entry, std::ostream* out) {
    *out << platform::ToUtf8(entry.name) << " / " << platform::ToUtf8(entry.fax);
}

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
    // A CSV file as a desktop program writes it: in the machine's ANSI code page.
    static std::string AnsiFile(std::u16string_view text) { return platform::WideToAnsi(text); }
};

// The machine's ANSI code page in each language the package ships.
struct LanguageMachine {
    const char* language;
    UINT codePage;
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
        // Semicolons, German column names, ANSI umlauts, "+49 (0)30": the trunk prefix not dialled.
        {"desktop_mail_german.csv", {{{u"Jürgen Groß", u"+4930555-12"}}, 1}},
        // A classic Mac spreadsheet's export: lines end with CR alone.
        {"mac_spreadsheet_export.csv",
         {{{u"Mary Jones", u"+1-212-555-0147"}, {u"Ben Carter", u"5550188"}}, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectImport(EntriesFromCsv(TextOfImportFile(ImportFixture(c.file))), c.expected);
    }
}

// Exports of address books set up in each language the package ships (and
// Dutch), as the mail programs, mail clients and system contacts of that
// language write them, in the code page of such a machine: the header is
// known by its column names, the fax taken from its own column and the
// name's parts joined in the order of their script. Every file also holds a
// contact without a fax, refused and counted.
TEST_F(PhoneBookImportTest, ExportsOfAddressBooksInEveryLanguage) {
    const struct {
        LanguageMachine machine;
        std::u16string_view file;
        ImportedEntry expected;
    } cases[] = {
        {{"Simplified_Chinese", 936},
         u"名,中间名,姓,公司,商务传真,商务电话,住宅电话,移动电话,电子邮件地址\r\n"
         u"伟,,张,示例公司,+86 10 5555 0101,+86 10 5555 9999,,138 0000 0000,wei@example.cn\r\n"
         u"芳,,李,,,+86 10 5555 0202,,,fang@example.cn\r\n",
         {u"张伟", u"+861055550101"}},
        {{"English", 1252},
         u"Name,E-mail Address,Home Street,Home City,Home Phone,Home Fax,Mobile Phone,Business Phone,Business Fax,"
         u"Company\r\n"
         u"Bob Builder,bob@example.com,1 Main St,Springfield,+1 555 0100,,+1 555 0101,+1 555 0600,+1 555 0601,Acme\r\n"
         u"Wendy,wendy@example.com,,,,,+1 555 0102,,,Acme\r\n",
         {u"Bob Builder", u"+15550601"}},
        {{"Russian", 1251},
         u"\"Обращение\",\"Имя\",\"Отчество\",\"Фамилия\",\"Суффикс\",\"Организация\",\"Рабочий факс\","
         u"\"Рабочий телефон\",\"Телефон раб. 2\",\"Домашний телефон\",\"Телефон переносной\",\"Адрес эл. почты\"\r\n"
         u"\"\",\"Иван\",\"Сергеевич\",\"Петров\",\"\",\"ООО \"\"Ромашка\"\"\",\"+7 495 555-01-01\","
         u"\"+7 495 555-01-02\",\"\",\"\",\"+7 916 555-01-03\",\"ivan@example.ru\"\r\n"
         u"\"\",\"Ольга\",\"\",\"Смирнова\",\"\",\"\",\"\",\"+7 495 555-02-02\",\"\",\"\",\"\",\"olga@example.ru\"\r\n",
         {u"Иван Сергеевич Петров", u"+7495555-01-01"}},
        {{"Japanese", 932},
         u"\"姓\",\"名\",\"ミドル ネーム\",\"会社名\",\"会社 FAX\",\"会社電話\",\"自宅電話\",\"携帯電話\","
         u"\"電子メール アドレス\"\r\n"
         u"\"山田\",\"太郎\",\"\",\"株式会社サンプル\",\"03-5555-0101\",\"03-5555-0102\",\"\",\"090-5555-0103\","
         u"\"taro@example.jp\"\r\n"
         u"\"鈴木\",\"花子\",\"\",\"\",\"\",\"03-5555-0202\",\"\",\"\",\"hanako@example.jp\"\r\n",
         {u"山田太郎", u"03-5555-0101"}},
        {{"Arabic", 1256},
         u"الاسم الأول,الاسم الأوسط,اسم العائلة,الشركة,فاكس العمل,هاتف العمل,الهاتف المحمول,"
         u"عنوان البريد الإلكتروني\r\n"
         u"محمد,,علي,شركة المثال,+966 11 555 0101,+966 11 555 0102,+966 50 555 0103,m.ali@example.sa\r\n"
         u"فاطمة,,حسن,,,+966 11 555 0202,,fatima@example.sa\r\n",
         {u"محمد علي", u"+966115550101"}},
        {{"French", 1252},
         u"\"Titre\",\"Prénom\",\"Deuxième prénom\",\"Nom\",\"Suffixe\",\"Société\",\"Télécopie bureau\","
         u"\"Téléphone bureau\",\"Téléphone domicile\",\"Tél. mobile\",\"Adresse de messagerie\"\r\n"
         u"\"\",\"Amélie\",\"\",\"Dupont\",\"\",\"Dupont & Fils, SARL\",\"+33 (0)1 55 55 01 01\",\"+33 1 55 55 01 02\","
         u"\"\",\"+33 6 55 55 01 03\",\"amelie@example.fr\"\r\n"
         u"\"\",\"Léa\",\"\",\"Martin\",\"\",\"\",\"\",\"+33 1 55 55 02 02\",\"\",\"\",\"lea@example.fr\"\r\n",
         {u"Amélie Dupont", u"+33155550101"}},
        {{"Italian", 1252},
         u"Nome,Cognome,Fax ufficio,Telefono ufficio\r\nLuca,Rossi,+39 06 555 0101,+39 06 555 9999\r\n"
         u"Giulia,Bianchi,,+39 06 555 0202\r\n",
         {u"Luca Rossi", u"+39065550101"}},
        {{"Spanish", 1252},
         u"Tratamiento,Nombre,Segundo nombre,Apellidos,Sufijo,Organización,Fax del trabajo,Teléfono del trabajo,"
         u"Particular,Móvil,Dirección de correo electrónico\r\n"
         u",José,,García López,,Ejemplo S.A.,+34 91 555 01 01,+34 91 555 01 02,,+34 655 55 01 03,jose@example.es\r\n"
         u",Lucía,,Fernández,,,,+34 91 555 02 02,,,lucia@example.es\r\n",
         {u"José García López", u"+34915550101"}},
        {{"Swedish", 1252},
         u"Förnamn;Mellannamn;Efternamn;Företag;Arbetsfax;Arbetstelefon;Hemtelefon;Mobiltelefon;E-postadress\r\n"
         u"Åsa;;Öberg;Exempel AB;+46 8 555 010 10;+46 8 555 010 11;;+46 70 555 01 12;asa@example.se\r\n"
         u"Erik;;Lind;;;+46 8 555 020 20;;;erik@example.se\r\n",
         {u"Åsa Öberg", u"+46855501010"}},
        {{"Norwegian", 1252},
         u"Fornavn;Mellomnavn;Etternavn;Firma;Faks arbeid;Telefon arbeid;Telefon hjemme;Mobiltelefon;"
         u"E-postadresse\r\n"
         u"Kjærsti;;Ødegård;Eksempel AS;+47 22 55 01 01;+47 22 55 01 02;;+47 912 55 010;kjaersti@example.no\r\n"
         u"Ola;;Nordmann;;;+47 22 55 02 02;;;ola@example.no\r\n",
         {u"Kjærsti Ødegård", u"+4722550101"}},
        {{"Hebrew", 1255},
         u"שם פרטי,שם אמצעי,שם משפחה,חברה,פקס בעבודה,טלפון בעבודה,טלפון נייד,כתובת דואר אלקטרוני\r\n"
         u"שרה,,כהן,דוגמה,+972 3 555 0101,+972 3 555 0102,+972 50 555 0103,sara@example.co.il\r\n"
         u"דוד,,לוי,,,+972 3 555 0202,,david@example.co.il\r\n",
         {u"שרה כהן", u"+97235550101"}},
        {{"German", 1252},
         u"Vorname,Nachname,Anzeigename,Spitzname,Primäre E-Mail-Adresse,Sekundäre E-Mail-Adresse,Tel. dienstlich,"
         u"Tel. privat,Fax-Nummer,Pager-Nummer,Mobil-Tel.-Nr.\r\n"
         u"Jürgen,Groß,Jürgen Groß,,j.gross@example.de,,+49 30 555-0,,+49 (0)30 555-12,,+49 171 2222\r\n"
         u"Eva,Lang,Eva Lang,,eva@example.de,,,,,,+49 171 3333\r\n",
         {u"Jürgen Groß", u"+4930555-12"}},
        {{"Traditional_Chinese", 950},
         u"名字,中間名,姓氏,公司,商務傳真,商務電話,住家電話,行動電話,電子郵件地址\r\n"
         u"大文,,陳,範例公司,+886 2 5555 0101,+886 2 5555 0102,,0912 555 010,dawen@example.tw\r\n"
         u"美玲,,林,,,+886 2 5555 0202,,,meiling@example.tw\r\n",
         {u"陳大文", u"+886255550101"}},
        {{"Turkish", 1254},
         u"Ad,İkinci Ad,Soyadı,Şirket,İş Faksı,İş Telefonu,Ev Telefonu,Cep Telefonu,E-posta Adresi\r\n"
         u"Ayşe,,Yılmaz,Örnek A.Ş.,+90 212 555 01 01,+90 212 555 01 02,,+90 532 555 01 03,ayse@example.com.tr\r\n"
         u"Mehmet,,Demir,,,+90 212 555 02 02,,,mehmet@example.com.tr\r\n",
         {u"Ayşe Yılmaz", u"+902125550101"}},
        {{"Dutch", 1252},
         u"Voornaam,Middelste naam,Achternaam,Bedrijf,Fax op werk,Telefoon op werk,Telefoon thuis,Mobiele telefoon,"
         u"E-mailadres\r\n"
         u"Jan,van der,Berg,Voorbeeld BV,+31 20 555 0101,+31 20 555 0102,,+31 6 5555 0103,jan@example.nl\r\n"
         u"Anke,,Visser,,,+31 20 555 0202,,,anke@example.nl\r\n",
         {u"Jan van der Berg", u"+31205550101"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine.language);
        UseCodePage(c.machine.codePage);
        ExpectImport(EntriesFromCsv(TextOfImportFile(AnsiFile(c.file))), {{c.expected}, 1});
    }
}

// Our own export reads back under the header of every language's library.
TEST_F(PhoneBookImportTest, OurOwnExportInEveryLanguage) {
    const std::vector<std::u16string> headers = CsvHeadersOfEveryLanguage();
    for (const std::u16string& header : headers) {
        SCOPED_TRACE(platform::ToUtf8(header));
        ExpectImport(EntriesFromCsv(header + u"\r\nBob,123\r\nAnn,+4930\r\n"),
                     {{{u"Bob", u"123"}, {u"Ann", u"+4930"}}, 0});
    }
    EXPECT_EQ(headers.size(), 14u);
}

TEST_F(PhoneBookImportTest, CsvFormsAndCounts) {
    const struct {
        const char* what;
        std::u16string_view text;
        Expected expected;
    } cases[] = {
        {"our export, English header", u"Name,Fax Number\r\nBob,123\r\nAnn,+4930\r\n",
         {{{u"Bob", u"123"}, {u"Ann", u"+4930"}}, 0}},
        {"no header: our two columns, never joined with a third",
         u"Al Bo,1 2 3\r\nBob Builder,+1 555 0600,Acme 2nd floor\r\nname,123,456\r\n",
         {{{u"Al Bo", u"123"}, {u"Bob Builder", u"+15550600"}, {u"name", u"123"}}, 0}},
        {"no header, the second column no number", u"Luca,Rossi,+39 06 555 0101\r\nBob,bob1@example.com\r\n",
         {{}, 2}},
        {"a header with no number column refuses every line", u"Name,E-mail Address\r\nBob,bob1@example.com\r\n",
         {{}, 1}},
        {"unknown columns beside a known fax column", u"Naam,Nummer,Fax\r\nBob,12,34\r\n", {{{u"Bob", u"34"}}, 0}},
        {"the first fax column that can be dialled", u"Name,Business Fax,Home Fax\r\nBob,1-800-FLOWERS,555 0100\r\n",
         {{{u"Bob", u"5550100"}}, 0}},
        {"last line without a line end, LF alone", u"Bob,1\nAnn,2", {{{u"Bob", u"1"}, {u"Ann", u"2"}}, 0}},
        {"CR alone, a quoted field keeping its CR", u"Name,Fax\r\"Al\rBo\",1\r\rCy,2\r",
         {{{u"Al Bo", u"1"}, {u"Cy", u"2"}}, 0}},
        {"a number spelt with letters refused and counted, an extension left out",
         u"Name,Fax\r\nAcme,1-800-FAX-ME-NOW\r\nBob,555 0100 ext. 12\r\n", {{{u"Bob", u"5550100"}}, 1}},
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
        ExpectImport(EntriesFromCsv(c.text), c.expected);
    }
}

// A field as exporters fill it gives its first number without the
// extension; a field that holds no number, or one the device cannot hold,
// gives none, never a part or a join.
TEST(FaxNumberOfField, TakesTheFirstWholeNumber) {
    const struct {
        std::u16string_view field;
        std::u16string_view number; // empty: refused
    } cases[] = {
        {u"+1 555 0700 ext. 12", u"+15550700"},
        {u"+1 555 0700 x12", u"+15550700"},
        {u"+7 495 555-01-01 доб. 12", u"+7495555-01-01"},
        {u"+1 555 0702 / +1 555 0703", u"+15550702"},
        {u"+1 555 111 2222 ::: +1 555 333 4444", u"+15551112222"},
        {u"+1 555 0100 +1 555 0200", u"+15550100"},
        {u"555 0100\n555 0200", u"5550100"},
        {u"+1 555 0100, +1 555 0200", u"+15550100"},
        {u"030/5551234", u"0305551234"},     // a slash inside a number groups it
        {u"9,5550100", u"95550100"},         // the pause after an outside line's 9
        // A trunk prefix after the country code is not dialled; without one it is.
        {u"+49 (0)30 1234567", u"+49301234567"},
        {u"+44 (0)20 7946 0511", u"+442079460511"},
        {u"+33 (0)4 78 55 01 02", u"+33478550102"},
        {u"+41(0)44 555 01 01", u"+41445550101"},
        {u"(0)30 1234567", u"0301234567"},
        {u"+4930 (0)1234567", u"+493001234567"}, // four digits are no country code
        {u"+7 (8) 495 555-01-01", u"+7495555-01-01"},
        {u"+54 (011) 15 1234-5678", u"+5491112345678"}, // a mobile dialled from abroad with its 9
        // Letters: an extension or a label after the number ends it; a number spelt with them is refused.
        {u"555-0100x12", u"555-0100"},
        {u"+1 555 0700 EXT: 12", u"+15550700"},
        {u"+1 555 0700 (office)", u"+15550700"},
        {u"010-12345678转123", u"010-12345678"},
        {u"1-800-FAX-ME-NOW", u""},
        {u"1 800 FLOWERS", u""},
        {u"(800) GOT-JUNK", u""},
        {u"1-800-555-FAXX", u""},
        {u"0800 ABC", u""},
        {u"  (020) 555.0188\t", u"0205550188"},
        {u"tel:+1-555-0100;ext=5", u"+1-555-0100"},
        {u"*31#0123456", u"*31#0123456"},
        {u"12345678901234567890123456789012", u"12345678901234567890123456789012"},
        {u"+1 555 0100 1234 5678 9012 3456 7890 1234", u""}, // 33 characters: never cut
        {u"bob1@example.com", u""},
        {u"Acme 2nd floor", u""},
        {u"Fax: +1 555 0100", u"+15550100"},
        // A character that has no place in a number refuses it, never cuts it.
        {u"+49 30 12€34567", u""},
        {u"5550100!", u""},
        {u"+1 555 0100 ☎", u"+15550100"}, // after a whole number and a blank: something else
        {u"12:34", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.field));
        EXPECT_EQ(FaxNumberOfField(c.field).value_or(u""), c.number);
    }
}

// Numbers as address books of every part of the world write them, in a
// spreadsheet's UTF-8 CSV and in vCards of an outside writer
// (python3-vobject): each read whole as it is dialled, or its line or card
// refused and counted, never cut.
TEST_F(PhoneBookImportTest, NumbersAreReadWholeOrRefused) {
    const struct {
        std::u16string_view written;
        std::u16string_view stored; // empty: refused
    } cases[] = {
        // A trunk prefix after the country code, however it is written, after "+", "00" and "011".
        {u"+49-(0)30-123456", u"+49-30-123456"},
        {u"+49-(0)-30-123456", u"+49-30-123456"},
        {u"+49.(0)30.123456", u"+4930123456"},
        {u"+49.(0).30.123456", u"+4930123456"},
        {u"0049 (0)30 1234567", u"0049301234567"},
        {u"011 49 (0)30 1234567", u"01149301234567"},
        {u"+49 (030) 1234567", u"+49301234567"},
        {u"+49 030 1234567", u"+49301234567"},
        {u"+44 (0)20 7946 0511", u"+442079460511"},
        {u"+41 (0)44-555 01 01", u"+4144-5550101"},
        // Italy dials its leading 0 from abroad.
        {u"+39 06 555 0101", u"+39065550101"},
        {u"+39 (0)6 555 0101", u"+39065550101"},
        {u"0039 06 555 0101", u"0039065550101"},
        // Without a country code the trunk prefix is dialled.
        {u"(0)30 1234567", u"0301234567"},
        // Spaces, joiners and direction marks between the groups and around the number.
        {u"+49\u200b30 1234567", u"+49301234567"},
        {u"+49\u200730 1234567", u"+49301234567"},
        {u"+49\u200930 1234567", u"+49301234567"},
        {u"+49\u00a030 1234567", u"+49301234567"},
        {u"+49\u202f30 1234567", u"+49301234567"},
        {u"+49\u206030\ufeff1234567", u"+49301234567"},
        {u"\u202a+49 30 1234567\u202c", u"+49301234567"},
        {u"\u202b+49 30 1234567\u202c", u"+49301234567"},
        {u"\u200e+49 30 1234567", u"+49301234567"},
        {u"\u200f+49 30 1234567", u"+49301234567"},
        // Every dash a hyphen; a prolonged sound mark between digits a dash.
        {u"03\uff0d1234\uff0d5678", u"03-1234-5678"},
        {u"03\u30fc1234\u30fc5678", u"03-1234-5678"},
        {u"03\u20101234\u20115678", u"03-1234-5678"},
        {u"03\u20121234\u20135678", u"03-1234-5678"},
        {u"03\u20141234\u20155678", u"03-1234-5678"},
        {u"03\u22121234\ufe585678", u"03-1234-5678"},
        {u"03\ufe631234\u30fc5678", u"03-1234-5678"},
        // Digits of every script and full-width forms.
        {u"\uff0b\uff14\uff19 \uff13\uff10 \uff11\uff12\uff13\uff14\uff15\uff16\uff17", u"+49301234567"},
        {u"\uff08\uff10\uff13\uff09\uff11\uff12\uff13\uff14\uff0d\uff15\uff16\uff17\uff18", u"031234-5678"},
        {u"+\u0669\u0666\u0666 \u0661\u0661 \u0665\u0665\u0665 \u0660\u0661\u0660\u0661", u"+966115550101"},
        {u"\u06f0\u06f2\u06f1 \u06f5\u06f5\u06f5\u06f0 \u06f0\u06f1\u06f0\u06f1", u"02155500101"},
        {u"\u0966\u0967\u0967 \u0968\u0969\u096a\u096b \u096c\u096d\u096e\u096f", u"01123456789"},
        // A label before the number, in any script.
        {u"Fax: +49 30 1234567", u"+49301234567"},
        {u"FAX\uff1a03-1234-5678", u"03-1234-5678"},
        {u"\u0641\u0627\u0643\u0633: \u0660\u0661\u0661 \u0665\u0665\u0665 \u0660\u0661\u0660\u0661", u"0115550101"},
        // Refused, never cut: an unknown character inside, letters, a label without a number.
        {u"+49 30 12\u00a734567", u""},
        {u"+49 30\u2605 1234567", u""},
        {u"Fax: 1-800-FLOWERS", u""},
        {u"Fax: none", u""},
        {u"\uff11\uff0d\uff18\uff10\uff10\uff0d\uff26\uff2c\uff2f\uff37\uff25\uff32\uff33", u""},
    };
    // The cases as Python text, each card and line named by its place.
    std::string program = "import csv, sys, vobject\ncases = [\n";
    for (const auto& c : cases) {
        program += "    '";
        for (char16_t ch : c.written) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
            program += escape;
        }
        program += "',\n";
    }
    program += "]\n"
               "with open(sys.argv[1] + '/numbers.csv', 'w', encoding='utf-8-sig', newline='') as f:\n"
               "    w = csv.writer(f)\n"
               "    w.writerow(['Name', 'Business Fax', 'Business Phone'])\n"
               "    for i, number in enumerate(cases):\n"
               "        w.writerow(['Case %d' % i, number, '+1 555 0199'])\n"
               "cards = ''\n"
               "for i, number in enumerate(cases):\n"
               "    c = vobject.vCard()\n"
               "    c.add('fn').value = 'Case %d' % i\n"
               "    t = c.add('tel'); t.value = number; t.type_param = ['WORK', 'FAX']\n"
               "    t = c.add('tel'); t.value = '+1 555 0199'; t.type_param = ['WORK', 'VOICE']\n"
               "    cards += c.serialize(validate=False)\n"
               "open(sys.argv[1] + '/numbers.vcf', 'w', encoding='utf-8', newline='').write(cards)\n";
    const auto folder = std::filesystem::path(machine_.root());
    RunPython3(program, folder.string());
    Expected expected = {{}, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].stored.empty())
            ++expected.skipped;
        else
            expected.entries.push_back({u"Case " + platform::ToUtf16(std::to_string(i)), std::u16string(cases[i].stored)});
    }
    auto read = [&](const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        SCOPED_TRACE("CSV");
        ExpectImport(EntriesFromCsv(TextOfImportFile(read("numbers.csv"))), expected);
    }
    {
        SCOPED_TRACE("vCard");
        ExpectImport(EntriesFromVCard(read("numbers.vcf")), expected);
    }
}

// The prefix for calls abroad is the machine's country's own ("011" in
// North America, "010" in Japan) or, before a number of another country, the
// "00" or "011" of the writer's; anything else is a number of the machine's
// country and dialled as written.
TEST_F(PhoneBookImportTest, InternationalPrefixesOfTheMachinesCountry) {
    const struct {
        LANGID windows; // a Windows of this language, in its country
        std::u16string_view written, stored;
    } cases[] = {
        {0x0409, u"011 49 (0)30 1234567", u"01149301234567"},
        {0x0409, u"0049 (0)30 1234567", u"0049301234567"},
        {0x0409, u"010 49 (0)30 1234567", u"010490301234567"}, // no prefix in North America
        {0x0409, u"+1 (555) 010-1000", u"+1555010-1000"},
        {0x0407, u"0049 (0)30 1234567", u"0049301234567"},
        {0x0407, u"00 39 06 555 0101", u"0039065550101"},
        {0x0407, u"011 44 (0)20 7946 0511", u"011442079460511"},
        {0x0407, u"030 1234567", u"0301234567"},
        {0x0411, u"010 49 (0)30 1234567", u"01049301234567"},
        {0x0411, u"011-123-4567", u"011-123-4567"}, // Sapporo
        {0x0411, u"03-1234-5678", u"03-1234-5678"},
        {0x0410, u"0039 06 555 0101", u"0039065550101"},
        {0x0410, u"06 555 0101", u"065550101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.written) + " on a Windows of language " + std::to_string(c.windows));
        auto settings = platform::GetMachineSettings();
        ASSERT_TRUE(platform::UseWindowsOfLanguage(settings, c.windows));
        ASSERT_TRUE(platform::SetMachineSettings(settings));
        ExpectImport(EntriesFromCsv(u"Name,Fax\r\nAnn," + std::u16string(c.written) + u"\r\n"),
                     {{{u"Ann", std::u16string(c.stored)}}, 0});
    }
}

// A preferred fax that cannot be dialled leaves the card its other faxes,
// the best ranked that can, in every version phones and programs write.
TEST_F(PhoneBookImportTest, PreferredFaxThatCannotBeDialled) {
    const struct {
        const char* what;
        std::string_view bytes;
        Expected expected;
    } cases[] = {
        {"2.1", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Flora\r\nTEL;FAX;PREF:1-800-FLOWERS\r\nTEL;FAX:555 0100\r\n"
                "TEL;HOME;FAX:555 0200\r\nEND:VCARD\r\n",
         {{{u"Flora", u"5550100"}}, 0}},
        {"3.0", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Flora\r\nTEL;TYPE=fax,pref:1-800-FLOWERS\r\nTEL;TYPE=fax:555 0100\r\n"
                "END:VCARD\r\n",
         {{{u"Flora", u"5550100"}}, 0}},
        {"4.0", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Flora\r\nTEL;TYPE=fax;PREF=1:1-800-FLOWERS\r\n"
                "TEL;TYPE=fax:555 0100\r\nTEL;TYPE=\"work,fax\";PREF=2:tel:+1-555-0300\r\nEND:VCARD\r\n",
         {{{u"Flora", u"+1-555-0300"}}, 0}},
        {"4.0, no fax that can be dialled", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Flora\r\nTEL;TYPE=fax;PREF=1:1-800-FLOWERS\r\n"
                "TEL;TYPE=fax:Fax: none\r\nTEL;TYPE=cell:555 0400\r\nEND:VCARD\r\n",
         {{}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectImport(EntriesFromVCard(c.bytes), c.expected);
    }
}

TEST(PersonNames, JoinedAndSplitInTheOrderOfTheirScript) {
    EXPECT_EQ(JoinedName(u"伟", u"", u"张"), u"张伟");
    EXPECT_EQ(JoinedName(u"太郎", u"", u"山田"), u"山田太郎");
    EXPECT_EQ(JoinedName(u"Anna", u" Maria", u"Keller "), u"Anna Maria Keller");
    EXPECT_EQ(JoinedName(u"", u"", u"Keller"), u"Keller");
    const struct {
        std::u16string_view name;
        NameParts parts;
    } cases[] = {
        {u"John Smith", {u"Smith", u"John"}},      {u"Jan van der Berg", {u"Berg", u"Jan van der"}},
        {u"Smith, John", {u"Smith", u"John"}},     {u"山田 太郎", {u"山田", u"太郎"}},
        {u"张伟", {u"", u"张伟"}},                 {u"Bob", {u"", u"Bob"}},
        {u"محمد علي", {u"علي", u"محمد"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitName(c.name), c.parts) << platform::ToUtf8(c.name);
}

// A CSV's family and given name columns and a card's N, in Chinese.
TEST_F(PhoneBookImportTest, FamilyFirstNamesInBothFormats) {
    UseCodePage(936);
    ExpectImport(EntriesFromCsv(u"姓,名,传真\r\n张,伟,1\r\n"), {{{u"张伟", u"1"}}, 0});
    ExpectImport(EntriesFromVCard("BEGIN:VCARD\nVERSION:3.0\nN:\xe5\xbc\xa0;\xe4\xbc\x9f;;;\nTEL;TYPE=fax:9\nEND:VCARD\n"),
                 {{{u"张伟", u"9"}}, 0});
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

// After UTF-8's byte-order mark the file is UTF-8, whatever else it holds:
// a line or card with a byte that is not (one added in a Windows-1252
// editor) is refused and counted, every other name read whole, on single-
// and double-byte machines alike.
TEST_F(PhoneBookImportTest, AfterTheMarkTheTextIsUtf8) {
    Tag_PhoneInfo mueller;
    StorePhoneText(mueller.name, u"Jürgen Müller");
    StorePhoneText(mueller.fax, u"+49301234");
    const std::string csv = CsvOfEntries({mueller}, u"Name,Fax Number\r\n") + "Bad\xff,5550101\r\n";
    const std::string vcard = "\xEF\xBB\xBF" + VCardOfEntries({mueller}) +
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bad\xff\r\nTEL;WORK;FAX:5550101\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ren\xc3\xa9\r\nTEL;WORK;FAX:5550102\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Al\r\nNOTE:Caf\xe9\r\nTEL;WORK;FAX:5550103\r\nEND:VCARD\r\n";
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF")); // the book's own export writes the mark
    for (UINT codePage : {1252u, 936u}) {
        SCOPED_TRACE(codePage);
        UseCodePage(codePage);
        ExpectImport(EntriesFromCsv(TextOfImportFile(csv)), {{{u"Jürgen Müller", u"+49301234"}}, 1});
        ExpectImport(EntriesFromVCard(vcard), {{{u"Jürgen Müller", u"+49301234"}, {u"René", u"5550102"}}, 2});
    }
    // A byte that is not UTF-8 in a column the import does not take still refuses its line.
    ExpectImport(EntriesFromCsv(TextOfImportFile("\xEF\xBB\xBFName,Fax,Company\r\nAl,1,Caf\xe9\r\nBo,2,x\r\n")),
                 {{{u"Bo", u"2"}}, 1});
}

// Without a mark, bytes valid in UTF-8 and in a double-byte ANSI code page
// are read as the text they most likely are: the ANSI reading when its
// letters are of the machine's scripts and the UTF-8 reading's are Greek,
// Cyrillic, IPA or accented Latin letters standing alone (what a misread
// pair gives); UTF-8 when its accented letters stand in Latin words, which
// the ANSI reading breaks with a Han or Kana character. A single-byte
// machine reads valid UTF-8 as UTF-8, as it always has.
TEST_F(PhoneBookImportTest, UnmarkedTextOnDoubleByteMachines) {
    const struct {
        UINT codePage;
        std::u16string_view names[2]; // as the machine's programs write them, valid UTF-8 too
        std::u16string_view misread;  // their bytes read as UTF-8
    } cases[] = {
        {936, {u"魏巍", u"韦唯"}, u"κΡ"},
        {950, {u"价优", u"伎伅"}, u"ɲɬ"},
        {949, {u"채철", u"천첨"}, u"äö"},
        {932, {u"ﾐｶ", u"ﾕｷ"}, u"ж"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        UseCodePage(c.codePage);
        const std::string first = AnsiFile(c.names[0]);
        ASSERT_EQ(platform::ToUtf16(first), c.misread); // the bytes are valid UTF-8
        const std::string csv = "Name,Fax\r\n" + first + ",+1 555 0101\r\n" + AnsiFile(c.names[1]) + ",+1 555 0102\r\n";
        const Expected both = {{{std::u16string(c.names[0]), u"+15550101"}, {std::u16string(c.names[1]), u"+15550102"}}, 0};
        ExpectImport(EntriesFromCsv(TextOfImportFile(csv)), both);
        const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + first + "\r\nTEL;WORK;FAX:+1 555 0101\r\nEND:VCARD\r\n";
        ExpectImport(EntriesFromVCard(card), {{{std::u16string(c.names[0]), u"+15550101"}}, 0});
        std::string quoted; // the same name as quoted-printable without a charset
        for (unsigned char byte : first)
            quoted += "=" + std::string(1, "0123456789ABCDEF"[byte >> 4]) + "0123456789ABCDEF"[byte & 15];
        ExpectImport(EntriesFromVCard("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:" + quoted +
                                      "\r\nTEL;WORK;FAX:+1 555 0101\r\nEND:VCARD\r\n"),
                     {{{std::u16string(c.names[0]), u"+15550101"}}, 0});

        // UTF-8 files stay UTF-8: Latin words with accents, and the scripts of every machine.
        for (std::u16string_view text : {u"Name,Fax\r\nJürgen Müller,1\r\nZoë Ødegård,2\r\nJosé,3\r\n",
                                         u"Name,Fax\r\n王小明,1\r\n魏巍,2\r\n", u"Name,Fax\r\n山田太郎,1\r\nﾐｶ,2\r\n",
                                         u"Name,Fax\r\n김민수,1\r\n"}) {
            SCOPED_TRACE(platform::ToUtf8(text));
            EXPECT_EQ(TextOfImportFile(platform::ToUtf8(text)), text);
        }
        UseCodePage(1252);
        EXPECT_EQ(TextOfImportFile(first), c.misread);
    }
}

// A value that is not valid in the charset it declares is refused with its
// card, never read as the bytes it holds: an escape ISO-2022-JP does not
// have, a byte outside a double-byte pair's range, a shift-out before
// ISO-2022-KR's designator, UTF-8 that is not. A value in a charset nobody
// knows refuses only a card that needs it.
TEST_F(PhoneBookImportTest, ValuesNotValidInTheirCharsetAreRefused) {
    const struct {
        const char* what;
        std::string_view property; // from its name to the value's end
        UINT codePage;
        Expected expected;
    } cases[] = {
        {"JIS X 0208 as the page writes it", "FN;CHARSET=ISO-2022-JP:\x1b$B9b66\x1b(B", 932, {{{u"高橋", u"5550101"}}, 0}},
        {"an escape ISO-2022-JP does not have", "FN;CHARSET=ISO-2022-JP:\x1b$ZAnn", 932, {{}, 1}},
        {"an escape cut short", "FN;CHARSET=ISO-2022-JP:Ann\x1b(", 932, {{}, 1}},
        {"DEL in a double-byte stretch", "FN;CHARSET=ISO-2022-JP:\x1b$B9b66\x1b(B\x1b$B\x7f\x7f", 932, {{}, 1}},
        {"half a pair", "FN;CHARSET=ISO-2022-JP:\x1b$B9b6\x1b(B", 932, {{}, 1}},
        {"an eight-bit byte", "FN;CHARSET=ISO-2022-JP:Ann\xe9", 932, {{}, 1}},
        {"KS C 5601 after its designator", "FN;CHARSET=ISO-2022-KR:\x1b$)C\x0e\x31\x68\x0f", 949,
         {{{u"김", u"5550101"}}, 0}},
        {"shift-out without the designator", "FN;CHARSET=ISO-2022-KR:\x0e\x31\x68\x0f", 949, {{}, 1}},
        {"quoted-printable UTF-8 that is not", "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ren=E9", 1252, {{}, 1}},
        {"a damaged note beside a sound name", "FN:Ann\r\nNOTE;CHARSET=UTF-8:Caf\xe9", 1252, {{}, 1}},
        {"a note in a charset nobody knows", "FN:Ann\r\nNOTE;CHARSET=X-MAC-ROMAN:Caf\x8e", 1252,
         {{{u"Ann", u"5550101"}}, 0}},
        {"a name in a charset nobody knows beside N", "N:Lee;Ann\r\nFN;CHARSET=X-MAC-ROMAN:Ann Lee", 1252, {{}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseCodePage(c.codePage);
        ExpectImport(EntriesFromVCard("BEGIN:VCARD\r\nVERSION:2.1\r\n" + std::string(c.property) +
                                      "\r\nTEL;WORK;FAX:5550101\r\nEND:VCARD\r\n"),
                     c.expected);
    }
}

// A damaged quoted-printable head without its colon runs on over every
// soft-broken line after it; the card is refused, the next one read.
TEST_F(PhoneBookImportTest, AQuotedPrintableHeadWithoutItsColon) {
    std::string file = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE=\r\n";
    for (int i = 0; i < 1000; ++i)
        file += "J=C3=BCrgen=\r\n";
    file += "x\r\nTEL;WORK;FAX:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Ann\r\nTEL;WORK;FAX:2\r\nEND:VCARD\r\n";
    ExpectImport(EntriesFromVCard(file), {{{u"Ann", u"2"}}, 1});
}

// Names keep every character the code page stores; a name it cannot store
// is refused and counted, never kept mangled.
TEST_F(PhoneBookImportTest, NamesKeepWhatTheCodePageHolds) {
    std::string file = ImportFixture("address_book_unicode.csv");
    ExpectImport(EntriesFromCsv(TextOfImportFile(file)), {{{u"Dana", u"+97235550101"}}, 2});
    UseCodePage(936);
    ExpectImport(EntriesFromCsv(TextOfImportFile(file)),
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
               "         card('Two Faxes', None, [(['HOME', 'FAX'], '1'), (['WORK', 'FAX'], '2')]),\n"
               "         card('Preferred Home', None, [(['WORK', 'FAX'], '3'), (['HOME', 'FAX', 'PREF'], '4')])]\n"
               "open(sys.argv[1], 'w', encoding='utf-8', newline='').write(''.join(cards))\n",
               file.string());
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_NE(bytes.find("FN:José Müller\\, Jr."), std::string::npos) << bytes; // the writer escapes as expected
    Expected expected = {{{u"José Müller, Jr.", u"+498999"}, {u"Home Only", u"0301"}, {u"Anna Keller", u"5"},
                          {u"Two Faxes", u"2"}, {u"Preferred Home", u"4"}},
                         1};
    ExpectImport(EntriesFromVCard(bytes), expected);
    std::string lfOnly;
    for (char c : bytes)
        if (c != '\r')
            lfOnly += c;
    ExpectImport(EntriesFromVCard(lfOnly), expected);
}

// Cards as phones and desktop programs write them in 2.1 and 4.0.
TEST_F(PhoneBookImportTest, VCardsAsPhonesAndProgramsWriteThem) {
    const struct {
        const char* what;
        std::string_view bytes;
        Expected expected;
    } cases[] = {
        {"2.1 quoted-printable UTF-8 name with a soft line break",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=\r\n=BCrgen;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\nTEL;CELL:0171\r\n"
         "TEL;FAX;WORK:+49 30 1\r\nEND:VCARD\r\n",
         {{{u"Jürgen Müller", u"+49301"}}, 0}},
        {"2.1 bare QUOTED-PRINTABLE in a Latin-1 charset, lower-case names",
         "begin:vcard\nversion:2.1\nfn;charset=iso-8859-1;quoted-printable:Ren=E9\ntel;home;fax:22\nend:vcard\n",
         {{{u"René", u"22"}}, 0}},
        {"3.0 folded lines, grouped properties, TYPE=FAX",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Folded\r\n  Name\r\nitem1.TEL;TYPE=FAX:12\r\n 34\r\nEND:VCARD\r\n",
         {{{u"Folded Name", u"1234"}}, 0}},
        {"3.0 folded inside a UTF-8 character",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xc3\r\n \xa9 M\xc3\xbcller\r\nTEL;TYPE=FAX:1\r\nEND:VCARD\r\n",
         {{{u"José Müller", u"1"}}, 0}},
        {"4.0 quoted type list and a tel: address with its extension",
         "BEGIN:VCARD\rVERSION:4.0\rFN:Ann\rTEL;VALUE=uri;TYPE=\"work,fax\":tel:+1-555-0100;ext=5\rEND:VCARD\r",
         {{{u"Ann", u"+1-555-0100"}}, 0}},
        {"4.0 two faxes: the lowest PREF wins, over the work fax",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Anna Keller\r\nTEL;VALUE=uri;TYPE=\"work,fax\":tel:+49-30-1111\r\n"
         "TEL;VALUE=uri;PREF=2;TYPE=\"home,fax\":tel:+49-30-2222\r\n"
         "TEL;VALUE=uri;TYPE=\"home,fax\";PREF=1:tel:+49-30-3333\r\n"
         "TEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+49-170-4444\r\nEND:VCARD\r\n",
         {{{u"Anna Keller", u"+49-30-3333"}}, 0}},
        {"2.1 bare PREF: the preferred home fax before the work fax",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bo\r\nTEL;WORK;FAX:1\r\nTEL;HOME;FAX;PREF:2\r\nEND:VCARD\r\n",
         {{{u"Bo", u"2"}}, 0}},
        {"N only, escaped semicolon kept in a part",
         "BEGIN:VCARD\nVERSION:3.0\nN:Lee\\;Ng;Ann;;;\nTEL;TYPE=fax:9\nEND:VCARD\n", {{{u"Ann Lee;Ng", u"9"}}, 0}},
        {"a fax field with two numbers and an extension",
         "BEGIN:VCARD\nVERSION:2.1\nFN:Bo\nTEL;WORK;FAX:+1 555 0700 ext. 12 / +1 555 0701\nEND:VCARD\n",
         {{{u"Bo", u"+15550700"}}, 0}},
        {"a mobile alone and a card without a name are skipped",
         "BEGIN:VCARD\nFN:Bob\nTEL;CELL:1\nEND:VCARD\nBEGIN:VCARD\nTEL;FAX:2\nEND:VCARD\n", {{}, 2}},
        {"a last card cut off before its end is counted",
         "BEGIN:VCARD\r\nFN:A\r\nTEL;WORK;FAX:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nTEL;WORK;FAX:2\r\n",
         {{{u"A", u"1"}}, 1}},
        {"a charset nobody knows refuses the card",
         "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=X-UNKNOWN;ENCODING=QUOTED-PRINTABLE:=C8=E2\nTEL;FAX:1\nEND:VCARD\n",
         {{}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectImport(EntriesFromVCard(c.bytes), c.expected);
    }
}

// vCard 2.1 names in the charset the phone declares, as quoted-printable or
// as raw bytes: decoded in that charset, then kept on a machine whose code
// page holds them and refused and counted on one whose code page does not.
TEST_F(PhoneBookImportTest, VCardNamesInTheirDeclaredCharset) {
    const struct {
        const char* charset;
        std::string_view value; // FN's value as the phone wrote it
        bool quotedPrintable;
        std::u16string_view name;
        UINT holdingCodePage;
    } cases[] = {
        {"WINDOWS-1256", "=E3=CD=E3=CF =DA=E1=ED", true, u"محمد علي", 1256},
        {"ISO-8859-8", "=F9=F8=E4 =EB=E4=EF", true, u"שרה כהן", 1255},
        {"WINDOWS-1251", "=C8=E2=E0=ED =CF=E5=F2=F0=EE=E2", true, u"Иван Петров", 1251},
        {"ISO-8859-7", "=CD=DF=EA=EF=F2 =D0=E1=F0=F0=DC=F2", true, u"Νίκος Παππάς", 1253},
        {"KOI8-R", "=EF=CC=D8=C7=C1 =F3=CD=C9=D2=CE=CF=D7=C1", true, u"Ольга Смирнова", 1251},
        {"SHIFT_JIS", "=8ER=93c=91=BE=98Y", true, u"山田太郎", 932},
        {"SHIFT_JIS", "\x8e\x52\x93\x63\x91\xbe\x98\x59", false, u"山田太郎", 932},
        {"BIG5", "=B3=AF=A4j=A4=E5", true, u"陳大文", 950},
        {"GB2312", "\xcd\xf5\xd0\xa1\xc3\xf7", false, u"王小明", 936},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + platform::ToUtf8(c.name));
        const std::string card = std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=") + c.charset +
                                 (c.quotedPrintable ? ";ENCODING=QUOTED-PRINTABLE:" : ":") + std::string(c.value) +
                                 "\r\nTEL;WORK;FAX:+1 555 0100\r\nEND:VCARD\r\n";
        UseCodePage(c.holdingCodePage);
        ExpectImport(EntriesFromVCard(card), {{{std::u16string(c.name), u"+15550100"}}, 0});
        UseCodePage(1252);
        ExpectImport(EntriesFromVCard(card), {{}, 1});
    }
}

// vCard 2.1 names in the 7-bit charsets that mail programs and older phones
// declare, the bytes made by Python's codecs: each value goes through its
// charset's converter, never taken for the ASCII its bytes look like. A
// machine whose code page holds the name keeps it from FN and from N; one
// that cannot hold it refuses both cards.
TEST_F(PhoneBookImportTest, VCardNamesInSevenBitCharsets) {
    const struct {
        const char* charset; // as the card declares it
        const char* codec;   // Python's
        std::u16string_view family, given, name;
        UINT holdingCodePage, refusingCodePage;
    } cases[] = {
        {"ISO-2022-JP", "iso2022_jp", u"高橋", u"健", u"高橋健", 932, 1252},
        {"ISO-2022-KR", "iso2022_kr", u"김", u"민수", u"김민수", 949, 1252},
        {"UTF-7", "utf_7", u"Ødegård", u"Zoë", u"Zoë Ødegård", 1252, 1251},
        {"HZ-GB-2312", "hz", u"王", u"小明", u"王小明", 936, 1252},
    };
    const auto folder = std::filesystem::path(machine_.root());
    std::string program = "import sys\ncases = []\n";
    for (const auto& c : cases)
        program += std::string("cases.append(('") + c.charset + "', '" + c.codec + "', '" + platform::ToUtf8(c.name) +
                   "', '" + platform::ToUtf8(c.family) + "', '" + platform::ToUtf8(c.given) + "'))\n";
    program += "for charset, codec, fn, family, given in cases:\n"
               "    head = b'BEGIN:VCARD\\r\\nVERSION:2.1\\r\\n'\n"
               "    tail = b'\\r\\nTEL;WORK;FAX:+81 3 5555 0101\\r\\nEND:VCARD\\r\\n'\n"
               "    declared = b';CHARSET=' + charset.encode() + b':'\n"
               "    cards = head + b'FN' + declared + fn.encode(codec) + tail\n"
               "    cards += head + b'N' + declared + (family + ';' + given + ';;;').encode(codec) + tail\n"
               "    open(sys.argv[1] + '/' + charset + '.vcf', 'wb').write(cards)\n";
    RunPython3(program, folder.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        std::ifstream in(folder / (std::string(c.charset) + ".vcf"), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (c.holdingCodePage == 932) // the writer wrote what the escapes stand for
            ASSERT_NE(bytes.find("FN;CHARSET=ISO-2022-JP:\x1b$B9b667r\x1b(B\r\n"), std::string::npos) << bytes;
        UseCodePage(c.holdingCodePage);
        const ImportedEntry entry = {std::u16string(c.name), u"+81355550101"};
        ExpectImport(EntriesFromVCard(bytes), {{entry, entry}, 0});
        UseCodePage(c.refusingCodePage);
        ExpectImport(EntriesFromVCard(bytes), {{}, 2});
    }
}

} // namespace
