// libFuzzer target for shell links (.lnk) as the shell reads them; what
// reads back is written again and must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/shell_link_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::shell;
    LinkData link;
    if (!DecodeLink(std::vector<std::uint8_t>(data, data + size), link))
        return 0;
    LinkData again;
    if (!DecodeLink(EncodeLink(link), again) || again.target != link.target ||
        again.arguments != link.arguments || again.description != link.description ||
        again.workingDirectory != link.workingDirectory || again.iconLocation != link.iconLocation ||
        again.iconIndex != link.iconIndex)
        std::abort();
    return 0;
}
