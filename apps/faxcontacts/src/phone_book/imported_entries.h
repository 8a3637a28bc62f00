// What an import takes from a file: names and fax numbers as the phone book
// stores them, and a count of the lines or cards it had to leave out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ImportedEntry {
    std::u16string name;
    std::u16string fax;
    bool operator==(const ImportedEntry&) const = default;
};

struct ImportedEntries {
    std::vector<ImportedEntry> entries;
    int skipped = 0; // lines (CSV) or cards (vCard) from which no entry could be taken
};

// Adds the entry when both texts give something the phone book can store,
// else counts it as skipped. The name keeps every character of the ANSI code
// page, with white space at both ends removed and line breaks and tabs made
// blanks; a name with a character the code page lacks is refused, never
// stored mangled. The number is the field's first fax number
// (FaxNumberOfField); a field without one, or with one longer than the
// device holds, is refused.
void TakeImportedEntry(ImportedEntries& out, std::u16string_view name, std::u16string_view numberField);

// The text of an imported file: UTF-16 (either order) or UTF-8 after its
// byte-order mark, where a byte that is not UTF-8 reads as U+FFFD; without a
// mark, UTF-8 or the ANSI code page as CodePageOfUnmarkedText tells, up to
// the first zero byte.
std::u16string TextOfImportFile(std::string_view bytes);
