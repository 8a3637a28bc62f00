// CSV files as mail programs and our own export write them.
//
// The separator is the comma, semicolon or tab that the first line holds
// most often. Fields follow RFC 4180 (quoted fields may hold separators,
// doubled quotes and line breaks); lines end with CR LF, LF or CR alone.
//
// A first line naming known columns (csv_columns.h) is the header: the name
// is then the full name column, else first, middle and last name joined in
// the order of their script; the number is the first filled fax column, or
// a "Phone n - Type/Value" pair typed as fax; only a file with no fax column
// at all gives its phone columns instead, and a file with neither gives no
// entry. Without a header, a line is our own two-column form: the first
// field the name, the second the number. Columns are never joined. A line
// holding U+FFFD, which a byte not valid in the file's encoding reads as
// (TextOfImportFile), is refused and counted.
#pragma once

#include <string_view>

#include "phone_book/imported_entries.h"

ImportedEntries EntriesFromCsv(std::u16string_view text);
