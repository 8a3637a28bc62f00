// A stand-in for the printer's side of the phone-book exchange: it keeps a
// phone book, answers reads and writes as the device does, records every
// byte it receives and can be told to misbehave. The engine does no I/O;
// SimulatorTcpServer serves it on a loopback port.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "device/device_frames.h"
#include "phone_book/phone_book.h"

// How the simulated device misbehaves; the defaults answer correctly.
struct SimulatorScript {
    std::uint32_t speedDialStatus = 0; // status of the speed-dial read reply
    std::uint32_t groupStatus = 0;     // status of the group read reply
    std::uint32_t writeStatus = 0;     // status of the write reply
    bool silent = false;               // records requests, answers nothing
    bool replyCommand17First = false;  // a command-17 frame before each answer
    bool hugeLengthFirst = false;      // a header with length 0xFFFFFFFF before each answer
    std::size_t chunkSize = 0;         // answers cut into chunks of this size; 0: one chunk
};

class DeviceSimulator {
public:
    std::vector<Tag_PhoneInfo> entries;
    std::vector<Tag_GroupInfo> groups;
    SimulatorScript script;

    // Takes bytes from the PC; returns the chunks to send back.
    std::vector<std::vector<std::uint8_t>> Receive(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& ReceivedBytes() const { return received_; }
    int WritesStored() const { return writesStored_; }

    // A book of `entries` speed dials and `groups` groups with distinct texts.
    void FillBook(int entryCount, int groupCount);

private:
    void OnFrame(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& reply);

    FrameAssembler assembler_;
    std::vector<std::uint8_t> received_;
    std::optional<std::vector<Tag_PhoneInfo>> pendingEntries_;
    int writesStored_ = 0;
};

// Serves a DeviceSimulator on 127.0.0.1, one connection at a time.
class SimulatorTcpServer {
public:
    explicit SimulatorTcpServer(DeviceSimulator& device, std::uint16_t port = 0);
    ~SimulatorTcpServer();
    SimulatorTcpServer(const SimulatorTcpServer&) = delete;
    SimulatorTcpServer& operator=(const SimulatorTcpServer&) = delete;

    bool ok() const { return listener_ >= 0; }
    std::uint16_t port() const { return port_; }
    // Runs `action` with the device locked against the serving thread.
    template <typename F> auto WithDevice(F action) {
        std::lock_guard lock(mutex_);
        return action(device_);
    }
    void Stop();

private:
    void Serve();
    void ServeConnection(int connection);

    DeviceSimulator& device_;
    std::mutex mutex_;
    int listener_ = -1;
    int wake_[2] = {-1, -1}; // written by Stop to wake the serving thread
    std::uint16_t port_ = 0;
    std::thread thread_;
};
