// The phone book as files: vCard 2.1 cards and a two-column CSV list, both
// in the ANSI code page with CR LF line ends. Only names and fax numbers
// travel; speed dials and groups stay behind.
//
//   vCard, one card per entry:        CSV:
//     BEGIN:VCARD                       <header line>
//     VERSION:2.1                       name,fax
//     FN:<name>                         ...
//     TEL;WORK;FAX:<fax>
//     END:VCARD
//     <empty line>
//
// A CSV field holding a comma, a quote or a line break is quoted as RFC 4180
// says; every other field is written as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "phone_book/phone_book.h"

// What an import takes from a file: a name and a fax number, both already
// kept to the characters a phone-book entry admits and neither empty.
struct ImportedEntry {
    std::u16string name;
    std::u16string fax;
    bool operator==(const ImportedEntry&) const = default;
};

std::string VCardOfEntries(const std::vector<Tag_PhoneInfo>& entries);
// `headerLine`: the ANSI header with its own line end.
std::string CsvOfEntries(const std::vector<Tag_PhoneInfo>& entries, std::string_view headerLine);

// The entries of a file's text. vCard: each "BEGIN:VCARD" to "END:VCARD"
// stretch with its "FN:" and "TEL;WORK;FAX:" lines, blanks around both
// removed. CSV: each line's first field is the name and the rest the fax
// number; a line whose name is `headerName` is the header. Cards and lines
// without a usable name or number are left out.
std::vector<ImportedEntry> EntriesFromVCard(std::u16string_view text);
std::vector<ImportedEntry> EntriesFromCsv(std::u16string_view text, std::u16string_view headerName);

// The file's bytes as text: ANSI up to the first zero byte.
std::u16string TextOfFile(std::string_view bytes);
