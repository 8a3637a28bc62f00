// vCard 2.1, 3.0 and 4.0 cards as phones, webmail and desktop programs write
// them: folded lines, any line end, parameters in any case and order
// ("TEL;WORK;FAX", "TEL;TYPE=work,fax", "TEL;TYPE=\"work,fax\""),
// quoted-printable values with their charset, escaped commas and
// semicolons. The name is FN, else N's given, additional and family names;
// the number is a work fax, else any fax. A card giving no entry is counted
// as skipped.
#pragma once

#include <string_view>

#include "phone_book/imported_entries.h"

ImportedEntries EntriesFromVCard(std::u16string_view text);
