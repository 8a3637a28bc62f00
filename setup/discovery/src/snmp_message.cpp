#include "setup_discovery/snmp_message.h"

#include <algorithm>

#include "platform/bytes.h"

namespace {

constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kObjectId = 0x06;
constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kGetResponse = 0xA2;
// Longer length fields than four bytes can't fit a datagram.
constexpr std::uint8_t kMaxLengthBytes = 4;

struct Element {
    std::uint8_t tag = 0;
    SnmpBytes content;
};

// The element at the reader's position, which moves past it; none when its
// tag or length is malformed or its content runs past what holds it.
std::optional<Element> ReadElement(platform::ByteReader& r) {
    Element e;
    e.tag = r.u8();
    const std::uint8_t first = r.u8();
    if (!r.ok() || (e.tag & 0x1F) == 0x1F) // tags of several bytes are not SNMP's
        return std::nullopt;
    std::size_t length = first;
    if (first & 0x80) {
        const std::uint8_t count = first & 0x7F;
        if (count == 0 || count > kMaxLengthBytes) // 0: the indefinite form, not allowed here
            return std::nullopt;
        length = 0;
        for (std::uint8_t i = 0; i < count; ++i)
            length = length << 8 | r.u8();
    }
    if (!r.ok() || length > r.remaining())
        return std::nullopt;
    e.content = r.view(length);
    return e;
}

std::optional<Element> ReadElement(platform::ByteReader& r, std::uint8_t tag) {
    std::optional<Element> e = ReadElement(r);
    if (e && e->tag != tag)
        return std::nullopt;
    return e;
}

// Hands each binding of the list to `take(binding)` until it returns false;
// false when a binding is malformed.
template <class Take> bool ForEachBinding(SnmpBytes list, Take take) {
    platform::ByteReader l(list);
    while (!l.atEnd()) {
        const std::optional<Element> binding = ReadElement(l, kSequence);
        if (!binding)
            return false;
        platform::ByteReader b(binding->content);
        const std::optional<Element> oid = ReadElement(b, kObjectId);
        const std::optional<Element> value = oid ? ReadElement(b) : std::nullopt;
        if (!value)
            return false;
        if (!take(SnmpBinding{oid->content, value->tag, value->content}))
            return true;
    }
    return true;
}

} // namespace

std::optional<SnmpResponse> ReadSnmpResponse(SnmpBytes datagram) {
    platform::ByteReader outer(datagram);
    const std::optional<Element> message = ReadElement(outer, kSequence);
    if (!message)
        return std::nullopt;
    platform::ByteReader m(message->content);
    const std::optional<Element> version = ReadElement(m, kInteger);
    const std::optional<Element> community = version ? ReadElement(m, kOctetString) : std::nullopt;
    const std::optional<Element> pdu = community ? ReadElement(m, kGetResponse) : std::nullopt;
    if (!pdu)
        return std::nullopt;
    platform::ByteReader p(pdu->content);
    for (int i = 0; i < 3; ++i) // request id, error status, error index
        if (!ReadElement(p, kInteger))
            return std::nullopt;
    const std::optional<Element> list = ReadElement(p, kSequence);
    if (!list || !ForEachBinding(list->content, [](const SnmpBinding&) { return true; }))
        return std::nullopt;
    return SnmpResponse{community->content, list->content};
}

std::vector<SnmpBinding> SnmpBindings(const SnmpResponse& response) {
    std::vector<SnmpBinding> bindings;
    ForEachBinding(response.bindingList, [&](const SnmpBinding& b) {
        bindings.push_back(b);
        return true;
    });
    return bindings;
}

std::optional<SnmpBytes> BoundValue(const SnmpResponse& response, SnmpBytes oid, std::uint8_t valueTag) {
    std::optional<SnmpBytes> found;
    ForEachBinding(response.bindingList, [&](const SnmpBinding& b) {
        if (b.valueTag == valueTag && std::equal(b.oid.begin(), b.oid.end(), oid.begin(), oid.end()))
            found = b.value;
        return !found;
    });
    return found;
}
