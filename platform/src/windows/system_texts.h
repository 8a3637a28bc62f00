// The words Windows draws as its own (the property sheet's buttons and
// title, the message boxes' buttons and default caption, the system menu):
// in the machine's user-interface language, whatever the program's.
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

enum class SystemText {
    ok,
    cancel,
    apply, // with its mnemonic
    help,
    close,
    abort,
    retry,
    ignore,
    yes,
    no,
    tryAgain,
    continueOn,
    error, // a message box's caption when the program gives none
    move,  // the system menu's
    count,
};

// In the language of GetUserDefaultUILanguage; English for a language the
// table does not hold.
const char16_t* SystemTextOf(SystemText text);

// A property sheet's title for "the properties of `name`" (PSH_PROPTITLE).
std::u16string PropertiesTitle(std::u16string_view name);

} // namespace platform::windows
