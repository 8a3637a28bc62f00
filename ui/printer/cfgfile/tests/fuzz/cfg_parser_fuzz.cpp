// libFuzzer target: any bytes through the settings file parser, and what
// parses, whole or salvaged from damage, through the writer and the parser
// again: it must read back whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cfgfile/cfg_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace printprops;
    std::unique_ptr<CfgObject> root;
    const CfgParseResult read = ParseCfgText({data, size}, root);
    if (read != CfgParseResult::Ok && read != CfgParseResult::Salvaged)
        return 0;
    std::string written;
    AppendCfgText(*root, written);
    std::unique_ptr<CfgObject> again;
    if (ParseCfgText({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, again) !=
        CfgParseResult::Ok)
        std::abort(); // what we write must read back
    return 0;
}
