#include "phone_book/csv_columns.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/text.h"

namespace {

struct ColumnName {
    std::u16string_view name;
    CsvColumn role;
};

using enum CsvColumn;

// Within a role, in the order the columns are preferred. Where one word
// names different columns in different programs, it takes the role that
// gives the right name both ways: the Italian "Nome" is a first name in a
// mail program's export and the whole name in ours; alone it is the name.
constexpr ColumnName kColumnNames[] = {
    // Whole names, our own export's name column among them.
    {u"Name", FullName}, {u"Full Name", FullName}, {u"Display Name", FullName},
    {u"Anzeigename", FullName}, {u"Nom complet", FullName}, {u"Nom à afficher", FullName},
    {u"Nome visualizzato", FullName}, {u"Nombre para mostrar", FullName}, {u"Nombre completo", FullName},
    {u"Полное имя", FullName}, {u"Отображаемое имя", FullName}, {u"Namn", FullName},
    {u"Visningsnamn", FullName}, {u"Navn", FullName}, {u"Visningsnavn", FullName}, {u"Görünen Ad", FullName},
    {u"Tam Ad", FullName}, {u"שם", FullName}, {u"שם לתצוגה", FullName}, {u"الاسم", FullName},
    {u"اسم العرض", FullName}, {u"姓名", FullName}, {u"显示名称", FullName}, {u"顯示名稱", FullName},
    {u"名前", FullName}, {u"氏名", FullName}, {u"表示名", FullName}, {u"Naam", FullName},
    {u"Weergavenaam", FullName}, {u"Volledige naam", FullName},
    // First names.
    {u"First Name", FirstName}, {u"Given Name", FirstName}, {u"Vorname", FirstName}, {u"Prénom", FirstName},
    {u"Nome", FirstName}, {u"Nombre", FirstName}, {u"Имя", FirstName}, {u"Förnamn", FirstName},
    {u"Fornavn", FirstName}, {u"Ad", FirstName}, {u"Adı", FirstName}, {u"שם פרטי", FirstName},
    {u"الاسم الأول", FirstName}, {u"名", FirstName}, {u"名字", FirstName}, {u"Voornaam", FirstName},
    // Middle names.
    {u"Middle Name", MiddleName}, {u"Additional Name", MiddleName}, {u"Weitere Vornamen", MiddleName},
    {u"Deuxième prénom", MiddleName}, {u"Secondo nome", MiddleName}, {u"Segundo nombre", MiddleName},
    {u"Отчество", MiddleName}, {u"Mellannamn", MiddleName}, {u"Mellomnavn", MiddleName},
    {u"İkinci Ad", MiddleName}, {u"שם אמצעי", MiddleName}, {u"الاسم الأوسط", MiddleName},
    {u"中间名", MiddleName}, {u"中間名", MiddleName}, {u"ミドル ネーム", MiddleName},
    {u"Middelste naam", MiddleName}, {u"Tweede voornaam", MiddleName},
    // Family names.
    {u"Last Name", LastName}, {u"Surname", LastName}, {u"Family Name", LastName}, {u"Nachname", LastName},
    {u"Nom", LastName}, {u"Nom de famille", LastName}, {u"Cognome", LastName}, {u"Apellidos", LastName},
    {u"Apellido", LastName}, {u"Фамилия", LastName}, {u"Efternamn", LastName}, {u"Etternavn", LastName},
    {u"Soyadı", LastName}, {u"Soyad", LastName}, {u"שם משפחה", LastName}, {u"اسم العائلة", LastName},
    {u"姓", LastName}, {u"姓氏", LastName}, {u"Achternaam", LastName},
    // Business faxes.
    {u"Business Fax", Fax}, {u"Work Fax", Fax}, {u"Fax geschäftlich", Fax}, {u"Télécopie bureau", Fax},
    {u"Télécopie (bureau)", Fax}, {u"Fax ufficio", Fax}, {u"Fax del trabajo", Fax}, {u"Fax trabajo", Fax},
    {u"Рабочий факс", Fax}, {u"Факс (раб.)", Fax}, {u"Arbetsfax", Fax}, {u"Fax arbete", Fax},
    {u"Faks arbeid", Fax}, {u"Arbeidsfaks", Fax}, {u"İş Faksı", Fax}, {u"İş Faks", Fax}, {u"פקס בעבודה", Fax},
    {u"פקס עבודה", Fax}, {u"فاكس العمل", Fax}, {u"商务传真", Fax}, {u"公司传真", Fax}, {u"工作传真", Fax},
    {u"商務傳真", Fax}, {u"公司傳真", Fax}, {u"会社 FAX", Fax}, {u"勤務先 FAX", Fax}, {u"Fax op werk", Fax},
    {u"Fax werk", Fax},
    // Faxes of no kind, our own export's number column among them.
    {u"Fax", Fax}, {u"Fax Number", Fax}, {u"Faxnummer", Fax}, {u"Fax-Nummer", Fax}, {u"Télécopie", Fax},
    {u"N° de télécopie", Fax}, {u"Numéro de télécopie", Fax}, {u"Numero di fax", Fax}, {u"Número de fax", Fax},
    {u"Факс", Fax}, {u"Номер факса", Fax}, {u"Faks", Fax}, {u"Faksnummer", Fax}, {u"Faks Numarası", Fax},
    {u"פקס", Fax}, {u"מספר פקס", Fax}, {u"فاكس", Fax}, {u"رقم الفاكس", Fax}, {u"传真", Fax},
    {u"传真号码", Fax}, {u"傳真", Fax}, {u"傳真號碼", Fax}, {u"ファックス", Fax}, {u"ファクス", Fax},
    {u"FAX 番号", Fax},
    // Home faxes.
    {u"Home Fax", Fax}, {u"Fax privat", Fax}, {u"Télécopie domicile", Fax}, {u"Télécopie (domicile)", Fax},
    {u"Fax abitazione", Fax}, {u"Fax particular", Fax}, {u"Домашний факс", Fax}, {u"Hemfax", Fax},
    {u"Fax hem", Fax}, {u"Faks hjemme", Fax}, {u"Ev Faksı", Fax}, {u"פקס בבית", Fax}, {u"فاكس المنزل", Fax},
    {u"住宅传真", Fax}, {u"家庭传真", Fax}, {u"住家傳真", Fax}, {u"自宅 FAX", Fax}, {u"Fax thuis", Fax},
    // Other faxes.
    {u"Other Fax", Fax}, {u"Weiteres Fax", Fax}, {u"Télécopie autre", Fax}, {u"Altro fax", Fax},
    {u"Otro fax", Fax}, {u"Другой факс", Fax}, {u"Annan fax", Fax}, {u"Fax annat", Fax}, {u"Annen faks", Fax},
    {u"Diğer Faks", Fax}, {u"פקס אחר", Fax}, {u"فاكس آخر", Fax}, {u"其他传真", Fax}, {u"其他傳真", Fax},
    {u"その他の FAX", Fax}, {u"Andere fax", Fax},
    // Business phones.
    {u"Business Phone", Phone}, {u"Work Phone", Phone}, {u"Company Main Phone", Phone},
    {u"Telefon geschäftlich", Phone}, {u"Tel. dienstlich", Phone}, {u"Téléphone bureau", Phone},
    {u"Tél. professionnel", Phone}, {u"Telefono ufficio", Phone}, {u"Teléfono del trabajo", Phone},
    {u"Teléfono trabajo", Phone}, {u"Рабочий телефон", Phone}, {u"Arbetstelefon", Phone},
    {u"Telefon arbete", Phone}, {u"Telefon arbeid", Phone}, {u"İş Telefonu", Phone}, {u"טלפון בעבודה", Phone},
    {u"טלפון עבודה", Phone}, {u"هاتف العمل", Phone}, {u"商务电话", Phone}, {u"公司电话", Phone},
    {u"工作电话", Phone}, {u"商務電話", Phone}, {u"公司電話", Phone}, {u"会社電話", Phone}, {u"勤務先電話", Phone},
    {u"Telefoon op werk", Phone}, {u"Telefoon werk", Phone},
    // Main and unqualified phones.
    {u"Primary Phone", Phone}, {u"Phone", Phone}, {u"Phone Number", Phone}, {u"Telephone", Phone},
    {u"Haupttelefon", Phone}, {u"Telefon", Phone}, {u"Téléphone principal", Phone}, {u"Téléphone", Phone},
    {u"Telefono principale", Phone}, {u"Telefono", Phone}, {u"Teléfono principal", Phone}, {u"Teléfono", Phone},
    {u"Основной телефон", Phone}, {u"Телефон", Phone}, {u"Primär telefon", Phone}, {u"Telefonnummer", Phone},
    {u"Hovedtelefon", Phone}, {u"Birincil Telefon", Phone}, {u"Telefon Numarası", Phone},
    {u"טלפון ראשי", Phone}, {u"טלפון", Phone}, {u"الهاتف الأساسي", Phone}, {u"هاتف", Phone},
    {u"主要电话", Phone}, {u"电话", Phone}, {u"代表電話", Phone}, {u"電話", Phone}, {u"電話番号", Phone},
    {u"Hoofdtelefoon", Phone}, {u"Telefoon", Phone}, {u"Telefoonnummer", Phone},
    // Home phones.
    {u"Home Phone", Phone}, {u"Telefon privat", Phone}, {u"Tel. privat", Phone}, {u"Téléphone domicile", Phone},
    {u"Tél. personnel", Phone}, {u"Telefono abitazione", Phone}, {u"Abitazione", Phone},
    {u"Teléfono particular", Phone}, {u"Particular", Phone}, {u"Домашний телефон", Phone},
    {u"Hemtelefon", Phone}, {u"Telefon hem", Phone}, {u"Telefon hjemme", Phone}, {u"Ev Telefonu", Phone},
    {u"טלפון בבית", Phone}, {u"هاتف المنزل", Phone}, {u"住宅电话", Phone}, {u"家庭电话", Phone},
    {u"住家電話", Phone}, {u"自宅電話", Phone}, {u"Telefoon thuis", Phone},
    // Mobile phones.
    {u"Mobile Phone", Phone}, {u"Mobile Number", Phone}, {u"Mobile", Phone}, {u"Mobiltelefon", Phone},
    {u"Mobil-Tel.-Nr.", Phone}, {u"Tél. mobile", Phone}, {u"Portable", Phone}, {u"Cellulare", Phone},
    {u"Teléfono móvil", Phone}, {u"Móvil", Phone}, {u"Мобильный телефон", Phone},
    {u"Телефон переносной", Phone}, {u"Mobil", Phone}, {u"Cep Telefonu", Phone}, {u"טלפון נייד", Phone},
    {u"الهاتف المحمول", Phone}, {u"移动电话", Phone}, {u"手机", Phone}, {u"行動電話", Phone},
    {u"携帯電話", Phone}, {u"Mobiele telefoon", Phone}, {u"Mobiel", Phone},
    // Other phones.
    {u"Other Phone", Phone}, {u"Weiteres Telefon", Phone}, {u"Autre téléphone", Phone},
    {u"Altro telefono", Phone}, {u"Otro teléfono", Phone}, {u"Другой телефон", Phone},
    {u"Annan telefon", Phone}, {u"Annen telefon", Phone}, {u"Diğer Telefon", Phone}, {u"טלפון אחר", Phone},
    {u"هاتف آخر", Phone}, {u"其他电话", Phone}, {u"其他電話", Phone}, {u"その他の電話", Phone},
    {u"Andere telefoon", Phone},
    // Columns that hold no number but mark the line as a header.
    {u"E-mail Address", Other}, {u"E-mail", Other}, {u"Email", Other}, {u"Primary Email", Other},
    {u"E-Mail-Adresse", Other}, {u"Adresse de messagerie", Other}, {u"Adresse e-mail", Other},
    {u"Indirizzo posta elettronica", Other}, {u"Indirizzo e-mail", Other},
    {u"Dirección de correo electrónico", Other}, {u"Correo electrónico", Other}, {u"Адрес эл. почты", Other},
    {u"Электронная почта", Other}, {u"E-postadress", Other}, {u"E-postadresse", Other},
    {u"E-posta Adresi", Other}, {u"E-posta", Other}, {u"כתובת דואר אלקטרוני", Other},
    {u"דואר אלקטרוני", Other}, {u"عنوان البريد الإلكتروني", Other}, {u"البريد الإلكتروني", Other},
    {u"电子邮件地址", Other}, {u"电子邮件", Other}, {u"電子郵件地址", Other}, {u"電子郵件", Other},
    {u"電子メール アドレス", Other}, {u"メールアドレス", Other}, {u"E-mailadres", Other},
    {u"Company", Other}, {u"Firma", Other}, {u"Société", Other}, {u"Società", Other}, {u"Organización", Other},
    {u"Организация", Other}, {u"Företag", Other}, {u"Şirket", Other}, {u"חברה", Other}, {u"الشركة", Other},
    {u"公司", Other}, {u"会社名", Other}, {u"Bedrijf", Other},
};

// A column named with one of these holds a fax, whatever else its name says.
constexpr std::u16string_view kFaxWords[] = {u"fax",   u"faks",  u"факс", u"télécopie", u"telecopie", u"פקס",
                                             u"فاكس", u"传真", u"傳真", u"ファックス", u"ファクス"};

} // namespace

std::u16string CsvColumnKey(std::u16string_view header) {
    constexpr std::u16string_view ignored = u" \t\u00a0\u3000-_.,:;/()[]'\"（）・";
    std::u16string key;
    for (char16_t c : platform::LowerCase(header))
        if (ignored.find(c) == std::u16string_view::npos)
            key += c;
    return key;
}

std::optional<KnownCsvColumn> KnownCsvColumnOf(std::u16string_view header) {
    // The table's names as the comparison sees them, made once.
    static const std::vector<std::u16string> kKeys = [] {
        std::vector<std::u16string> keys;
        for (const ColumnName& c : kColumnNames)
            keys.push_back(CsvColumnKey(c.name));
        return keys;
    }();
    const std::u16string key = CsvColumnKey(header);
    if (key.empty())
        return std::nullopt;
    auto it = std::find(kKeys.begin(), kKeys.end(), key);
    if (it != kKeys.end()) {
        const auto rank = static_cast<std::size_t>(it - kKeys.begin());
        return KnownCsvColumn{kColumnNames[rank].role, rank};
    }
    for (std::u16string_view word : kFaxWords)
        if (key.find(word) != std::u16string::npos)
            return KnownCsvColumn{Fax, std::size(kColumnNames)};
    return std::nullopt;
}
