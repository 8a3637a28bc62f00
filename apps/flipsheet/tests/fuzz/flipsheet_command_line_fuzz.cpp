// libFuzzer target for Flipsheet's command line: the text after the program's
// name, which the guide takes as the printer driver's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "flipsheet/flipsheet_app.h"
#include "platform_testing/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string line = platform_testing::WideInput(data, size);
    if (ArgumentText(line).size() > line.size())
        std::abort();
    return 0;
}
