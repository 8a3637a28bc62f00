// The devices that answered the SNMP identity broadcast on one interface,
// in the order they answered (one device may appear more than once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kMaxSnmpResponders = 128;

class SnmpResponders {
public:
    // False, and nothing kept, once 128 responders are listed.
    bool add(std::uint32_t address) {
        if (addresses_.size() >= kMaxSnmpResponders)
            return false;
        addresses_.push_back(address);
        return true;
    }
    const std::vector<std::uint32_t>& addresses() const { return addresses_; }

private:
    std::vector<std::uint32_t> addresses_;
};
