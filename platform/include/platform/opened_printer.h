// A printer opened by name for the length of one call, closed with the object.
#pragma once

#include "platform/spooler.h"

class OpenedPrinter {
public:
    // access 0: the default access.
    OpenedPrinter(LPCWSTR name, ACCESS_MASK access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        if (!OpenPrinterW(name, &handle_, access != 0 ? &defaults : nullptr))
            handle_ = nullptr;
    }
    ~OpenedPrinter() {
        if (handle_ != nullptr)
            ClosePrinter(handle_);
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};
