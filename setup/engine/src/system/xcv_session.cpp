#include "system/xcv_session.h"

#include <string>

#include "platform/bytes.h"
#include "platform/spooler.h"

XcvSession::XcvSession(std::u16string_view accessName) {
    std::u16string name(accessName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(name.c_str(), &handle_, &defaults))
        handle_ = nullptr;
}

XcvSession::~XcvSession() {
    if (handle_)
        ClosePrinter(handle_);
}

bool XcvSession::Send(std::u16string_view command, const std::vector<BYTE>& input, DWORD outputBytes, DWORD& status) {
    std::u16string name(command);
    std::vector<BYTE> in(input), out(outputBytes);
    DWORD needed = 0;
    status = 0;
    return XcvDataW(handle_, name.c_str(), in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                    out.empty() ? nullptr : out.data(), outputBytes, &needed, &status) != FALSE;
}

std::vector<BYTE> PortNameInput(std::u16string_view name) {
    std::vector<BYTE> bytes;
    platform::ByteWriter writer(bytes);
    writer.u16string(name);
    writer.u16le(0);
    return bytes;
}
