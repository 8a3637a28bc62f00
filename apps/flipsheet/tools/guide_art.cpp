#include "guide_art.h"

#include <cmath>

namespace guide_pictures {
namespace {

using namespace picture_art;

constexpr Rgb kWindow{0.93, 0.95, 0.98};
constexpr Rgb kWindowLow{0.82, 0.88, 0.95};
constexpr Rgb kFrameLine{0.25, 0.4, 0.65};
constexpr Rgb kTitleTop{0.99, 0.93, 0.72};
constexpr Rgb kTitleLow{0.96, 0.8, 0.42};
constexpr Rgb kNote{1.0, 0.99, 0.95};
constexpr Rgb kNoteEdge{0.96, 0.93, 0.84};
constexpr Rgb kScene{0.96, 0.97, 0.99};
constexpr Rgb kBody{0.88, 0.89, 0.91};
constexpr Rgb kBodyDark{0.78, 0.8, 0.83};
constexpr Rgb kOpening{0.28, 0.3, 0.34};
constexpr Rgb kPanel{0.2, 0.22, 0.26};
constexpr Rgb kLight{0.2, 0.8, 0.3};

// Which printer the animation shows: the output tray under the scanner
// (this printer) or on top.
enum class Printer { WithScanner, TrayOnTop };

// Where the sheets leave the printer and where they go back in.
struct PrinterParts {
    Box output;
    Box cassette;
};

// The box filled with colours running from `from` at its left or top edge
// to `to` at the opposite one.
void Gradient(cairo_t* cr, const Box& b, bool downwards, Rgb from, Rgb to) {
    cairo_pattern_t* p = downwards ? cairo_pattern_create_linear(0, b.y, 0, b.y + b.h)
                                   : cairo_pattern_create_linear(b.x, 0, b.x + b.w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(p, 1, to.r, to.g, to.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void RoundedBox(cairo_t* cr, const Box& b, double radius, Rgb fill, Rgb edge) {
    const double r = std::min(radius, std::min(b.w, b.h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + b.w - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.x + r, b.y + b.h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    SetColour(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The printer's control panel with its ready light.
void DrawControlPanel(cairo_t* cr, const Box& panel) {
    RoundedBox(cr, panel, 1.5, kPanel, kPanel);
    SetColour(cr, kLight);
    cairo_arc(cr, panel.x + panel.w - 4, panel.cy(), 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
}

// The printer seen from the front, standing on its shadow.
PrinterParts DrawPrinter(cairo_t* cr, const Box& p, Printer kind) {
    cairo_save(cr);
    cairo_translate(cr, p.cx(), p.y + p.h + 1);
    cairo_scale(cr, p.w * 0.6, 5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_fill(cr);

    PrinterParts parts;
    if (kind == Printer::WithScanner) {
        const Box body{p.x, p.y + p.h * 0.36, p.w, p.h * 0.64};
        RoundedBox(cr, body, 4, kBody, kEdge);
        parts.output = Box{p.x + 7, p.y + p.h * 0.22, p.w - 14, p.h * 0.14};
        SetColour(cr, kOpening);
        cairo_rectangle(cr, parts.output.x, parts.output.y, parts.output.w, parts.output.h);
        cairo_fill(cr);
        const Box scanner{p.x, p.y, p.w, p.h * 0.22};
        RoundedBox(cr, scanner, 3, kBodyDark, kEdge);
        // The control panel on the scanner's front.
        DrawControlPanel(cr, Box{p.x + p.w * 0.6, p.y + p.h * 0.07, p.w * 0.32, p.h * 0.09});
    } else {
        const Box body{p.x, p.y + p.h * 0.12, p.w, p.h * 0.88};
        RoundedBox(cr, body, 5, kBody, kEdge);
        parts.output = Box{p.x + 12, body.y + 4, p.w - 24, p.h * 0.1};
        SetColour(cr, kOpening);
        cairo_rectangle(cr, parts.output.x, parts.output.y, parts.output.w, parts.output.h);
        cairo_fill(cr);
        DrawControlPanel(cr, Box{p.x + p.w * 0.68, p.y + p.h * 0.32, p.w * 0.24, p.h * 0.08});
    }
    // The paper cassette's drawer with its grip.
    parts.cassette = Box{p.x + 6, p.y + p.h * 0.72, p.w - 12, p.h * 0.22};
    RoundedBox(cr, parts.cassette, 2, kBodyDark, kEdge);
    RoundedBox(cr, Box{parts.cassette.cx() - 13, parts.cassette.y + parts.cassette.h * 0.35, 26, 4}, 2, kOpening,
               kOpening);
    return parts;
}

// Edges of sheets lying in a tray.
void DrawSheetEdges(cairo_t* cr, const Box& tray) {
    SetColour(cr, kPaper);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 3; ++i) {
        const double y = std::round(tray.y + tray.h - 3 - 2.5 * i) + 0.5;
        cairo_move_to(cr, tray.x + 4, y);
        cairo_line_to(cr, tray.x + tray.w - 4, y);
    }
    cairo_stroke(cr);
}

// A stack of printed sheets: the printed side with its page, or the blank back.
void DrawStack(cairo_t* cr, const Box& top, bool printedSide) {
    for (int behind = 3; behind >= 1; --behind)
        DrawSheet(cr, Box{top.x + 2.5 * behind, top.y + 2.5 * behind, top.w, top.h}, printedSide ? kPaper : kBackSide,
                  behind == 3);
    DrawSheet(cr, top, printedSide ? kPaper : kBackSide, false);
    if (printedSide)
        DrawPageFace(cr, top.Inset(std::max(4.0, top.w * 0.12)), PageFace{"1"});
}

// The guide's arrows are thicker than the pages' small ones.
void DrawBentArrow(cairo_t* cr, double x0, double y0, double x1, double y1, double bend) {
    DrawCurvedArrow(cr, x0, y0, x1, y1, bend, kAccent, 3);
}

// The step's number in a round badge at the upper left.
void DrawStepBadge(cairo_t* cr, int step) {
    SetColour(cr, kAccent);
    cairo_arc(cr, 38, 24, 10, 0, 2 * M_PI);
    cairo_fill(cr);
    DrawLabel(cr, std::to_string(step), 38, 24, 13, kPaper);
}

constexpr Box kPrinterBox{30, 62, 104, 100};

// 1: the printed sheets come out of the output tray.
void DrawTakeOut(cairo_t* cr, Printer kind) {
    const PrinterParts parts = DrawPrinter(cr, kPrinterBox, kind);
    DrawSheetEdges(cr, parts.output);
    const Box stack{160, 30, 50, 70};
    DrawStack(cr, stack, true);
    DrawBentArrow(cr, parts.output.x + parts.output.w - 6, parts.output.cy(), stack.x - 5, stack.cy() + 4, 11);
    DrawStepBadge(cr, 1);
}

// 2: the sheets are turned over about their long edge, as a book's page.
void DrawTurnOver(cairo_t* cr) {
    const Box printed{44, 56, 52, 74};
    const Box blank{152, 56, 52, 74};
    DrawStack(cr, printed, true);
    DrawStack(cr, blank, false);
    // A sheet half way round, seen from its edge.
    cairo_move_to(cr, 118, 66);
    cairo_line_to(cr, 132, 58);
    cairo_line_to(cr, 132, 138);
    cairo_line_to(cr, 118, 130);
    cairo_close_path(cr);
    SetColour(cr, kBackSide);
    cairo_fill_preserve(cr);
    SetColour(cr, kEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawBentArrow(cr, printed.cx(), printed.y - 6, blank.cx(), blank.y - 6, 44);
    DrawStepBadge(cr, 2);
}

// 3: the turned sheets go back into the paper cassette, blank side up.
void DrawPutBack(cairo_t* cr, Printer kind) {
    const PrinterParts parts = DrawPrinter(cr, kPrinterBox, kind);
    DrawSheetEdges(cr, parts.cassette);
    const Box stack{164, 70, 48, 66};
    DrawStack(cr, stack, false);
    DrawBentArrow(cr, stack.x - 4, stack.cy(), parts.cassette.x + parts.cassette.w - 8, parts.cassette.cy(), 23);
    DrawStepBadge(cr, 3);
}

void DrawBackground(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    Gradient(cr, Box{0, 0, w, h}, true, kWindow, kWindowLow);
    // A band along the top behind the title, closed by a line.
    Gradient(cr, Box{0, 0, w, 40}, true, Rgb{0.8, 0.87, 0.96}, kWindow);
    SetColour(cr, kFrameLine, 0.5);
    cairo_rectangle(cr, 0, 40, w, 1);
    cairo_fill(cr);
    // The borderless window's own edge.
    SetColour(cr, kFrameLine);
    cairo_set_line_width(cr, 3);
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    cairo_stroke(cr);
}

} // namespace

bool DrawGuidePicture(const std::string& name, Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Box all{0, 0, static_cast<double>(canvas.width()), static_cast<double>(canvas.height())};
    if (name == "BACKGROUND") {
        DrawBackground(canvas);
    } else if (name == "TITLE") {
        // Only the height changes colour: the pattern repeats along the title unseen.
        Gradient(cr, all, true, kTitleTop, kTitleLow);
    } else if (name == "STEP") {
        // Only the width changes colour: the pattern repeats down the text unseen.
        Gradient(cr, all, false, kNote, kNoteEdge);
        SetColour(cr, kTitleLow);
        cairo_rectangle(cr, 0, 0, 3, all.h);
        cairo_fill(cr);
    } else {
        const bool thisPrinter = name == "BITMAP4" || name == "BITMAP5" || name == "BITMAP6";
        const bool otherPrinter = name == "BITMAP13" || name == "BITMAP14" || name == "BITMAP15";
        if (!thisPrinter && !otherPrinter)
            return false;
        const Printer kind = thisPrinter ? Printer::WithScanner : Printer::TrayOnTop;
        SetColour(cr, kScene);
        cairo_paint(cr);
        // The frames of each set are its steps 1, 2, 3 in turn.
        const int step = std::stoi(name.substr(6)) - (thisPrinter ? 3 : 12);
        if (step == 1)
            DrawTakeOut(cr, kind);
        else if (step == 2)
            DrawTurnOver(cr);
        else
            DrawPutBack(cr, kind);
    }
    return canvas.ok();
}

} // namespace guide_pictures
