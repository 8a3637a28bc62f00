// libFuzzer target: any bytes through the settings file parser, and what
// parses, whole or salvaged from damage, through the writer and the parser
// again: it must read back whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cfgfile/cfg_text.h"

namespace {

using namespace printprops;

void ReadWriteRead(const std::uint8_t* data, std::size_t size, const CfgEntryLength& entryLength) {
    std::unique_ptr<CfgObject> root;
    const CfgParseResult read = ParseCfgText({data, size}, root, entryLength);
    if (read != CfgParseResult::Ok && read != CfgParseResult::Salvaged)
        return;
    std::string written;
    AppendCfgText(*root, written);
    std::unique_ptr<CfgObject> again;
    if (ParseCfgText({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, again, entryLength) !=
        CfgParseResult::Ok)
        std::abort(); // what we write must read back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadWriteRead(data, size, {});
    // Entries under an object named "n" must hold 3 bytes, as a settings
    // file's sections fix their records' sizes.
    ReadWriteRead(data, size, [](const CfgObject& parent, std::string_view) -> std::size_t {
        return parent.name == "n" ? 3 : 0;
    });
    return 0;
}
