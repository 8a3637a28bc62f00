// libFuzzer target for INF files as the device and driver-store calls read
// them: the parse, then every value a driver install looks up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/inf_file.h"
#include "platform/win_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::devices;
    const std::vector<BYTE> bytes(data, data + size);
    InfFile inf;
    if (ParseInf(u"C:\\Windows\\INF\\fuzz.inf", bytes, inf) != ERROR_SUCCESS)
        return 0;
    for (const InfModel& model : inf.models) {
        for (const char16_t* key : {u"DriverFile", u"DataFile", u"ConfigFile", u"CopyFiles", u"LanguageMonitor"})
            for (const auto& item : SplitCommas(Expand(inf, Value(inf, model.installSection, key))))
                Names(inf, &item);
        for (const auto& id : model.hardwareIds)
            ModelFor(inf, id);
    }
    Names(inf, nullptr);
    return 0;
}
