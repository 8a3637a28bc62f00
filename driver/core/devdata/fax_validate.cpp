// Fax build's VaildateSetUIData: the fax plug-in leaves the private part zero,
// and the fax back end has no N-up or poster writer, so the record is put into
// the range the fax page output can honour.
#include "backend_hooks.h"
#include "paper_table.h"

using namespace devmode;

BOOL VaildateSetUIData(PrinterDevmode& dm) {
    Bytes pb = dm.bytes();
    Bytes pv = dm.priv();
    Set(pv, priv::Signature, kPrivSignature);
    Set(pv, priv::ColorMode, 1);
    SHORT duplex = Get(pv, priv::Duplex);
    if (duplex != 1 && duplex != 5) {
        Set(pv, priv::Duplex, 1);
    }
    std::int32_t scaleRadio = Get(pv, priv::ScaleRadio);
    if (scaleRadio < 25 || scaleRadio > 400) {
        Set(pv, priv::ScaleRadio, 100);
    }
    // Faxes print one page per sheet: 2, 4 or 9 pages per sheet would give no
    // output at all and a poster a garbled one, both reported as success.
    Set(pv, priv::MultipleUp, 1);
    SHORT thickness = Get(pv, priv::Thickness);
    if (thickness < 0 || thickness > 4) {
        Set(pv, priv::Thickness, 2);
    }
    // A zoom other than 100 would shrink or enlarge the fax page.
    Set(pv, priv::Zoom, 100);
    Set(pb, pub::dmPrintQuality, 200);
    int row = GetPaperArrayIndex(Get(pb, pub::dmPaperSize), PaperTable);
    if (row >= 0 && PaperTable[row].manualFeed != 0) {
        Set(pb, pub::dmDefaultSource, 4);
    }
    return TRUE;
}
