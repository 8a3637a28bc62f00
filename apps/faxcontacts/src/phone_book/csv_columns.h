// The column names that address-book programs write in the first line of
// their CSV exports, in the languages of the package (and Dutch): desktop
// and web mail programs, the system's contacts, mail clients, and our own
// export in every language. One table; a column is known by its name with
// case, blanks and punctuation ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class CsvColumn { FullName, FirstName, MiddleName, LastName, Fax, Phone, Other };
inline constexpr std::size_t kCsvColumnRoles = 7;

struct KnownCsvColumn {
    CsvColumn role;
    std::size_t rank; // within a role the lower rank wins: a business fax before a home fax
};

// The role of a header's column, or none for a name the table does not
// hold; a column naming a fax in any of the languages counts as a fax of
// the last rank.
std::optional<KnownCsvColumn> KnownCsvColumnOf(std::u16string_view header);

// The name as the table compares it: lower case, without blanks and punctuation.
std::u16string CsvColumnKey(std::u16string_view header);
