#include "setup_wizard/setup_command_line.h"

#include "platform/text.h"

using platform::EqualsNoCase;

bool IsAcceptableLanguageArg(std::u16string_view name) {
    if (name.empty() || name.size() >= kLanguageArgChars)
        return false;
    for (char16_t c : name)
        if (c == u'"' || c == u' ' || c == u'\t')
            return false;
    return true;
}

SetupCommandLine ParseSetupCommandLine(const std::vector<std::u16string>& args) {
    SetupCommandLine result;
    if (args.size() < 2)
        return result;
    if (EqualsNoCase(args[1], u"-uninstall")) {
        result.mode = SetupMode::Uninstall;
    } else if (EqualsNoCase(args[1], u"-install")) {
        result.waitBeforeStart = true;
        if (args.size() >= 4 && EqualsNoCase(args[2], u"-Languange") && IsAcceptableLanguageArg(args[3]))
            result.language = args[3];
    }
    return result;
}

bool IsInUninstallerLocation(std::u16string_view programPath, std::u16string_view systemDirectory) {
    std::u16string_view rest = programPath;
    for (int level = 0; level < 4; ++level) {
        const auto cut = rest.rfind(u'\\');
        if (cut == std::u16string_view::npos)
            return false;
        rest = rest.substr(0, cut);
    }
    return EqualsNoCase(rest, systemDirectory);
}

std::u16string BuildRestartCommandLine(std::u16string_view programPath, std::u16string_view language) {
    std::u16string line = u"\"";
    line += programPath;
    line += u"\" -install -Languange ";
    line += language;
    line += u' ';
    return line;
}
