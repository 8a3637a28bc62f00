// libFuzzer target for the installer programs' command lines: split as the
// system splits them, then read as SetupX64, Setup and Uninstaller read them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform_testing/fuzz_input.h"
#include "setup_wizard/setup_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string line = platform_testing::WideInput(data, size);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    if (!argv)
        return 0;
    std::vector<std::u16string> args(argv, argv + count);
    LocalFree(argv);
    const SetupCommandLine parsed = ParseSetupCommandLine(args);
    // A language word goes on into command lines and the registry.
    if (!parsed.language.empty() && !IsAcceptableLanguageArg(parsed.language))
        std::abort();
    IsInUninstallerLocation(line, u"C:\\Windows\\System32");
    return 0;
}
