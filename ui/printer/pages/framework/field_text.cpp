/*
 * Holds the text rules of the number and name fields as functions on UTF-16 strings, free of any
 * window. Number text is trimmed, checked for spaces, digits and one decimal point, counted for
 * decimals and parsed; commas are swapped with points so that parsing always sees a point. Names
 * are checked against a list of forbidden characters or stripped of them.
 */
#include "pages/framework/field_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "platform/text.h"

namespace page_text {
namespace {

// Only these two spaces count; tabs and other whitespace are kept by Trim and allowed by HasSpace.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\u3000'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::u16string Trim(std::u16string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsSpace(text[first])) {
        ++first;
    }
    std::size_t last = text.size();
    while (last > first && IsSpace(text[last - 1])) {
        --last;
    }
    return std::u16string(text.substr(first, last - first));
}

bool HasSpace(std::u16string_view text) { return std::any_of(text.begin(), text.end(), IsSpace); }

bool IsIntegerText(std::u16string_view text, bool negatives) {
    // The sign is dropped first, so "-" alone leaves an empty text and is refused.
    if (negatives && !text.empty() && text[0] == u'-') {
        text.remove_prefix(1);
    }
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsDecimalText(std::u16string_view text) {
    // "1." is accepted and ".5" refused; "1.2.3" fails on its count of points.
    if (text.empty() || text[0] == u'.') {
        return false;
    }
    int points = 0;
    for (char16_t c : text) {
        if (c == u'.') {
            ++points;
        } else if (!IsDigit(c)) {
            return false;
        }
    }
    return points <= 1;
}

int DigitsAfterSeparator(std::u16string_view text) {
    std::size_t point = text.find(u'.');
    // Every character after the first point counts: "12.345" gives 3.
    if (point == std::u16string_view::npos || point == 0) {
        return 0;
    }
    return static_cast<int>(text.size() - point - 1);
}

std::u16string CommaToPoint(std::u16string_view text) {
    std::u16string out(text);
    std::replace(out.begin(), out.end(), u',', u'.');
    return out;
}

std::u16string PointToComma(std::u16string_view text) {
    std::u16string out(text);
    std::replace(out.begin(), out.end(), u'.', u',');
    return out;
}

int ParseInt(std::u16string_view text) {
    bool negative = !text.empty() && text[0] == u'-';
    if (negative) {
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char16_t c : text) {
        if (!IsDigit(c)) {
            break;
        }
        // The total is held at INT_MAX + 1 so that "-2147483648" yields INT_MIN; a longer text
        // such as "99999999999" clamps to INT_MAX.
        value = std::min<long long>(value * 10 + (c - u'0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double ParseDecimal(std::u16string_view text) {
    std::string narrow = platform::ToUtf8(text);
    // strtod reads the point form, which the callers make by converting a comma first; text it
    // cannot read gives 0.
    return std::strtod(narrow.c_str(), nullptr);
}

std::u16string FixedText(double value, int decimals) {
    // With decimals 2 the first format builds "%.2f", so 2.5 becomes "2.50".
    std::u16string format = platform::Format(u"%%.%df", decimals);
    return platform::Format(format, value);
}

bool IsValidName(std::u16string_view name) {
    return name.find_first_of(kForbiddenNameChars) == std::u16string_view::npos;
}

std::u16string StripForbiddenNameChars(std::u16string_view source) {
    std::u16string name(source);
    // Positions go from the last to the first, and each keeps the name before it and the stripped
    // rest after it.
    for (std::size_t pos = name.size(); pos-- > 0;) {
        if (pos >= name.size()) {
            continue;
        }
        std::u16string rest = name.substr(pos);
        for (char16_t forbidden : kForbiddenNameChars) {
            if (rest.find(forbidden) == std::u16string::npos) {
                continue;
            }
            // Only the run of this one character at the start and at the end of the rest goes; a
            // single occurrence inside is removed when a later step reaches its position.
            std::size_t first = rest.find_first_not_of(forbidden);
            if (first == std::u16string::npos) {
                rest.clear();
            } else {
                std::size_t last = rest.find_last_not_of(forbidden);
                rest = rest.substr(first, last - first + 1);
            }
            break;
        }
        name = name.substr(0, pos) + rest;
    }
    return name;
}

} // namespace page_text
