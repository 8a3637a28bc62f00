// libFuzzer target for device modes that come from outside (applications,
// the spooler, stored printer defaults): the shared record reader and its
// range rules, the merge into the working device mode, conversion to and from
// callers' sizes and the repair of a private part.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devmode/devmode_rules.h"
#include "devmode/printer_devmode.h"
#include "model/default_devmode.h"
#include "model/devmode_convert.h"
#include "model/devmode_merge.h"
#include "model/validate_devmode.h"
#include "platform_testing/temp_machine.h"

namespace {

using Record = std::vector<std::uint8_t>;

const Record& defaultDevmode() {
    static platform_testing::TempMachine machine;
    static const Record dm = [] {
        Record r(devmode::kDevmodeSize, 0);
        InitDefaultDevmode(r, u"Own");
        return r;
    }();
    return dm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    devmode::ConstBytes incoming(data, size);
    const Record& defaults = defaultDevmode();

    devmode::PrinterDevmode shared = devmode::PrinterDevmode::FromBytes(incoming);
    devmode::ReadPublicDevmode(incoming);
    for (const auto& rule : devmode::PrivateRangeRules())
        devmode::ApplyRangeRule(shared.priv(), rule);
    for (const auto& rule : devmode::WatermarkRangeRules())
        devmode::ApplyRangeRule(shared.watermark(), rule);

    Record working = defaults;
    MergePrinterDevmode(working, incoming);
    Record target = defaults;
    ConvertDevmode(target, incoming);
    // Out in the current form, into a buffer as large as the caller's record.
    Record out(size);
    CopyDevmodeOut(working, out);

    Record priv(incoming.size() > devmode::kPublicSize ? incoming.begin() + devmode::kPublicSize : incoming.end(),
                incoming.end());
    priv.resize(devmode::kDevmodeSize - devmode::kPublicSize);
    ValidatePrivateDevmode(priv);
    return 0;
}
