#include "device/device_link_worker.h"

#include "fax_trace.h"
#include "faxcontacts_globals.h"
#include "platform/format.h"
#include "platform/sync.h"
#include "platform/text.h"

std::string g_strDevicePort = "9100";

DeviceLinkWorker::DeviceLinkWorker(HWND window)
    : window_(window), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      queue_([this](std::span<const std::uint8_t> frame) { DeliverFrame(frame); },
             [this] {
                 if (usb_)
                     usbLink_.RequestRead();
             }),
      usbLink_([this](std::span<const std::uint8_t> chunk) {
          FaxTrace(platform::Format(u"USB Read = %d", static_cast<int>(chunk.size())));
          queue_.Push(chunk);
      }),
      tcpLink_(
          [this](std::span<const std::uint8_t> chunk) {
              FaxTrace(platform::Format(u"Socket Read = %d", static_cast<int>(chunk.size())));
              queue_.Push(chunk);
          },
          stopEvent_) {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

DeviceLinkWorker::~DeviceLinkWorker() {
    Stop();
    CloseHandle(stopEvent_);
}

void DeviceLinkWorker::Request(std::uint64_t number, std::vector<Part> parts) {
    usb_ = g_nLinkType == kLinkUsb;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({false, number, std::move(parts)});
    }
    wake_.notify_all();
}

void DeviceLinkWorker::CloseLink() {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({true, 0, {}});
    }
    wake_.notify_all();
}

void DeviceLinkWorker::RequestUsbRead() {
    if (usb_)
        usbLink_.RequestRead();
}

void DeviceLinkWorker::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            if (quit_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job.close)
            CloseLinks();
        else
            Send(job);
    }
}

void DeviceLinkWorker::CloseLinks() {
    usbLink_.Close();
    tcpLink_.Close();
}

void DeviceLinkWorker::Send(const Job& job) {
    // The last link's reader is joined before the queue is emptied: nothing
    // of the earlier transfer can follow.
    CloseLinks();
    queue_.Clear();
    const bool open = usb_ ? usbLink_.Open(UsbInterfaceOfPrinter(g_strPrinterName))
                           : tcpLink_.Open(platform::ToUtf8(g_strDeviceAddress), g_strDevicePort, window_,
                                           WM_PHONEBOOK_SOCKET);
    if (!open) {
        PostMessageW(window_, WM_PHONEBOOK_LINK_FAILED, static_cast<WPARAM>(job.number), 0);
        return;
    }
    bool sent = true;
    for (const Part& part : job.parts) {
        FaxTrace(part.trace, kTraceEnter);
        for (const std::vector<std::uint8_t>& bytes : part.writes) {
            sent = usb_ ? usbLink_.Send(bytes) : tcpLink_.Send(bytes);
            FaxTrace(platform::Format(u"SendMsg %d Bytes", sent ? static_cast<int>(bytes.size()) : 0));
            if (!sent)
                break;
        }
        FaxTrace(part.trace, kTraceLeave);
        if (!sent)
            break;
    }
    if (!sent) {
        PostMessageW(window_, WM_PHONEBOOK_LINK_FAILED, static_cast<WPARAM>(job.number), 0);
        return;
    }
    if (usb_)
        usbLink_.RequestRead();
}

void DeviceLinkWorker::DeliverFrame(std::span<const std::uint8_t> frame) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
    }
    SendMessageW(window_, WM_PHONEBOOK_FRAME, reinterpret_cast<WPARAM>(frame.data()),
                 static_cast<LPARAM>(frame.size() - kMsgHeadSize));
}

void DeviceLinkWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        quit_ = true;
        stopping_ = true;
    }
    SetEvent(stopEvent_);
    wake_.notify_all();
    thread_.join();
    CloseLinks();
    // The assembly thread may be sending a frame to this very thread's
    // window: keep answering sent messages until it has ended.
    std::atomic<bool> ended = false;
    std::thread stopper([&] {
        queue_.Stop();
        ended = true;
    });
    while (!ended) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::yield();
    }
    stopper.join();
}
