#include "phone_book/dialled_number.h"

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "platform/machine_settings.h"
#include "platform/text.h"

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& Numbers() { return *PhoneNumberUtil::GetInstance(); }

// The user's country, as its telephone country code names it (the locale's
// LOCALE_ICOUNTRY); "ZZ" when none is known.
std::string MachineRegion() {
    WCHAR text[8] = {};
    int country = 0;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8) > 0) {
        const std::string digits = platform::ToUtf8(text);
        std::from_chars(digits.data(), digits.data() + digits.size(), country);
    }
    std::string region;
    Numbers().GetRegionCodeForCountryCode(country, &region);
    return region;
}

// How a number written with an international prefix reads: the prefix's
// digits ("+" has none), the country code and the national significant
// number as dialled from abroad.
struct InternationalReading {
    std::size_t prefixDigits = 0;
    std::string countryCode;
    std::string national;
};

std::optional<PhoneNumber> Parsed(const std::string& number, const std::string& region) {
    PhoneNumber parsed;
    if (Numbers().ParseAndKeepRawInput(number, region, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    return parsed;
}

InternationalReading ReadingOf(std::size_t prefixDigits, const PhoneNumber& number) {
    InternationalReading reading{prefixDigits, std::to_string(number.country_code()), {}};
    Numbers().GetNationalSignificantNumber(number, &reading.national);
    return reading;
}

std::optional<InternationalReading> ReadInternationally(bool plus, const std::string& digits) {
    if (plus) {
        std::optional<PhoneNumber> number = Parsed("+" + digits, "ZZ");
        return number ? std::optional(ReadingOf(0, *number)) : std::nullopt;
    }
    const std::string region = MachineRegion();
    std::optional<PhoneNumber> here = Parsed(digits, region);
    if (here && here->country_code_source() == PhoneNumber::FROM_NUMBER_WITH_IDD) {
        // The machine's own prefix, which the parser does not return: the
        // longest that leaves the country code and then the number with at
        // most a trunk prefix before it.
        const std::string countryCode = std::to_string(here->country_code());
        std::string national;
        Numbers().GetNationalSignificantNumber(*here, &national);
        for (std::size_t prefix = std::min<std::size_t>(digits.size(), 5); prefix > 0; --prefix) {
            std::string_view rest = std::string_view(digits).substr(prefix);
            if (rest.starts_with(countryCode) && rest.substr(countryCode.size()).ends_with(national))
                return ReadingOf(prefix, *here);
        }
        return std::nullopt;
    }
    // The prefixes of most of the world and of North America, written by
    // someone abroad: taken when they lead to a valid number of another
    // country and the digits are no valid number of the machine's.
    for (std::string_view prefix : {"00", "011"}) {
        if (!digits.starts_with(prefix))
            continue;
        std::optional<PhoneNumber> abroad = Parsed("+" + digits.substr(prefix.size()), "ZZ");
        if (abroad && Numbers().IsValidNumber(*abroad) && !(here && Numbers().IsValidNumber(*here)))
            return ReadingOf(prefix.size(), *abroad);
    }
    return std::nullopt;
}

// Whether the digits can hold a trunk prefix after a country code: after an
// international prefix (none for "+", else up to five digits), a country
// code and then that country's trunk prefix. The parser, whose regular
// expressions take tens of microseconds a number, reads only these.
bool MayHoldTrunkPrefix(bool plus, std::string_view digits) {
    static const std::set<int> kCountryCodes = [] {
        std::set<int> codes;
        Numbers().GetSupportedCallingCodes(&codes);
        return codes;
    }();
    const std::size_t longestPrefix = plus ? 0 : std::min<std::size_t>(digits.size(), 5);
    for (std::size_t prefix = plus ? 0 : 1; prefix <= longestPrefix; ++prefix) {
        int code = 0;
        for (std::size_t length = 1; length <= 3 && prefix + length <= digits.size(); ++length) {
            code = code * 10 + (digits[prefix + length - 1] - '0');
            if (!kCountryCodes.contains(code))
                continue;
            std::string region;
            std::string trunkPrefix;
            Numbers().GetRegionCodeForCountryCode(code, &region);
            Numbers().GetNddPrefixForRegion(region, true, &trunkPrefix);
            if (!trunkPrefix.empty() && digits.substr(prefix + length).starts_with(trunkPrefix))
                return true;
        }
    }
    return false;
}

} // namespace

std::string DialledNumber(std::string_view written) {
    if (written.find_first_of("*#") != std::string_view::npos)
        return std::string(written); // a service code or an extension dialled after the call is up
    std::string digits;
    for (char c : written)
        if (c >= '0' && c <= '9')
            digits += c;
    const bool plus = written.starts_with('+');
    if (!MayHoldTrunkPrefix(plus, digits))
        return std::string(written);
    const std::optional<InternationalReading> reading = ReadInternationally(plus, digits);
    if (!reading)
        return std::string(written);
    const std::size_t head = reading->prefixDigits + reading->countryCode.size();
    const std::string_view asWritten = std::string_view(digits).substr(head);
    if (asWritten == reading->national)
        return std::string(written);

    // Where the written digits after the country code begin.
    std::size_t at = 0;
    for (std::size_t seen = 0; seen < head; ++at)
        if (written[at] >= '0' && written[at] <= '9')
            ++seen;
    if (!asWritten.ends_with(reading->national)) {
        // The country's numbers are rewritten when dialled from abroad
        // (a mobile token added): dialled as the parser gives them.
        return std::string(written.substr(0, at)) + reading->national;
    }
    std::string dialled(written.substr(0, at));
    std::size_t trunkDigits = asWritten.size() - reading->national.size();
    for (; at < written.size() && trunkDigits > 0; ++at) {
        if (written[at] == '-' && !dialled.ends_with('-'))
            dialled += '-';
        else if (written[at] != '-')
            --trunkDigits;
    }
    if (dialled.ends_with('-') && at < written.size() && written[at] == '-')
        ++at; // "+49-(0)-30": one hyphen between the groups
    dialled += written.substr(at);
    return dialled;
}
