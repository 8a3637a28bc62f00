#include "fax_art.h"

#include <algorithm>
#include <cmath>

namespace fax_art {

using picture_art::Box;
using picture_art::Rgb;
using picture_art::SetColour;

namespace {

constexpr double kRatio = 1.4142; // the sides of an A-series sheet
constexpr Rgb kBody{0.78, 0.80, 0.84};
constexpr Rgb kBodyDark{0.42, 0.45, 0.52};

void Fill(cairo_t* cr, Rgb colour) {
    SetColour(cr, colour);
    cairo_fill(cr);
}

// The page's content, upright on the sheet: a dark header band as a fax
// machine prints it at the top, a large letter, then the text.
void DrawFaxPage(cairo_t* cr, const Box& sheet) {
    picture_art::DrawSheet(cr, sheet);
    // Light falls from the upper left, as on the other pictures' sheets.
    cairo_rectangle(cr, sheet.x + 0.5, sheet.y + 0.5, sheet.w - 1, sheet.h - 1);
    cairo_pattern_t* light =
        cairo_pattern_create_linear(sheet.x, sheet.y, sheet.x + sheet.w, sheet.y + sheet.h);
    cairo_pattern_add_color_stop_rgb(light, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(light, 1, 0.88, 0.9, 0.94);
    cairo_set_source(cr, light);
    cairo_pattern_destroy(light);
    cairo_fill(cr);
    const Box inner = sheet.Inset(std::min(sheet.w, sheet.h) * 0.1);
    const double header = std::max(2.0, inner.h * 0.05);
    cairo_rectangle(cr, inner.x, inner.y, inner.w, header);
    SetColour(cr, picture_art::kEdge, 0.7);
    cairo_fill(cr);
    const double letter = std::min(inner.w, inner.h) * 0.55;
    const double letterTop = inner.y + header * 2;
    picture_art::DrawLabel(cr, "A", inner.x + letter * 0.45, letterTop + letter * 0.5, letter,
                           picture_art::kInk);
    // Text under the letter on an upright sheet, beside it on a wide one.
    if (sheet.h > sheet.w) {
        const double top = letterTop + letter * 1.05;
        picture_art::DrawTextLines(cr, Box{inner.x, top, inner.w, inner.y + inner.h - top}, 5);
    } else {
        const double left = inner.x + letter * 1.1;
        picture_art::DrawTextLines(cr, Box{left, letterTop, inner.x + inner.w - left, letter}, 3);
        const double top = letterTop + letter * 1.15;
        picture_art::DrawTextLines(cr, Box{inner.x, top, inner.w, inner.y + inner.h - top}, 2);
    }
}

// The sheet as large as the picture allows, with room for its shadow.
Box CentredSheet(const Canvas& canvas, bool upright) {
    const double room = 8;
    const double w = canvas.width() - room, h = canvas.height() - room;
    double sw = upright ? std::min(w, h / kRatio) : std::min(w, h * kRatio);
    double sh = upright ? sw * kRatio : sw / kRatio;
    return {std::floor((canvas.width() - sw) / 2) + 0.5, std::floor((canvas.height() - sh) / 2) + 0.5,
            std::floor(sw), std::floor(sh)};
}

void Rectangle(cairo_t* cr, double x, double y, double w, double h, Rgb fill, Rgb edge) {
    cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, edge);
    cairo_stroke(cr);
}

} // namespace

void DrawPortraitPage(Canvas& canvas) {
    DrawFaxPage(canvas.cr(), CentredSheet(canvas, true));
}

// The page's content stays upright on the wide sheet, as it reads once printed.
void DrawLandscapePage(Canvas& canvas) {
    DrawFaxPage(canvas.cr(), CentredSheet(canvas, false));
}

void DrawFaxMachine(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    // Laid out on a 32-unit square, scaled to the picture.
    cairo_scale(cr, canvas.width() / 32.0, canvas.height() / 32.0);
    // The sheet being sent stands out of the feeder at the back.
    Rectangle(cr, 9, 2, 14, 12, picture_art::kPaper, picture_art::kEdge);
    cairo_set_line_width(cr, 1);
    SetColour(cr, picture_art::kTextLine);
    for (double y : {5.5, 8.0, 10.5}) {
        cairo_move_to(cr, 11.5, y);
        cairo_line_to(cr, y < 10 ? 20.5 : 17.5, y);
    }
    cairo_stroke(cr);
    // Body with the handset lying on its left.
    cairo_rectangle(cr, 2.5, 12.5, 27, 16);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 12, 0, 29);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.92, 0.93, 0.95);
    cairo_pattern_add_color_stop_rgb(shade, 1, kBody.r, kBody.g, kBody.b);
    cairo_set_source(cr, shade);
    cairo_pattern_destroy(shade);
    cairo_fill_preserve(cr);
    SetColour(cr, picture_art::kEdge);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, 14);
    cairo_line_to(cr, 4, 26);
    cairo_curve_to(cr, 4, 28, 10, 28, 10, 26);
    cairo_line_to(cr, 10, 14);
    cairo_curve_to(cr, 10, 12, 4, 12, 4, 14);
    Fill(cr, kBodyDark);
    // The display and the keypad.
    Rectangle(cr, 13, 15, 13, 4, {0.55, 0.75, 0.55}, picture_art::kEdge);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            cairo_rectangle(cr, 14 + column * 4, 21 + row * 2.5, 3, 1.6);
            Fill(cr, row == 2 && column == 2 ? picture_art::kAccent : kBodyDark);
        }
}

} // namespace fax_art
