// The byte pipe behind a device interface: a program opens the interface's
// path ("\\?\USB#VID_...#{class}") with CreateFileW and reads and writes it,
// overlapped or not, as it would a USB printing interface. The device's side
// is played by whoever serves the path (a simulated device in tests).
//
// Each write of the program goes to the device at once, which takes some or
// all of its bytes (fewer is a short write). Each read takes what the device
// answers at that moment, at most the bytes asked for (the rest of a longer
// answer waits for the next read); an empty answer completes the read with
// no bytes, as an idle device does. While the device has no answer the read
// stays pending (an overlapped read reports ERROR_IO_PENDING) until the
// device has one, the read is cancelled or the handle is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class DeviceEndpoint {
public:
    virtual ~DeviceEndpoint() = default;
    // The program wrote `bytes`: how many of them the device took.
    virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;
    // The program reads at most `maxBytes`: the device's answer, or nothing
    // while it has none. The pipe calls its endpoint one call at a time.
    virtual std::optional<std::vector<std::uint8_t>> Read(std::size_t maxBytes) = 0;
};

// Serves the interface path (compared without case) with `endpoint`; a null
// endpoint stops serving it, and opens of the path then fail with
// ERROR_FILE_NOT_FOUND. Handles already open keep their endpoint.
void ServeDeviceInterface(const std::u16string& interfacePath, std::shared_ptr<DeviceEndpoint> endpoint);
// The device has something to say: pending reads of the path ask it again.
// Never call it from inside the endpoint's own Write or Read.
void DeviceAnswerReady(const std::u16string& interfacePath);

} // namespace platform
