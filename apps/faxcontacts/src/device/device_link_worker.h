// The worker side of a phone-book transfer: the request thread that opens
// the device link (USB or TCP, as start-up chose) and sends a request, the
// USB link's reader (the TCP link's bytes are received on the window's
// notice), and the receive queue whose assembly thread hands each complete
// frame to the main window with a synchronous WM_PHONEBOOK_FRAME.
//
// Everything the request thread does with the link happens in the order the
// window asked: a new request first closes the last link and empties the
// receive queue, so no byte of an earlier transfer reaches a later one. The
// request carries bytes built on the window thread from the model, so the
// worker never reads the model.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "device/device_protocol.h"
#include "device/device_receive_queue.h"
#include "device/device_tcp_link.h"
#include "device/device_usb_link.h"
#include "platform/window.h"

// wParam: the frame (header and payload), valid during the call; lParam: the payload length.
inline constexpr UINT WM_PHONEBOOK_FRAME = WM_USER + 0x301;
// The link of request wParam could not be opened or broke while sending.
inline constexpr UINT WM_PHONEBOOK_LINK_FAILED = WM_USER + 0x302;
// Bytes wait on the TCP link's socket (wParam).
inline constexpr UINT WM_PHONEBOOK_SOCKET = WM_USER + 0x303;

// The device's TCP port, "9100"; tests point it at their simulated device.
extern std::string g_strDevicePort;

class DeviceLinkWorker {
public:
    // `window` receives the frames and failures; the link type, printer and
    // address are the start-up values at each request.
    explicit DeviceLinkWorker(HWND window);
    ~DeviceLinkWorker();
    DeviceLinkWorker(const DeviceLinkWorker&) = delete;
    DeviceLinkWorker& operator=(const DeviceLinkWorker&) = delete;

    // Window thread. Opens the link and sends the parts in order, each
    // traced as a begin and end pair under its name.
    struct Part {
        std::u16string trace;
        DeviceWrites writes;
    };
    void Request(std::uint64_t number, std::vector<Part> parts);
    // Closes the link after whatever was asked before.
    void CloseLink();
    // On the USB link, asks the reader for the next chunk; nothing on TCP.
    void RequestUsbRead();
    // WM_PHONEBOOK_SOCKET: receives what waits on the TCP link (window thread).
    void OnSocketNotify(UINT_PTR socket) { tcpLink_.OnNotify(socket); }
    // Ends every thread of the worker. On the window thread it keeps
    // answering the frames the assembly thread is sending meanwhile.
    void Stop();

private:
    struct Job {
        bool close = false;
        std::uint64_t number = 0;
        std::vector<Part> parts;
    };
    void Run();
    void Send(const Job& job);
    void CloseLinks();
    void DeliverFrame(std::span<const std::uint8_t> frame);

    HWND window_;
    std::atomic<bool> usb_ = false; // the link type of the last request
    std::mutex mutex_; // guards jobs_, quit_ and running_
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool quit_ = false;
    bool running_ = false;
    bool stopping_ = false; // no frame goes to the window once set (guarded by mutex_)
    // Set by Stop: ends the request thread's connect or send under way at once.
    HANDLE stopEvent_;
    DeviceReceiveQueue queue_;
    UsbDeviceLink usbLink_;
    TcpDeviceLink tcpLink_;
    std::thread thread_;
};
