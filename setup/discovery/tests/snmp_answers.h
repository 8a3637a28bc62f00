// SNMP answers as agents write them, for the tests' peers and readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace discovery_testing {

// How the answer writes its lengths: each as short as it can be (one byte
// below 128, then 0x81 n, then 0x82 n n), or those of the sequences and
// the PDU in two bytes (0x82 n n) whatever their size.
enum class BerLengths { Shortest, TwoBytes };

// An SNMPv1 GetResponse binding 1.3.6.1.2.1.1.`arc`.0 to a value of tag
// `valueTag` (0x04 text, 0x06 object identifier).
std::string SnmpGetResponse(std::uint8_t arc, std::uint8_t valueTag, std::string_view value,
                            BerLengths lengths = BerLengths::Shortest, std::string_view community = "public");

// The content octets of the maker's sysObjectID with a model arc behind it,
// and of the second enterprise's.
std::string MakerObjectId();
std::string SecondObjectId();

} // namespace discovery_testing
