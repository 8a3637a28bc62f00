#include "phone_book/fax_number_field.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

#include "phone_book/dialled_number.h"
#include "phone_book/phone_book.h"

namespace {

// A number this long stands for itself: a list mark or a word after it starts something else.
constexpr int kWholeNumberDigits = 7;

std::u32string CodePoints(std::u16string_view text) {
    std::u32string points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        points += c;
    }
    return points;
}

// What a character stands for in a number, whatever script or form it is
// written in: a digit, a blank (spaces, joiners, direction marks), a hyphen
// (every dash), a dot, a list mark, a line break, or itself.
char32_t Normalized(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFF01 + U'!'; // full-width forms
    if (c == U'\r' || c == U'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
        return U'\n';
    if (u_isdigit(static_cast<UChar32>(c)))
        return U'0' + static_cast<char32_t>(u_charDigitValue(static_cast<UChar32>(c)));
    const auto type = u_charType(static_cast<UChar32>(c));
    if (c == U'\t' || c == U'\v' || c == U'\f' || type == U_SPACE_SEPARATOR || type == U_FORMAT_CHAR)
        return U' ';
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DASH))
        return U'-';
    if (c == 0x00B7 || c == 0x2027 || c == 0x30FB || c == 0xFF65) // middle dots
        return U'.';
    if (c == 0x060C || c == 0x3001 || c == 0xFF64) // Arabic and ideographic commas
        return U',';
    if (c == 0x061B)
        return U';';
    return c;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The field's characters normalized. A katakana prolonged sound mark between
// digits is written for a dash ("03ー1234ー5678").
std::u32string NormalizedText(std::u16string_view field) {
    std::u32string text = CodePoints(field);
    std::transform(text.begin(), text.end(), text.begin(), Normalized);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 0x30FC && text[i] != 0xFF70)
            continue;
        const std::size_t before = text.find_last_not_of(U' ', i == 0 ? 0 : i - 1);
        const std::size_t after = text.find_first_not_of(U' ', i + 1);
        if (i > 0 && before != std::u32string::npos && IsDigit(text[before]) && after != std::u32string::npos &&
            IsDigit(text[after]))
            text[i] = U'-';
    }
    return text;
}

std::u32string_view Trimmed(std::u32string_view text) {
    while (!text.empty() && (text.front() == U' ' || text.front() == U'\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == U' ' || text.back() == U'\n'))
        text.remove_suffix(1);
    return text;
}

// A label before the number: a word (of any script) and what follows it up
// to a colon, on the number's line ("Fax: +49 30 1234567", "tel:+1-555-0100").
std::u32string_view WithoutLabel(std::u32string_view field) {
    if (field.empty() || !u_isalpha(static_cast<UChar32>(field[0])))
        return field;
    const std::size_t colon = field.find(U':');
    if (colon == std::u32string_view::npos || field.substr(0, colon).find(U'\n') != std::u32string_view::npos)
        return field;
    return Trimmed(field.substr(colon + 1));
}

// Written between digits for reading only.
bool IsGroupingMark(char32_t c) {
    return c == U' ' || c == U'.' || c == U'(' || c == U')' || c == U'[' || c == U']';
}

bool IsListMark(char32_t c) { return c == U'/' || c == U',' || c == U';'; }

// The letters of a telephone keypad, with which numbers are spelt (1-800-FAX-ME-NOW).
bool IsKeypadLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// Words that mark an extension after a number, as the package's languages
// written in Latin letters abbreviate them.
constexpr std::u32string_view kExtensionWords[] = {U"x",         U"ext",     U"extn",  U"extension", U"poste",
                                                   U"int",       U"interno", U"anexo", U"ankn",      U"dw",
                                                   U"durchwahl", U"app",     U"dahili"};

// Whether `rest` begins with an extension: one of the words, then dots,
// colons, equals signs or blanks, then a digit ("ext. 12", "x12", "ext=12").
bool BeginsExtension(std::u32string_view rest) {
    std::u32string word;
    std::size_t end = 0;
    for (; end < rest.size() && IsKeypadLetter(rest[end]); ++end)
        word += rest[end] | 0x20; // lower case
    if (std::find(std::begin(kExtensionWords), std::end(kExtensionWords), word) == std::end(kExtensionWords))
        return false;
    while (end < rest.size() && (rest[end] == U'.' || rest[end] == U':' || rest[end] == U'=' || rest[end] == U' '))
        ++end;
    return end < rest.size() && IsDigit(rest[end]);
}

} // namespace

std::optional<std::u16string> FaxNumberOfField(std::u16string_view field) {
    const std::u32string normalized = NormalizedText(field);
    const std::u32string_view text = WithoutLabel(Trimmed(normalized));
    if (text.empty() || !(IsDigit(text[0]) || std::u32string_view(U"+(*#").find(text[0]) != std::u32string_view::npos))
        return std::nullopt;
    std::string number;
    int digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsDigit(c)) {
            number += static_cast<char>(c);
            ++digits;
        } else if (c == U'+') {
            if (digits > 0)
                break; // the next number of a list
            number += '+';
        } else if (c == U'-' || c == U'*' || c == U'#') {
            number += static_cast<char>(c);
        } else if (c == U'\n') {
            break; // numbers on lines of their own
        } else if (IsListMark(c)) {
            if (digits >= kWholeNumberDigits)
                break;
        } else if (IsGroupingMark(c)) {
            continue;
        } else if (IsKeypadLetter(c)) {
            // A letter ends the number where an extension or, after a whole
            // number and a blank or bracket, a label begins; letters among
            // the digits spell the number, which the device cannot dial.
            const bool inNumber = i > 0 && (IsDigit(text[i - 1]) || std::u32string_view(U"-*#.").find(text[i - 1]) !=
                                                                         std::u32string_view::npos);
            if (digits > 0 && BeginsExtension(text.substr(i)))
                break;
            if (digits >= kWholeNumberDigits && !inNumber)
                break;
            return std::nullopt;
        } else if (u_isalpha(static_cast<UChar32>(c))) {
            break; // a word of another script: an extension ("доб. 12", "转123") or a label
        } else if (digits >= kWholeNumberDigits && (c == U':' || text[i - 1] == U' ')) {
            break; // a list mark (":::") or a word after a whole number
        } else {
            return std::nullopt; // a character that has no place in a number: never cut there
        }
    }
    if (digits == 0)
        return std::nullopt;
    const std::string dialled = DialledNumber(number);
    if (dialled.size() > kPhoneTextBytes)
        return std::nullopt;
    return std::u16string(dialled.begin(), dialled.end());
}
