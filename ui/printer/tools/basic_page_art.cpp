#include "basic_page_art.h"

#include <cmath>
#include <string>

namespace picture_art {
namespace {

constexpr double kRatio = 1.4142;

// A small page with a number and a few lines.
void DrawNumberedPage(cairo_t* cr, const Box& b, const std::string& number, Rgb fill) {
    DrawSheet(cr, b, fill);
    const Box inner = b.Inset(std::max(2.0, std::min(b.w, b.h) * 0.14));
    DrawTextLines(cr, Box{inner.x, inner.y, inner.w, inner.h * 0.3}, 2);
    DrawLabel(cr, number, b.cx(), inner.y + inner.h * 0.68, std::min(b.w, b.h) * 0.5, kInk);
}

// Rings where two pages are bound together, along the edge from (x0, y0) to (x1, y1).
void DrawBinding(cairo_t* cr, double x0, double y0, double x1, double y1) {
    SetColour(cr, kAccent);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int rings = std::max(2, static_cast<int>(length / 6));
    for (int i = 0; i < rings; ++i) {
        const double t = (i + 0.5) / rings;
        cairo_arc(cr, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.6, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

} // namespace

void DrawDuplex(Canvas& canvas, const DuplexPicture& p) {
    cairo_t* cr = canvas.cr();
    const double W = canvas.width(), H = canvas.height();
    const bool portrait = p.orientation != 2;
    // Pages joined along a vertical edge stand side by side, along a
    // horizontal edge one above the other.
    const bool sideBySide = p.duplex == 1 || (portrait ? p.duplex == 2 : p.duplex == 3);
    const double gap = p.duplex == 1 ? 7 : 0;
    double pw, ph;
    if (sideBySide) {
        ph = H - 8;
        pw = portrait ? ph / kRatio : ph * kRatio;
        if (2 * pw + gap > W - 16) {
            pw = (W - 16 - gap) / 2;
            ph = portrait ? pw * kRatio : pw / kRatio;
        }
    } else {
        ph = (H - 8) / 2;
        pw = portrait ? ph / kRatio : ph * kRatio;
    }
    const double totalW = sideBySide ? 2 * pw + gap : pw;
    const double totalH = sideBySide ? ph : 2 * ph;
    const double x = std::round((W - totalW) / 2 - (p.rotatedFeed ? 6 : 0)),
                 y = std::round((H - totalH) / 2) - 1;
    const Box first{x, y, pw, ph};
    const Box second = sideBySide ? Box{x + pw + gap, y, pw, ph} : Box{x, y + ph, pw, ph};
    // Two-sided: the second page is the first one's back.
    DrawNumberedPage(cr, first, "1", kPaper);
    DrawNumberedPage(cr, second, "2", p.duplex == 1 ? kPaper : kBackSide);
    if (p.duplex == 1)
        return;
    if (sideBySide) {
        DrawBinding(cr, second.x, second.y + 1, second.x, second.y + ph - 1);
        DrawCurvedArrow(cr, first.cx(), first.y + 2, second.cx(), second.y + 2, 5, kAccent);
    } else {
        DrawBinding(cr, second.x + 1, second.y, second.x + pw - 1, second.y);
        DrawCurvedArrow(cr, first.x + pw + 1, first.cy(), second.x + pw + 1, second.cy(), -6, kAccent);
    }
    if (p.rotatedFeed) { // the sheet goes in turned: an arrow along its feed
        const double ax = x + totalW + 6;
        DrawArrow(cr, Points{{ax, y + totalH - 4}, {ax + 10, y + totalH - 4}}, 1.5, kEdge);
    }
}

void DrawCollate(Canvas& canvas, const CollatePicture& p) {
    cairo_t* cr = canvas.cr();
    const double W = canvas.width(), H = canvas.height();
    // Rows of fanned sheets as they lie in the tray: collated copies are
    // rows 1 2 3, uncollated ones rows of the same page.
    const int rows = p.collate ? 2 : 3;
    const int perRow = p.collate ? 3 : 2;
    const double cardH = 17, cardW = 13, step = 8, rowGap = p.collate ? 8 : 3;
    const double rowsH = rows * cardH + (rows - 1) * rowGap;
    const double rowW = cardW + (perRow - 1) * step;
    const double top = std::round((H - rowsH) / 2), left = std::round((W - rowW) / 2);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < perRow; ++c) {
            int page = p.collate ? c + 1 : r + 1;
            if (p.reverse)
                page = (p.collate ? perRow : rows) + 1 - page;
            const Box card{left + c * step, top + r * (cardH + rowGap), cardW, cardH};
            DrawSheet(cr, card, kPaper, c == perRow - 1);
            DrawLabel(cr, std::to_string(page), card.x + 4.5, card.cy(), 9, kInk);
        }
}

} // namespace picture_art
