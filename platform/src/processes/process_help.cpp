// Help requests, recorded with the shell's.
#include "platform/html_help.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "process_internal.h"

HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
    using namespace platform;
    if (command == HH_CLOSE_ALL || !file)
        return nullptr;
    // The topic commands give a text, the others a number.
    std::u16string argument = command == HH_DISPLAY_TOPIC && data
                                  ? std::u16string(reinterpret_cast<LPCWSTR>(data))
                                  : ToUtf16(std::to_string(data));
    ShellRequest request;
    request.verb = u"HtmlHelp";
    request.file = file;
    request.parameters = ToUtf16(std::to_string(command)) + u" " + argument;
    detail::AppendShellRequest(request);
    // Stands for the viewer's window; nothing waits on it.
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7ffe));
}
