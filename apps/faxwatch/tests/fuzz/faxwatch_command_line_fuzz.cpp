// libFuzzer target for FaxWatch's command line: split, then each argument's
// value and message id read as the program reads them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "faxwatch/faxwatch_app.h"
#include "platform_testing/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string line = platform_testing::WideInput(data, size);
    std::vector<std::u16string> arguments;
    if (!ParseFaxWatchCommandLine(line.c_str(), arguments))
        return 0;
    for (const auto& argument : arguments)
        MessageIdOf(ArgumentValue(argument));
    return 0;
}
