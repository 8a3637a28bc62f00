/*
 * Thin readers and writers over the model's private and public value accessors that turn their
 * HRESULTs into flags or fallbacks, and the joining of tip texts from the language library.
 */
#include "pages/framework/setting_values.h"

#include "model/public_values.h"
#include "model/res_string.h"

namespace printprops {

std::int16_t PrivateShort(const SettingsAccess& settings, const char* name, bool* ok) {
    std::int16_t value = 0;
    const bool read = SUCCEEDED(GetPrivateValue(&settings, name, &value, sizeof value));
    // `ok` is only ever cleared, never set, so one flag shared by several reads ends true only
    // when all of them succeeded.
    if (ok)
        *ok = *ok && read;
    return value;
}

std::int16_t PrivateShortOr(const SettingsAccess& settings, const char* name, std::int16_t fallback) {
    bool ok = true;
    const std::int16_t value = PrivateShort(settings, name, &ok);
    // Used where a default is wanted: a failed read returns `fallback` instead of the 0
    // PrivateShort leaves.
    return ok ? value : fallback;
}

bool SetPrivateShort(SettingsAccess& settings, const char* name, std::int16_t value) {
    return SUCCEEDED(SetPrivateValue(&settings, name, &value, sizeof value));
}

SHORT PublicValue(SettingsAccess& settings, DWORD bit, SHORT fallback) {
    SHORT value = fallback;
    // The call's return is ignored; `value` starts as `fallback` and comes back unchanged if the
    // call does not write it.
    GetPublicValue(&settings, bit, &value);
    return value;
}

void AppendTipPart(std::u16string& text, HINSTANCE library, UINT id) {
    constexpr UINT kTipJoinText = 408;
    // The separator string goes only between parts: the first part is added bare, and two parts
    // give part one, separator, part two.
    if (!text.empty())
        text += LoadResText(library, kTipJoinText, kTipChars);
    text += LoadResText(library, id, kTipChars);
}

} // namespace printprops
