// Serves a DeviceSimulator on the byte pipe of a USB printing interface:
// each chunk of the device's answer is one read's worth, handed out as the
// program reads, optionally after empty reads, and writes may be taken short.
#pragma once

#include <deque>
#include <mutex>

#include "device_simulator.h"
#include "platform/device_pipe.h"

struct UsbServingScript {
    std::size_t emptyReadsFirst = 0; // reads answered with no bytes before each answer
    std::size_t writeLimit = 0;      // most bytes taken a write; 0: all
};

class SimulatorUsbEndpoint : public platform::DeviceEndpoint {
public:
    explicit SimulatorUsbEndpoint(DeviceSimulator& device, UsbServingScript script = {})
        : device_(device), script_(script) {}

    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::optional<std::vector<std::uint8_t>> Read(std::size_t maxBytes) override;

    // Runs `action` with the device locked against the program's reads and writes.
    template <typename F> auto WithDevice(F action) {
        std::lock_guard lock(mutex_);
        return action(device_);
    }
    // Writes the program made, and how many reads it made.
    std::size_t Writes() const;
    std::size_t Reads() const;

private:
    DeviceSimulator& device_;
    const UsbServingScript script_;
    mutable std::mutex mutex_;
    std::deque<std::vector<std::uint8_t>> answers_; // an empty one is an empty read
    std::size_t writes_ = 0;
    std::size_t reads_ = 0;
};
