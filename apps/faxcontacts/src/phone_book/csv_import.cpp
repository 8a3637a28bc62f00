#include "phone_book/csv_import.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "phone_book/csv_columns.h"
#include "phone_book/fax_number_field.h"
#include "phone_book/person_names.h"

namespace {

using Record = std::vector<std::u16string>;

// "Phone 1 - Type" with its "Phone 1 - Value", as webmail exports write numbers.
struct TypedPhone {
    std::size_t type;
    std::size_t value;
};

// Where the header puts each part of an entry; indexes into a record.
struct HeaderColumns {
    std::array<std::vector<std::pair<std::size_t, std::size_t>>, kCsvColumnRoles> byRole; // (rank, index)
    std::vector<TypedPhone> typedPhones;

    std::vector<std::size_t> Of(CsvColumn role) const {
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
    std::vector<std::u16string> keys;
    for (const std::u16string& name : header)
        keys.push_back(CsvColumnKey(name));
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::u16string& key = keys[i];
        bool typeColumn = key.ends_with(u"type") || key.ends_with(u"label");
        if (key.starts_with(u"phone") && typeColumn) {
            std::u16string valueKey = key.substr(0, key.size() - (key.ends_with(u"type") ? 4 : 5)) + u"value";
            for (std::size_t j = 0; j < header.size(); ++j)
                if (keys[j] == valueKey)
                    columns.typedPhones.push_back({i, j});
            continue;
        }
        if (auto known = KnownCsvColumnOf(header[i]))
            columns.byRole[static_cast<std::size_t>(known->role)].push_back({known->rank, i});
    }
    return columns;
}

std::u16string_view FieldAt(const Record& record, std::size_t index) {
    return index < record.size() ? std::u16string_view(record[index]) : std::u16string_view();
}

// A phone's type as webmail writes it ("Work Fax") names a fax.
bool NamesFax(std::u16string_view type) {
    auto known = KnownCsvColumnOf(type);
    return known && known->role == CsvColumn::Fax;
}

bool HoldsNumber(std::u16string_view field) { return FaxNumberOfField(field).has_value(); }

// The whole name column, else the name's parts in the order of its script.
std::u16string NameOf(const HeaderColumns& columns, const Record& record) {
    for (std::size_t index : columns.Of(CsvColumn::FullName))
        if (!FieldAt(record, index).empty())
            return std::u16string(FieldAt(record, index));
    std::u16string_view parts[3];
    const CsvColumn roles[] = {CsvColumn::FirstName, CsvColumn::MiddleName, CsvColumn::LastName};
    for (std::size_t part = 0; part < 3; ++part) {
        for (std::size_t index : columns.Of(roles[part])) {
            if (!FieldAt(record, index).empty()) {
                parts[part] = FieldAt(record, index);
                break;
            }
        }
    }
    return JoinedName(parts[0], parts[1], parts[2]);
}

// The first fax column that holds a number the device can dial; the phones
// only when the file has no fax column.
std::u16string NumberOf(const HeaderColumns& columns, const Record& record) {
    for (std::size_t index : columns.Of(CsvColumn::Fax))
        if (HoldsNumber(FieldAt(record, index)))
            return std::u16string(FieldAt(record, index));
    for (const TypedPhone& phone : columns.typedPhones)
        if (NamesFax(FieldAt(record, phone.type)) && HoldsNumber(FieldAt(record, phone.value)))
            return std::u16string(FieldAt(record, phone.value));
    if (!columns.Of(CsvColumn::Fax).empty() || !columns.typedPhones.empty())
        return {};
    for (std::size_t index : columns.Of(CsvColumn::Phone))
        if (HoldsNumber(FieldAt(record, index)))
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
        } else if (c == u'\r') {
            // CR LF, or CR alone as classic Mac programs end lines.
            if (pos < text.size() && text[pos] == u'\n')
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

// A byte the file's encoding does not hold came in as U+FFFD: the line is
// not what its writer meant, whichever field it is in.
bool HoldsUndecodedByte(const Record& record) {
    return std::any_of(record.begin(), record.end(),
                       [](const std::u16string& f) { return f.find(u'\uFFFD') != std::u16string::npos; });
}

} // namespace

ImportedEntries EntriesFromCsv(std::u16string_view text) {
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
            if (columns.Any()) {
                header = columns;
                continue;
            }
        }
        if (HoldsUndecodedByte(record)) {
            ++out.skipped;
            continue;
        }
        // Columns are never joined: a header without a number column gives
        // no number, and a line without a header is our own two-column form.
        if (header)
            TakeImportedEntry(out, NameOf(*header, record), NumberOf(*header, record));
        else
            TakeImportedEntry(out, record[0], FieldAt(record, 1));
    }
    return out;
}
