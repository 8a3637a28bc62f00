// The cover page's languages: the label table, the date text of each
// language, the entries of the cover language box and the mapping from a
// FaxContacts language word.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/records.h"

inline constexpr int kCoverLanguageCount = 14;
inline constexpr int kCoverEnglish = 5;
inline constexpr int kCoverJapanese = 10;
inline constexpr int kCoverPortuguese = 14;

// Lines of a cover page, in the order GetCoverLine numbers them.
enum class CoverLine { Title = 1, To, From, Subject, Date, Note };

// The label of one line in one cover language ("Fax" row for the title);
// empty for a language outside 1 to 14 or an unknown line, so that a stored
// number can never index past the table.
std::u16string_view CoverLabel(int language, CoverLine line);

// 12 (Hebrew) and 13 (Arabic) lay the page out right to left.
bool IsRightToLeftCover(int language);

// The language word of start-up to a cover language, compared exactly;
// "Portuguese" is 14, every other word (empty included) English.
int CoverLanguageFromWord(std::u16string_view word);

// The date line's value for a cover language, zero-padded; none for a
// number outside 1 to 14 (the caller keeps its old text then).
std::optional<std::u16string> FormatCoverDate(int language, const SYSTEMTIME& date);

// One entry of the cover language box, in box order.
struct CoverLanguageEntry {
    int language;               // cover language number
    unsigned nameId;            // string id of its name
    std::u16string_view dateFormat; // display format of the date field
};
std::span<const CoverLanguageEntry> CoverLanguageEntries();
// The box entry showing `language`; entry 0 when none does.
int CoverLanguageEntryIndex(int language);
