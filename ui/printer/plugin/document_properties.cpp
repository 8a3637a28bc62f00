// The device-mode query of DrvDocumentPropertySheets (no sheet info).
#include "plugin/document_properties.h"

#include "devmode/devmode_layout.h"
#include "model/devmode_convert.h"
#include "plugin/ui_context.h"

namespace {

constexpr LONG kDevmodeBytes = static_cast<LONG>(devmode::kDevmodeSize);

} // namespace

LONG QueryDevmode(DOCUMENTPROPERTYHEADER* header) {
    if (header == nullptr) {
        return 0;
    }
    header->cbOut = static_cast<DWORD>(kDevmodeBytes);
    if (header->fMode == 0 || header->pdmOut == nullptr) {
        return kDevmodeBytes;
    }
    UiContextPtr context(CreateUiContext(header->hPrinter, header->pdmIn));
    if (!context) {
        return -1;
    }
    if (header->fMode & (DM_UPDATE | DM_COPY)) {
        // The caller's output holds the size this query answered.
        devmode::Bytes out(reinterpret_cast<std::uint8_t*>(header->pdmOut), devmode::kDevmodeSize);
        if (!CopyDevmodeOut(context->devmode, out)) {
            return -1;
        }
    }
    return 1;
}

