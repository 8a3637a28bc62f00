#include "phone_book/fax_number_field.h"

#include <algorithm>
#include <iterator>

#include "phone_book/blanks.h"
#include "phone_book/phone_book.h"
#include "platform/text.h"

namespace {

// A number this long stands for itself: a list mark or a word after it starts something else.
constexpr int kWholeNumberDigits = 7;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Written between digits for reading only.
bool IsGroupingMark(char16_t c) {
    return IsBlankChar(c) || c == u'.' || c == u'(' || c == u')' || c == u'[' || c == u']' ||
           (c >= u'\u2010' && c <= u'\u2015') || c == u'\u2212';
}

bool IsListMark(char16_t c) { return c == u'/' || c == u',' || c == u';'; }

// The letters of a telephone keypad, with which numbers are spelt (1-800-FAX-ME-NOW).
bool IsKeypadLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Words that mark an extension after a number, as the package's languages
// written in Latin letters abbreviate them.
constexpr std::u16string_view kExtensionWords[] = {u"x",         u"ext",     u"extn",  u"extension", u"poste",
                                                   u"int",       u"interno", u"anexo", u"ankn",      u"dw",
                                                   u"durchwahl", u"app",     u"dahili"};

// Whether `rest` begins with an extension: one of the words, then dots,
// colons, equals signs or blanks, then a digit ("ext. 12", "x12", "ext=12").
bool BeginsExtension(std::u16string_view rest) {
    std::size_t end = 0;
    while (end < rest.size() && IsKeypadLetter(rest[end]))
        ++end;
    const std::u16string word = platform::LowerCase(rest.substr(0, end));
    if (std::find(std::begin(kExtensionWords), std::end(kExtensionWords), word) == std::end(kExtensionWords))
        return false;
    while (end < rest.size() &&
           (rest[end] == u'.' || rest[end] == u':' || rest[end] == u'=' || IsBlankChar(rest[end])))
        ++end;
    return end < rest.size() && IsDigit(rest[end]);
}

// Where a trunk prefix "(0)" stands after "+" and a country code: "+49 (0)30"
// is dialled "+4930" from abroad, the 0 only from inside the country. A
// country code is one to three digits, so "(0)" counts only after a first
// group that short, blanks allowed before it. None: npos.
std::size_t TrunkPrefixAt(std::u16string_view field) {
    if (field.empty() || field[0] != u'+')
        return std::u16string_view::npos;
    std::size_t at = 1;
    while (at < field.size() && IsDigit(field[at]))
        ++at;
    if (at < 2 || at > 4)
        return std::u16string_view::npos;
    while (at < field.size() && IsBlankChar(field[at]))
        ++at;
    return field.substr(at, 3) == u"(0)" ? at : std::u16string_view::npos;
}

} // namespace

std::optional<std::u16string> FaxNumberOfField(std::u16string_view field) {
    field = TrimmedBlanks(field);
    if (platform::LowerCase(field.substr(0, 4)) == u"tel:")
        field = TrimmedBlanks(field.substr(4));
    if (field.empty() || !(IsDigit(field[0]) || std::u16string_view(u"+(*#").find(field[0]) != std::u16string_view::npos))
        return std::nullopt;
    const std::size_t trunkPrefix = TrunkPrefixAt(field);
    std::u16string number;
    int digits = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char16_t c = field[i];
        if (i == trunkPrefix) {
            i += 2; // the whole "(0)"
        } else if (IsDigit(c)) {
            number += c;
            ++digits;
        } else if (c == u'+') {
            if (digits > 0)
                break; // the next number of a list
            number += c;
        } else if (c == u'-' || c == u'*' || c == u'#') {
            number += c;
        } else if (c == u'\r' || c == u'\n') {
            break; // numbers on lines of their own
        } else if (IsListMark(c)) {
            if (digits >= kWholeNumberDigits)
                break;
        } else if (IsKeypadLetter(c)) {
            // A letter ends the number where an extension or, after a whole
            // number and a blank or bracket, a label begins; letters among
            // the digits spell the number, which the device cannot dial.
            const bool inNumber =
                i > 0 && (IsDigit(field[i - 1]) ||
                          std::u16string_view(u"-*#.").find(field[i - 1]) != std::u16string_view::npos);
            if (digits > 0 && BeginsExtension(field.substr(i)))
                break;
            if (digits >= kWholeNumberDigits && !inNumber)
                break;
            return std::nullopt;
        } else if (!IsGroupingMark(c)) {
            break;
        }
    }
    if (digits == 0 || number.size() > kPhoneTextBytes)
        return std::nullopt;
    return number;
}
