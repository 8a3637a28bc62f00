// The installer's command line, the uninstaller's location check and the
// restart command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "setup_wizard/setup_command_line.h"

namespace {

std::vector<std::u16string> Args(std::initializer_list<const char*> args) {
    std::vector<std::u16string> result{u"C:\\Setup\\SetupX64.exe"};
    for (const char* arg : args)
        result.push_back(platform::ToUtf16(arg));
    return result;
}

TEST(SetupCommandLineTest, ModeLanguageAndWaitFollowTheArguments) {
    const std::string longName(199, 'L');
    const std::string tooLong(200, 'L');
    struct Case {
        std::vector<std::u16string> args;
        SetupMode mode;
        std::string language;
        bool wait;
    } cases[] = {
        {Args({}), SetupMode::Install, "", false},
        {Args({"-INSTALL"}), SetupMode::Install, "", true},
        {Args({"-install", "-Languange", "French"}), SetupMode::Install, "French", true},
        {Args({"-install", "-LANGUANGE", "French"}), SetupMode::Install, "French", true},
        {Args({"-install", "-Languange"}), SetupMode::Install, "", true},
        {Args({"-install", "-Language", "French"}), SetupMode::Install, "", true},
        {Args({"-uninstall"}), SetupMode::Uninstall, "", false},
        {Args({"-Uninstall", "-Languange", "French"}), SetupMode::Uninstall, "", false},
        {Args({"/x"}), SetupMode::Install, "", false},
        {Args({"/x", "-Languange", "French"}), SetupMode::Install, "", false},
        // The name reaches command lines and the registry: only a plain one is taken.
        {Args({"-install", "-Languange", longName.c_str()}), SetupMode::Install, longName, true},
        {Args({"-install", "-Languange", tooLong.c_str()}), SetupMode::Install, "", true},
        {Args({"-install", "-Languange", "Fr\"ench"}), SetupMode::Install, "", true},
        {Args({"-install", "-Languange", "Simplified Chinese"}), SetupMode::Install, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.args.size() > 1 ? c.args[1] : u"(none)"));
        const SetupCommandLine parsed = ParseSetupCommandLine(c.args);
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(platform::ToUtf8(parsed.language), c.language);
        EXPECT_EQ(parsed.waitBeforeStart, c.wait);
    }
}

TEST(SetupCommandLineTest, UninstallerRunsOnlyThreeLevelsBelowTheSystemDirectory) {
    const std::u16string system = u"C:\\Windows\\System32";
    struct Case {
        const char16_t* path;
        bool passes;
    } cases[] = {
        {u"C:\\Windows\\System32\\ZE-RUV\\7306\\Uninstall\\Uninstaller.exe", true},
        {u"c:\\WINDOWS\\system32\\ze-ruv\\7306\\uninstall\\uninstaller.EXE", true},
        {u"C:\\Windows\\System32\\7306\\Uninstall\\Uninstaller.exe", false},
        {u"C:\\Windows\\System32\\A\\B\\C\\D\\Uninstaller.exe", false},
        {u"C:\\Windows\\System32\\Uninstaller.exe", false},
        {u"D:\\Disc\\Setup\\x64\\SetupX64.exe", false},
        {u"A\\B\\Uninstaller.exe", false},
        {u"Uninstaller.exe", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInUninstallerLocation(c.path, system), c.passes) << platform::ToUtf8(c.path);
}

TEST(SetupCommandLineTest, RestartCommandLineIsExact) {
    EXPECT_EQ(platform::ToUtf8(BuildRestartCommandLine(u"C:\\Program Files\\Setup\\SetupX64.exe", u"Hebrew")),
              "\"C:\\Program Files\\Setup\\SetupX64.exe\" -install -Languange Hebrew ");
}

} // namespace
