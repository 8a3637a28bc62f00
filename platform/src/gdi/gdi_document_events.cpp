// The queue's printer interface library and the document events GDI sends it.
#include <algorithm>

#include "gdi_printer_internal.h"
#include "platform/libraries.h"

namespace platform::gdi {

void LoadPlugin(PrinterDevice& p, const std::u16string& configFile) {
    if (configFile.empty()) return;
    p.pluginModule = LoadLibraryW(configFile.c_str());
    if (!p.pluginModule) return;
    p.documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(
        reinterpret_cast<void (*)()>(GetProcAddress(p.pluginModule, "DrvDocumentEvent")));
    if (!p.documentEvent) return;
    // The library may name the events it wants; otherwise it gets every one.
    constexpr UINT kRoom = 32;
    std::vector<BYTE> buffer(sizeof(DOCEVENT_FILTER) + (kRoom - 1) * sizeof(DWORD), 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    filter->cbSize = static_cast<UINT>(buffer.size());
    filter->cElementsAllocated = kRoom;
    int result = p.documentEvent(p.printer, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                 static_cast<ULONG>(buffer.size()), filter);
    if (result == DOCUMENTEVENT_SUCCESS && filter->cElementsReturned <= kRoom) {
        p.filtered = true;
        p.wantedEvents.assign(filter->aDocEventCall, filter->aDocEventCall + filter->cElementsReturned);
    }
}

int DocumentEvent(PrinterDevice& p, HDC hdc, int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
    if (!p.documentEvent) return DOCUMENTEVENT_UNSUPPORTED;
    if (p.filtered && std::find(p.wantedEvents.begin(), p.wantedEvents.end(), static_cast<DWORD>(event)) ==
                          p.wantedEvents.end())
        return DOCUMENTEVENT_UNSUPPORTED;
    return p.documentEvent(p.printer, hdc, event, cbIn, in, cbOut, out);
}

} // namespace platform::gdi
