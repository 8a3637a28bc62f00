#include "setup_engine/install_context.h"

#include <algorithm>

#include "platform/format.h"

namespace {
// The wizard takes at most this many characters of a model or port name.
constexpr std::size_t kChosenChars = 199;
} // namespace

void SetChosenModel(InstallContext& context, std::u16string_view model) {
    platform::CopyTruncated(model.substr(0, std::min(model.size(), kChosenChars)), context.chosenModel,
                            kModelNameChars);
}

void SetChosenUsbPort(InstallContext& context, std::u16string_view port) {
    platform::CopyTruncated(port.substr(0, std::min(port.size(), kChosenChars)), context.chosenUsbPort,
                            kModelNameChars);
}

NetInstallEntry MakeNetInstallEntry(std::u16string_view queueName, std::u16string_view address,
                                    std::u16string_view portName) {
    NetInstallEntry entry{};
    platform::CopyTruncated(queueName, entry.queueName, kNetTextChars);
    platform::CopyTruncated(address, entry.address, kNetTextChars);
    platform::CopyTruncated(portName, entry.portName, kNetTextChars);
    return entry;
}
