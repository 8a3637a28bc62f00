#include "sheet_preview_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace picture_art {
namespace {

constexpr double kPaperRatio = 1.4142; // A-series sheets

struct Grid {
    int columns;
    int rows;
};

// The cell (column, row) of the index-th page in the order.
std::pair<int, int> CellOf(int index, int order, Grid g) {
    if (g.columns * g.rows == 2) { // two pages: along the sheet's long side
        const int along = order == 1 ? 1 - index : index;
        return g.columns == 2 ? std::pair{along, 0} : std::pair{0, along};
    }
    switch (order) {
    case 1:
        return {index / g.rows, index % g.rows};
    case 2:
        return {g.columns - 1 - index % g.columns, index / g.columns};
    case 3:
        return {g.columns - 1 - index / g.rows, index % g.rows};
    default:
        return {index % g.columns, index / g.columns};
    }
}

Box CellBox(const Box& area, Grid g, double gap, int column, int row) {
    const double w = (area.w - gap * (g.columns - 1)) / g.columns;
    const double h = (area.h - gap * (g.rows - 1)) / g.rows;
    return {area.x + column * (w + gap), area.y + row * (h + gap), w, h};
}

void DrawPaper(Canvas& canvas) {
    DrawSheet(canvas.cr(), Box{0, 0, double(canvas.width()), double(canvas.height())}, kPaper, false);
}

// The order shown by an arrow through the cells' centres, and each cell's
// number over it.
void DrawOrder(cairo_t* cr, const Box& area, Grid g, double gap, int order, bool arrow, double numberSize,
               int quarterTurns, bool badges) {
    Points path;
    for (int i = 0; i < g.columns * g.rows; ++i) {
        const auto [c, r] = CellOf(i, order, g);
        const Box cell = CellBox(area, g, gap, c, r);
        path.emplace_back(cell.cx(), cell.cy());
    }
    if (arrow)
        DrawArrow(cr, path, std::max(1.5, numberSize / 9), kAccent, 0.75);
    for (int i = 0; i < static_cast<int>(path.size()); ++i) {
        const std::string number = std::to_string(i + 1);
        if (badges) {
            SetColour(cr, kAccent);
            cairo_arc(cr, path[i].first, path[i].second, numberSize * 0.75, 0, 2 * M_PI);
            cairo_fill(cr);
            DrawLabel(cr, number, path[i].first, path[i].second, numberSize, kPaper, quarterTurns);
        } else {
            DrawLabel(cr, number, path[i].first, path[i].second, numberSize, kInk, quarterTurns, true);
        }
    }
}

void DrawPagesPerSheet(Canvas& canvas, const SheetPreview& p) {
    cairo_t* cr = canvas.cr();
    const bool landscape = IsLandscapeSheet(p);
    const Grid g = p.pagesPerSheet == 2 ? (landscape ? Grid{2, 1} : Grid{1, 2})
                                        : (p.pagesPerSheet == 9 ? Grid{3, 3} : Grid{2, 2});
    const double margin = std::round(std::min(canvas.width(), canvas.height()) * 0.06);
    const double gap = p.pagesPerSheet == 9 ? 3 : 5;
    const Box area{margin, margin, canvas.width() - 2 * margin, canvas.height() - 2 * margin};
    double smallest = 1e9;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const Box cell = CellBox(area, g, gap, c, r);
            smallest = std::min({smallest, cell.w, cell.h});
            if (p.border) {
                SetColour(cr, kEdge);
                cairo_set_line_width(cr, 1.5);
                cairo_rectangle(cr, cell.x - 1, cell.y - 1, cell.w + 2, cell.h + 2);
                cairo_stroke(cr);
            }
            PageFace face;
            face.quarterTurns = p.quarterTurns;
            face.photo = std::min(cell.w, cell.h) >= 40;
            DrawPageFace(cr, cell.Inset(2), face);
        }
    DrawOrder(cr, area, g, gap, p.order, true, std::clamp(smallest * 0.42, 9.0, 30.0), p.quarterTurns, false);
}

void DrawPoster(Canvas& canvas, const SheetPreview& p) {
    cairo_t* cr = canvas.cr();
    const double margin = std::round(std::min(canvas.width(), canvas.height()) * 0.06);
    const Box area{margin, margin, canvas.width() - 2 * margin, canvas.height() - 2 * margin};
    PageFace face;
    face.quarterTurns = p.quarterTurns;
    DrawPageFace(cr, area.Inset(2), face);
    const Grid g{p.posterTiles, p.posterTiles};
    // The sheets the page is cut into.
    const double dash[] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    SetColour(cr, kAccent);
    cairo_set_line_width(cr, 1.2);
    for (int i = 1; i < p.posterTiles; ++i) {
        const double x = std::round(area.x + area.w * i / p.posterTiles) + 0.5;
        const double y = std::round(area.y + area.h * i / p.posterTiles) + 0.5;
        cairo_move_to(cr, x, area.y);
        cairo_line_to(cr, x, area.y + area.h);
        cairo_move_to(cr, area.x, y);
        cairo_line_to(cr, area.x + area.w, y);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (p.border) {
        SetColour(cr, kEdge);
        cairo_set_line_width(cr, 1.5);
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.columns; ++c) {
                const Box tile = CellBox(area, g, 0, c, r).Inset(1);
                cairo_rectangle(cr, tile.x, tile.y, tile.w, tile.h);
            }
        cairo_stroke(cr);
    }
    if (p.cropMarks) {
        // Short marks where the sheets meet, to cut along.
        SetColour(cr, kEdge);
        cairo_set_line_width(cr, 1);
        const double mark = std::max(3.0, margin * 0.8);
        for (int i = 0; i <= p.posterTiles; ++i)
            for (int k = 0; k <= p.posterTiles; ++k) {
                const double x = std::round(area.x + area.w * i / p.posterTiles) + 0.5;
                const double y = std::round(area.y + area.h * k / p.posterTiles) + 0.5;
                cairo_move_to(cr, x - mark, y);
                cairo_line_to(cr, x + mark, y);
                cairo_move_to(cr, x, y - mark);
                cairo_line_to(cr, x, y + mark);
            }
        cairo_stroke(cr);
    }
    const double tile = std::min(area.w, area.h) / p.posterTiles;
    DrawOrder(cr, area, g, 0, p.order, p.ordered, std::clamp(tile * 0.22, 7.0, 14.0), 0, true);
}

} // namespace

Size PaperSize(bool landscape, Size box) {
    if (landscape) {
        const int height = static_cast<int>(std::lround(box.width / kPaperRatio));
        if (height <= box.height)
            return {box.width, height};
        return {static_cast<int>(std::lround(box.height * kPaperRatio)), box.height};
    }
    const int width = static_cast<int>(std::lround(box.height / kPaperRatio));
    if (width <= box.width)
        return {width, box.height};
    return {box.width, static_cast<int>(std::lround(box.width * kPaperRatio))};
}

bool IsLandscapeSheet(const SheetPreview& p) {
    if (!p.poster && p.pagesPerSheet == 2)
        return p.orientation == 1;
    return p.orientation == 2;
}

void DrawSheetPreview(Canvas& canvas, const SheetPreview& p) {
    if (p.poster) {
        DrawPaper(canvas);
        DrawPoster(canvas, p);
    } else if (p.pagesPerSheet > 1) {
        DrawPaper(canvas);
        DrawPagesPerSheet(canvas, p);
    } else { // one page: the plain page of the advanced options
        DrawPageWithEffects(canvas, PageEffects{});
    }
}

void DrawPageWithEffects(Canvas& canvas, const PageEffects& effects) {
    DrawPaper(canvas);
    const double margin = std::round(std::min(canvas.width(), canvas.height()) * 0.09);
    PageFace face;
    face.quarterTurns = effects.rotated ? 2 : 0;
    face.mirrored = effects.mirrored;
    DrawPageFace(canvas.cr(), Box{0, 0, double(canvas.width()), double(canvas.height())}.Inset(margin), face);
    if (effects.negative) // inside the paper's edge, which stays as it is
        canvas.Invert(1, 1, canvas.width() - 1, canvas.height() - 1);
}

} // namespace picture_art
