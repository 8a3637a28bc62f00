// libFuzzer target: any bytes as an SNMP answer to each of our queries.
#include <cstdint>
#include <cstdlib>

#include "setup_discovery/snmp_message.h"
#include "setup_discovery/snmp_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    if (const auto response = ReadSnmpResponse(datagram)) {
        for (const SnmpBinding& b : SnmpBindings(*response)) // every part lies within the input
            if (b.oid.data() < data || b.value.data() + b.value.size() > data + size)
                std::abort();
    }
    if (IsSnmpIdentityReply(datagram) != (CheckSnmpReplyLong(datagram) || CheckSnmpReplyShort(datagram)))
        std::abort();
    const std::size_t modelChars = size == 0 ? 0 : data[0];
    if (SnmpNameTail(datagram, modelChars).value_or("").size() > kNameTailLimit)
        std::abort();
    if (SnmpDescription(datagram).value_or("").size() > size)
        std::abort();
    return 0;
}
