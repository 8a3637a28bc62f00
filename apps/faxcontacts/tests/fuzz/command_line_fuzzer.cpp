// libFuzzer target for the command line FaxProps starts FaxContacts with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command_line.h"
#include "platform_testing/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string line = platform_testing::WideInput(data, size);
    const FaxContactsArgs args = ParseFaxContactsCommandLine(line);
    ReadDecimalField(args.jobId);
    return 0;
}
