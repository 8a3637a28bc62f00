#include "fax_trace.h"

#include "platform/debug_log.h"
#include "platform/format.h"

void FaxTrace(std::u16string_view text, int kind) {
    const char16_t* format = kind == kTraceEnter   ? u"%s%s -->\r\n"
                             : kind == kTraceLeave ? u"%s%s <--\r\n"
                                                   : u"%s%s \r\n";
    std::u16string line = platform::Format(format, u"[FaxContacts]", std::u16string(text));
    OutputDebugStringW(line.c_str());
}
