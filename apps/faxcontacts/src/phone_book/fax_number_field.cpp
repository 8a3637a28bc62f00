#include "phone_book/fax_number_field.h"

#include "phone_book/blanks.h"
#include "phone_book/phone_book.h"
#include "platform/text.h"

namespace {

// A number this long stands for itself: a list mark after it starts another.
constexpr int kWholeNumberDigits = 7;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Written between digits for reading only.
bool IsGroupingMark(char16_t c) {
    return IsBlankChar(c) || c == u'.' || c == u'(' || c == u')' || c == u'[' || c == u']' ||
           (c >= u'\u2010' && c <= u'\u2015') || c == u'\u2212';
}

bool IsListMark(char16_t c) { return c == u'/' || c == u',' || c == u';'; }

} // namespace

std::optional<std::u16string> FaxNumberOfField(std::u16string_view field) {
    field = TrimmedBlanks(field);
    if (platform::LowerCase(field.substr(0, 4)) == u"tel:")
        field = TrimmedBlanks(field.substr(4));
    if (field.empty() || !(IsDigit(field[0]) || std::u16string_view(u"+(*#").find(field[0]) != std::u16string_view::npos))
        return std::nullopt;
    std::u16string number;
    int digits = 0;
    for (char16_t c : field) {
        if (IsDigit(c)) {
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
        } else if (!IsGroupingMark(c)) {
            break;
        }
    }
    if (digits == 0 || number.size() > kPhoneTextBytes)
        return std::nullopt;
    return number;
}
