// The device link over USB: the USB printing interface behind the fax
// queue's "USBnnn" port, opened overlapped. Reads are made only when asked
// for (after a request, and while a reply is incomplete); each read that
// brings bytes hands them to a sink on the link's reader thread, and a read
// that brings none is tried again a second later while the link is open.
// Every overlapped read or write that does not end within its wait is
// cancelled and waited for, so none outlives its buffer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/win_types.h"

inline constexpr DWORD kUsbWaitMs = 20000;
inline constexpr DWORD kUsbRetryMs = 1000;
inline constexpr DWORD kUsbReadSize = 65535;

// The device path of the present USB printing interface whose port number
// gives `portName` ("USB001", compared without case); interfaces of the
// "dot4" kind are passed over. Empty when none.
std::u16string FindUsbPrintInterface(const std::u16string& portName);
// The interface behind the port of the printer named exactly `printerName`;
// empty when there is no such printer, its port is not a "USB" port or no
// interface serves the port.
std::u16string UsbInterfaceOfPrinter(const std::u16string& printerName);

class UsbDeviceLink {
public:
    using ChunkSink = std::function<void(std::span<const std::uint8_t> chunk)>;

    explicit UsbDeviceLink(ChunkSink sink) : sink_(std::move(sink)) {}
    ~UsbDeviceLink() { Close(); }
    UsbDeviceLink(const UsbDeviceLink&) = delete;
    UsbDeviceLink& operator=(const UsbDeviceLink&) = delete;

    // Opens the interface (an open link is closed first) and starts the reader.
    bool Open(const std::u16string& interfacePath);
    // Writes every byte, continuing short writes; false when a write moves
    // nothing within its wait or fails.
    bool Send(std::span<const std::uint8_t> bytes);
    // Asks the reader for the next chunk.
    void RequestRead();
    // Stops and joins the reader, then closes the interface.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    void ReadLoop();
    // One overlapped operation on the handle, cancelled when it does not end
    // within kUsbWaitMs; the bytes it moved.
    DWORD Transfer(bool write, void* buffer, DWORD size);

    ChunkSink sink_;
    HANDLE handle_ = nullptr;
    std::mutex mutex_; // guards readWanted_ and quit_
    std::condition_variable wake_;
    bool readWanted_ = false;
    bool quit_ = false;
    std::thread reader_;
};
