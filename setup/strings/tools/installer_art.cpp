#include "installer_art.h"

#include <cmath>

namespace installer_art {

using picture_art::RoundedRectangle;
using picture_art::SetColour;
using picture_art::VerticalGradient;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kPageTop{0.98, 0.99, 1.0};
constexpr Rgb kPageBottom{0.80, 0.87, 0.94};
constexpr Rgb kTileEdge{0.45, 0.55, 0.68};
constexpr Rgb kBlue{0.12, 0.38, 0.72};
constexpr Rgb kDark{0.15, 0.18, 0.24};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Fills the current path and draws its one-pixel edge.
void FillWithEdge(cairo_t* cr, Rgb edge) {
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, edge);
    cairo_stroke(cr);
}

// A white rounded tile with a soft top-to-bottom shade, so the icon reads
// the same wherever on the page's gradient it stands. Icons are laid out on
// a 32-unit grid, scaled here to the picture's size.
void DrawTile(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_scale(cr, canvas.width() / 32.0, canvas.height() / 32.0);
    RoundedRectangle(cr, 1.5, 1.5, 29, 29, 4);
    VerticalGradient(cr, 1, 31, {1, 1, 1}, {0.90, 0.93, 0.97});
    FillWithEdge(cr, kTileEdge);
}

// Radio waves spreading upwards from (x, y).
void DrawWaves(cairo_t* cr, double x, double y, double first, double step, int count, double width) {
    SetColour(cr, kBlue);
    cairo_arc(cr, x, y, width * 0.9, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int n = 0; n < count; ++n) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, first + n * step, -3 * kPi / 4, -kPi / 4);
        cairo_stroke(cr);
    }
}

void DrawComputer(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
    VerticalGradient(cr, y, y + h, {0.55, 0.75, 0.95}, kBlue);
    FillWithEdge(cr, kDark);
}

} // namespace

void DrawUsbIcon(Canvas& canvas) {
    DrawTile(canvas);
    cairo_t* cr = canvas.cr();
    // The cable comes up from the bottom edge into the plug's body.
    cairo_set_line_width(cr, 3);
    SetColour(cr, kDark);
    cairo_move_to(cr, 16, 30);
    cairo_line_to(cr, 16, 21);
    cairo_stroke(cr);
    // Body, then the metal shell with its two windows, pointing up.
    RoundedRectangle(cr, 10.5, 14.5, 11, 8, 1.5);
    VerticalGradient(cr, 14, 23, {0.35, 0.38, 0.45}, kDark);
    cairo_fill(cr);
    cairo_rectangle(cr, 11.5, 4.5, 9, 10);
    VerticalGradient(cr, 4, 15, {0.93, 0.94, 0.96}, {0.62, 0.65, 0.70});
    FillWithEdge(cr, {0.35, 0.37, 0.42});
    SetColour(cr, kDark);
    cairo_rectangle(cr, 13, 7, 2, 2);
    cairo_rectangle(cr, 17, 7, 2, 2);
    cairo_fill(cr);
}

void DrawWiredIcon(Canvas& canvas) {
    DrawTile(canvas);
    cairo_t* cr = canvas.cr();
    // Three machines on one cable.
    cairo_set_line_width(cr, 2);
    SetColour(cr, kDark);
    cairo_move_to(cr, 16, 11);
    cairo_line_to(cr, 16, 17);
    cairo_move_to(cr, 8, 21);
    cairo_line_to(cr, 8, 17);
    cairo_line_to(cr, 24, 17);
    cairo_line_to(cr, 24, 21);
    cairo_stroke(cr);
    DrawComputer(cr, 11, 4, 10, 7);
    DrawComputer(cr, 3, 21, 10, 7);
    DrawComputer(cr, 19, 21, 10, 7);
}

void DrawWirelessIcon(Canvas& canvas) {
    DrawTile(canvas);
    DrawWaves(canvas.cr(), 16, 25, 6, 5.5, 3, 2.4);
}

void DrawOneStepWirelessIcon(Canvas& canvas) {
    DrawTile(canvas);
    cairo_t* cr = canvas.cr();
    DrawWaves(cr, 19, 26, 4.5, 4, 3, 2.2);
    // One press: a green button with an arrow pushing it down; no figure,
    // since mirrored pages show their pictures mirrored.
    cairo_arc(cr, 10, 10, 6, 0, 2 * kPi);
    SetColour(cr, {0.18, 0.6, 0.25});
    FillWithEdge(cr, {0.08, 0.35, 0.12});
    picture_art::DrawArrow(cr, {{10, 5.5}, {10, 14}}, 1.8, {1, 1, 1});
}

void DrawButtonFace(Canvas& canvas, Rgb colour, ButtonState state) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    // Corners outside the rounded face take the lower page colour it stands on.
    SetColour(cr, kPageBottom);
    cairo_paint(cr);
    const Rgb light = Mix(colour, {1, 1, 1}, state == ButtonState::Disabled ? 0.35 : 0.65);
    const Rgb edge = Mix(colour, {0, 0, 0}, state == ButtonState::Disabled ? 0.3 : 0.5);
    // The upper part shades from light into the state's own colour, which
    // fills the rest; pressed in, the light falls on the lower part instead.
    RoundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, 4);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    const bool down = state == ButtonState::Down;
    const Rgb from = down ? colour : light, to = down ? light : colour;
    cairo_pattern_add_color_stop_rgb(shade, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(shade, down ? 0.45 : 0.55, colour.r, colour.g, colour.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, to.r, to.g, to.b);
    cairo_set_source(cr, shade);
    cairo_pattern_destroy(shade);
    FillWithEdge(cr, edge);
    // A bright line inside the top edge, or a shadow when pressed.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 4, 1.5);
    cairo_line_to(cr, w - 4, 1.5);
    if (state == ButtonState::Down)
        SetColour(cr, edge, 0.5);
    else
        SetColour(cr, {1, 1, 1}, 0.8);
    cairo_stroke(cr);
}

void DrawPageBackground(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    VerticalGradient(cr, 0, h, kPageTop, kPageBottom);
    cairo_paint(cr);
    // Two soft bands sweep across the lower part of the page.
    for (int n = 0; n < 2; ++n) {
        const double y = h * (0.72 + 0.1 * n);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.35, y - h * 0.12, w * 0.65, y + h * 0.1, w, y - h * 0.06);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        SetColour(cr, {1, 1, 1}, 0.22);
        cairo_fill(cr);
    }
}

} // namespace installer_art
