#include "model/known_paper.h"

#include "devmode/devmode_layout.h"
#include "model/paper_table.h"

using namespace devmode;

bool SetKnownPaper(Bytes publicPart, int id) {
    SHORT width = 0;
    SHORT length = 0;
    if (IsTablePaper(id)) {
        PaperRecord paper{};
        GetPaperDimensions({}, id, paper);
        width = PixelsToTenthsMm(paper.width);
        length = PixelsToTenthsMm(paper.height);
    } else if (!StoredCustomPaperTenths(id, width, length)) {
        return false;
    }
    Set(publicPart, pub::dmPaperSize, static_cast<std::int16_t>(id));
    Set(publicPart, pub::dmPaperWidth, width);
    Set(publicPart, pub::dmPaperLength, length);
    return true;
}
