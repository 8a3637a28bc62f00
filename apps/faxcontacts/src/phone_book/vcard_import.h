// vCard 2.1, 3.0 and 4.0 cards as phones, webmail and desktop programs write
// them: folded lines, any line end, parameters in any case and order
// ("TEL;WORK;FAX", "TEL;TYPE=work,fax", "TEL;TYPE=\"work,fax\""),
// quoted-printable values, escaped commas and semicolons.
//
// The file is read as bytes: lines are unfolded first, so a fold inside a
// character never breaks it; then each value is decoded in the charset its
// CHARSET parameter declares, else in the file's own encoding (UTF-16 or
// UTF-8 after a byte-order mark, else UTF-8 or the ANSI code page as
// CodePageOfUnmarkedText tells for the whole file, and for each
// quoted-printable value). A card holding a value that is not valid in the
// charset it is read in is refused and counted, and so is one whose name or
// number is in a charset not known: never stored mangled.
//
// The name is FN, else N's parts in the order of their script; the number is
// the preferred fax (the lowest PREF of 4.0, a PREF type of 2.1 and 3.0),
// then a work fax, else the card's first fax. Every card giving no entry is counted as skipped,
// a last card cut off before its END too.
#pragma once

#include <string_view>

#include "phone_book/imported_entries.h"

ImportedEntries EntriesFromVCard(std::string_view bytes);
