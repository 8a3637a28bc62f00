#include "phone_book/input_filters.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool InNumberPasteSet(char16_t c) { return IsDigit(c) || c == u'#' || c == u'*' || c == u'+' || c == u'-'; }
bool InNumberTypingSet(char16_t c) { return InNumberPasteSet(c) || c == kBackspace || c == kCtrlC; }

// The name typing set without its rule for the blank.
bool InNameSet(char16_t c) {
    return IsDigit(c) || IsLetter(c) || std::u16string_view(u"@#&'*+,-./").find(c) != std::u16string_view::npos ||
           c == kBackspace || c == kCtrlC;
}

bool InSearchSet(char16_t c) { return InNameSet(c) || c == u' '; }

template <class Keep> std::u16string Kept(std::u16string_view text, Keep keep) {
    std::u16string out;
    for (char16_t c : text)
        if (keep(c))
            out.push_back(c);
    return out;
}

} // namespace

bool IsTypedCharAllowed(int filter, char16_t c, bool boxEmpty) {
    switch (filter) {
    case kNumberFilter: return InNumberTypingSet(c);
    case kNameFilter: return c == u' ' ? !boxEmpty : InNameSet(c);
    case kSearchFilter: return InSearchSet(c);
    default: return true;
    }
}

std::u16string FilterFaxNumberText(std::u16string_view text) { return Kept(text, InNumberPasteSet); }
std::u16string FilterNameText(std::u16string_view text) { return Kept(text, InSearchSet); }
std::u16string FilterSearchText(std::u16string_view text) { return Kept(text, InSearchSet); }

std::u16string FilterPastedText(int filter, std::u16string_view text) {
    switch (filter) {
    case kNumberFilter: return FilterFaxNumberText(text);
    case kNameFilter: return FilterNameText(text);
    case kSearchFilter: return FilterSearchText(text);
    default: return std::u16string(text);
    }
}
