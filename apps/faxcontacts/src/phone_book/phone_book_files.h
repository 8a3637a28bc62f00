// The phone book as files: vCard 2.1 cards and a two-column CSV list, both
// with CR LF line ends. Only names and fax numbers travel; speed dials and
// groups stay behind.
//
//   vCard, one card per entry:        CSV, in UTF-8 after its byte-order mark:
//     BEGIN:VCARD                       <header line>
//     VERSION:2.1                       name,fax
//     N:<family>;<given>;;;             ...
//     FN:<name>
//     TEL;WORK;FAX:<fax>
//     END:VCARD
//     <empty line>
//
// A card's file is plain ASCII, so every reader takes it whatever encoding
// it assumes: a value holding other characters is written in UTF-8 as
// quoted-printable and says so ("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"),
// on one line. N holds the name split as SplitName reads it. Backslash,
// comma and semicolon are escaped with a backslash and control characters
// become blanks, so no text from the device can end a line or a card. A CSV
// field holding a comma, a quote or a line break is quoted as RFC 4180 says;
// every other field is written as it stands.
//
// The CSV file starts with UTF-8's byte-order mark, which spreadsheets and
// mail programs read as the file's encoding: without it the bytes of one
// code page can also be valid UTF-8 (GBK's 谢伟 is), and the list would
// import back as other names, or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "phone_book/phone_book.h"

std::string VCardOfEntries(const std::vector<Tag_PhoneInfo>& entries);
// `headerLine`: the header with its own line end.
std::string CsvOfEntries(const std::vector<Tag_PhoneInfo>& entries, std::u16string_view headerLine);
