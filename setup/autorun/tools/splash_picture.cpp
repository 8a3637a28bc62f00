// Build tool: draws the launcher's splash, picture 129, into <file> at the
// 500 x 301 the window stretches over its client area: a deep blue gradient
// with a plain printer on it. The splash has no buttons or texts of its own.
//   splash_picture <file>
#include <cmath>
#include <iostream>

#include "art_canvas.h"
#include "bitmap_writer.h"

namespace {

using picture_art::Rgb;
using picture_art::RoundedRectangle;
using picture_art::SetColour;
using picture_art::VerticalGradient;

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 500, kHeight = 301;
constexpr Rgb kDeepBlue{0x2C / 255.0, 0x4A / 255.0, 0x74 / 255.0};
constexpr Rgb kLightBlue{0.36, 0.55, 0.78};
constexpr Rgb kCasing{0.93, 0.94, 0.96};
constexpr Rgb kCasingShade{0.72, 0.75, 0.80};
constexpr Rgb kSlot{0.20, 0.22, 0.27};

void FillAndEdge(cairo_t* cr, Rgb edge) {
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, edge);
    cairo_stroke(cr);
}

void DrawBackground(cairo_t* cr) {
    // Deep blue from the upper left, lighter towards the lower right.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kWidth * 0.6, kHeight);
    cairo_pattern_add_color_stop_rgb(gradient, 0, kDeepBlue.r, kDeepBlue.g, kDeepBlue.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, kLightBlue.r, kLightBlue.g, kLightBlue.b);
    cairo_set_source(cr, gradient);
    cairo_pattern_destroy(gradient);
    cairo_paint(cr);
    // Soft bands sweep across the lower part.
    for (int n = 0; n < 3; ++n) {
        const double y = kHeight * (0.68 + 0.09 * n);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, kWidth * 0.35, y - 40, kWidth * 0.65, y + 30, kWidth, y - 20);
        cairo_line_to(cr, kWidth, kHeight);
        cairo_line_to(cr, 0, kHeight);
        cairo_close_path(cr);
        SetColour(cr, {1, 1, 1}, 0.07);
        cairo_fill(cr);
    }
}

// A desktop laser printer seen from the front and a little above, standing
// right of the middle, a printed sheet in its output tray.
void DrawPrinter(cairo_t* cr) {
    const double x = 270, y = 90, w = 170, h = 120;
    // Shadow on the ground.
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h + 6);
    cairo_scale(cr, w * 0.62, 10);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, {0, 0, 0}, 0.25);
    cairo_fill(cr);
    // Top cover, then the body.
    RoundedRectangle(cr, x + 8, y, w - 16, 30, 8);
    VerticalGradient(cr, y, y + 30, {1, 1, 1}, kCasing);
    FillAndEdge(cr, kCasingShade);
    RoundedRectangle(cr, x, y + 22, w, h - 22, 10);
    VerticalGradient(cr, y + 22, y + h, kCasing, kCasingShade);
    FillAndEdge(cr, {0.55, 0.58, 0.64});
    // The output slot and the sheet lying in it.
    RoundedRectangle(cr, x + 30, y + 14, w - 60, 8, 3);
    SetColour(cr, kSlot);
    cairo_fill(cr);
    cairo_move_to(cr, x + 40, y + 18);
    cairo_line_to(cr, x + w - 40, y + 18);
    cairo_line_to(cr, x + w - 46, y - 14);
    cairo_line_to(cr, x + 46, y - 14);
    cairo_close_path(cr);
    SetColour(cr, {1, 1, 1});
    FillAndEdge(cr, {0.6, 0.62, 0.66});
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, picture_art::kTextLine);
    for (int n = 0; n < 4; ++n) {
        const double ly = y - 8 + n * 6;
        cairo_move_to(cr, x + 56, ly);
        cairo_line_to(cr, x + w - (n == 3 ? 90 : 56), ly);
    }
    cairo_stroke(cr);
    // The paper cassette at the bottom, its handle, and the control panel.
    RoundedRectangle(cr, x + 14, y + h - 36, w - 28, 26, 4);
    VerticalGradient(cr, y + h - 36, y + h - 10, kCasingShade, kCasing);
    FillAndEdge(cr, {0.55, 0.58, 0.64});
    RoundedRectangle(cr, x + w / 2 - 22, y + h - 27, 44, 7, 3);
    SetColour(cr, kSlot, 0.7);
    cairo_fill(cr);
    RoundedRectangle(cr, x + w - 58, y + 34, 40, 16, 3);
    SetColour(cr, {0.45, 0.62, 0.48});
    FillAndEdge(cr, kSlot);
    cairo_arc(cr, x + w - 72, y + 42, 4, 0, 2 * kPi);
    SetColour(cr, {0.2, 0.75, 0.3});
    cairo_fill(cr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: splash_picture <file>\n";
        return 2;
    }
    picture_art::Canvas canvas(kWidth, kHeight, kDeepBlue);
    DrawBackground(canvas.cr());
    DrawPrinter(canvas.cr());
    return picture_art::WriteBitmap8(canvas, argv[1], "splash_picture") ? 0 : 1;
}
