// libFuzzer target for the fax job information file the address book leaves
// for the driver: signature, fax numbers and cover page.
#include <cstddef>
#include <cstdint>

#include "intake/fax_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FAXDEVDATA dev{};
    FAXJOBSTATE job{};
    ParseFaxInfo(std::span<const std::uint8_t>(data, size), 7, dev, job);
    return 0;
}
