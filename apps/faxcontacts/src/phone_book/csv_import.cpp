#include "phone_book/csv_import.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace {

using Record = std::vector<std::u16string>;

enum class Column { FullName, FirstName, MiddleName, LastName, Fax, Phone };

struct KnownColumn {
    std::u16string_view name; // lower case, without blanks and punctuation
    Column role;
};

// Column names as mail programs write them, in several languages; within a
// role the earlier name wins, so a business fax goes before a home fax.
constexpr KnownColumn kKnownColumns[] = {
    {u"name", Column::FullName},          {u"fullname", Column::FullName},
    {u"displayname", Column::FullName},   {u"姓名", Column::FullName},
    {u"名前", Column::FullName},          {u"氏名", Column::FullName},
    {u"anzeigename", Column::FullName},   {u"nomcomplet", Column::FullName},
    {u"firstname", Column::FirstName},    {u"givenname", Column::FirstName},
    {u"vorname", Column::FirstName},      {u"prénom", Column::FirstName},
    {u"prenom", Column::FirstName},       {u"nombre", Column::FirstName},
    {u"名", Column::FirstName},           {u"middlename", Column::MiddleName},
    {u"additionalname", Column::MiddleName}, {u"weiterevornamen", Column::MiddleName},
    {u"lastname", Column::LastName},      {u"surname", Column::LastName},
    {u"familyname", Column::LastName},    {u"nachname", Column::LastName},
    {u"nom", Column::LastName},           {u"apellidos", Column::LastName},
    {u"姓", Column::LastName},            {u"businessfax", Column::Fax},
    {u"workfax", Column::Fax},            {u"faxgeschäftlich", Column::Fax},
    {u"télécopiebureau", Column::Fax},    {u"faxdeltrabajo", Column::Fax},
    {u"商务传真", Column::Fax},           {u"fax", Column::Fax},
    {u"faxnumber", Column::Fax},          {u"传真", Column::Fax},
    {u"传真号码", Column::Fax},           {u"ファックス", Column::Fax},
    {u"homefax", Column::Fax},            {u"faxprivat", Column::Fax},
    {u"télécopiedomicile", Column::Fax},  {u"faxparticular", Column::Fax},
    {u"otherfax", Column::Fax},           {u"businessphone", Column::Phone},
    {u"workphone", Column::Phone},        {u"telefongeschäftlich", Column::Phone},
    {u"téléphonebureau", Column::Phone},  {u"teléfonodeltrabajo", Column::Phone},
    {u"phone", Column::Phone},            {u"phonenumber", Column::Phone},
    {u"telephone", Column::Phone},        {u"telefon", Column::Phone},
    {u"电话", Column::Phone},             {u"電話", Column::Phone},
    {u"primaryphone", Column::Phone},     {u"homephone", Column::Phone},
    {u"mobilephone", Column::Phone},      {u"mobile", Column::Phone},
};

std::u16string ColumnKey(std::u16string_view header) {
    std::u16string key;
    for (char16_t c : platform::LowerCase(header))
        if (std::u16string_view(u" \t-_.:()'\"").find(c) == std::u16string_view::npos)
            key += c;
    return key;
}

// The known column's place in the table (its rank), or none.
std::optional<std::size_t> KnownColumnOf(std::u16string_view header) {
    std::u16string key = ColumnKey(header);
    auto it = std::find_if(std::begin(kKnownColumns), std::end(kKnownColumns),
                           [&](const KnownColumn& c) { return c.name == key; });
    if (it == std::end(kKnownColumns))
        return std::nullopt;
    return static_cast<std::size_t>(it - std::begin(kKnownColumns));
}

// "Phone 1 - Type" with its "Phone 1 - Value", as webmail exports write numbers.
struct TypedPhone {
    std::size_t type;
    std::size_t value;
};

// Where the header puts each part of an entry; indexes into a record.
struct HeaderColumns {
    std::array<std::vector<std::pair<std::size_t, std::size_t>>, 6> byRole; // (rank, index)
    std::vector<TypedPhone> typedPhones;

    std::vector<std::size_t> Of(Column role) const {
        auto ranked = byRole[static_cast<std::size_t>(role)];
        std::stable_sort(ranked.begin(), ranked.end());
        std::vector<std::size_t> indexes;
        for (auto [rank, index] : ranked)
            indexes.push_back(index);
        return indexes;
    }
    bool Any() const {
        return !typedPhones.empty() ||
               std::any_of(byRole.begin(), byRole.end(), [](const auto& list) { return !list.empty(); });
    }
};

HeaderColumns ColumnsOf(const Record& header) {
    HeaderColumns columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::u16string key = ColumnKey(header[i]);
        bool typeColumn = key.ends_with(u"type") || key.ends_with(u"label");
        if (key.starts_with(u"phone") && typeColumn) {
            std::u16string valueKey = key.substr(0, key.size() - (key.ends_with(u"type") ? 4 : 5)) + u"value";
            for (std::size_t j = 0; j < header.size(); ++j)
                if (ColumnKey(header[j]) == valueKey)
                    columns.typedPhones.push_back({i, j});
            continue;
        }
        if (auto rank = KnownColumnOf(header[i]))
            columns.byRole[static_cast<std::size_t>(kKnownColumns[*rank].role)].push_back({*rank, i});
    }
    return columns;
}

std::u16string_view FieldAt(const Record& record, std::size_t index) {
    return index < record.size() ? std::u16string_view(record[index]) : std::u16string_view();
}

bool HasDigit(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::u16string NameOf(const HeaderColumns& columns, const Record& record) {
    for (std::size_t index : columns.Of(Column::FullName))
        if (!FieldAt(record, index).empty())
            return std::u16string(FieldAt(record, index));
    std::u16string name;
    for (Column part : {Column::FirstName, Column::MiddleName, Column::LastName}) {
        for (std::size_t index : columns.Of(part)) {
            std::u16string_view field = FieldAt(record, index);
            if (field.empty())
                continue;
            if (!name.empty())
                name += u' ';
            name += field;
            break;
        }
    }
    return name;
}

std::u16string NumberOf(const HeaderColumns& columns, const Record& record) {
    for (std::size_t index : columns.Of(Column::Fax))
        if (HasDigit(FieldAt(record, index)))
            return std::u16string(FieldAt(record, index));
    for (const TypedPhone& phone : columns.typedPhones)
        if (ColumnKey(FieldAt(record, phone.type)).find(u"fax") != std::u16string::npos &&
            HasDigit(FieldAt(record, phone.value)))
            return std::u16string(FieldAt(record, phone.value));
    if (!columns.Of(Column::Fax).empty() || !columns.typedPhones.empty())
        return {};
    for (std::size_t index : columns.Of(Column::Phone))
        if (HasDigit(FieldAt(record, index)))
            return std::u16string(FieldAt(record, index));
    return {};
}

// The separator the first line holds most often outside quotes.
char16_t SeparatorOf(std::u16string_view text) {
    std::array<std::pair<char16_t, int>, 3> counts = {{{u',', 0}, {u';', 0}, {u'\t', 0}}};
    bool quoted = false;
    for (char16_t c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        for (auto& [separator, count] : counts)
            if (!quoted && c == separator)
                ++count;
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// One record from `pos`, quoted fields unquoted.
Record NextRecord(std::u16string_view text, std::size_t& pos, char16_t separator) {
    Record fields(1);
    bool quoted = false;
    while (pos < text.size()) {
        char16_t c = text[pos++];
        if (quoted) {
            if (c != u'"')
                fields.back() += c;
            else if (pos < text.size() && text[pos] == u'"')
                fields.back() += text[pos++];
            else
                quoted = false;
        } else if (c == u'"' && fields.back().empty()) {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else if (c == u'\n') {
            break;
        } else if (c == u'\r' && pos < text.size() && text[pos] == u'\n') {
            ++pos;
            break;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool IsBlank(const Record& record) {
    return std::all_of(record.begin(), record.end(), [](const std::u16string& f) {
        return f.find_first_not_of(u" \t") == std::u16string::npos;
    });
}

} // namespace

ImportedEntries EntriesFromCsv(std::u16string_view text, std::u16string_view headerName) {
    ImportedEntries out;
    char16_t separator = SeparatorOf(text);
    std::size_t pos = 0;
    std::optional<HeaderColumns> header;
    bool first = true;
    while (pos < text.size()) {
        Record record = NextRecord(text, pos, separator);
        if (IsBlank(record))
            continue;
        if (first) {
            first = false;
            HeaderColumns columns = ColumnsOf(record);
            if (columns.Any() || record[0] == headerName) {
                // Our own header under another language's column name reads as our own form.
                if (!columns.Of(Column::Fax).empty() || !columns.Of(Column::Phone).empty() ||
                    !columns.typedPhones.empty())
                    header = columns;
                continue;
            }
        }
        if (header) {
            TakeImportedEntry(out, NameOf(*header, record), NumberOf(*header, record));
        } else {
            std::u16string fax;
            for (std::size_t i = 1; i < record.size(); ++i)
                fax += record[i];
            TakeImportedEntry(out, record[0], fax);
        }
    }
    return out;
}
