#include "paper_page_art.h"

#include <cmath>

namespace picture_art {
namespace {

// A measuring arrow with heads at both ends.
void DrawMeasure(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    DrawArrow(cr, Points{{mx, my}, {x0, y0}}, 1, kAccent);
    DrawArrow(cr, Points{{mx, my}, {x1, y1}}, 1, kAccent);
}

void DrawEnvelope(cairo_t* cr, const Box& b) {
    DrawSheet(cr, b, Rgb{0.99, 0.97, 0.9});
    SetColour(cr, kEdge);
    cairo_set_line_width(cr, 1);
    // The flap: a triangle from the top corners to the middle.
    cairo_move_to(cr, b.x + 0.5, b.y + 0.5);
    cairo_line_to(cr, b.cx(), b.y + b.h * 0.55);
    cairo_line_to(cr, b.x + b.w - 0.5, b.y + 0.5);
    cairo_stroke(cr);
    // A stamp in the upper right.
    SetColour(cr, Rgb{0.85, 0.3, 0.25});
    cairo_rectangle(cr, b.x + b.w - 12, b.y + b.h - 14, 7, 8);
    cairo_fill(cr);
    DrawTextLines(cr, Box{b.x + b.w * 0.3, b.y + b.h * 0.62, b.w * 0.4, b.h * 0.25}, 2);
}

void DrawPrinter(cairo_t* cr, double cx, double cy, double w) {
    const double h = w * 0.78;
    const Box body{cx - w / 2, cy - h * 0.18, w, h * 0.5};
    // Paper going in at the back and out at the front.
    DrawSheet(cr, Box{cx - w * 0.3, cy - h / 2, w * 0.6, h * 0.4}, kPaper, false);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, body.y, 0, body.y + body.h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.55, 0.58, 0.64);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.3, 0.32, 0.38);
    cairo_set_source(cr, shade);
    cairo_rectangle(cr, body.x, body.y, body.w, body.h);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    SetColour(cr, kEdge);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, body.x + 0.5, body.y + 0.5, body.w - 1, body.h - 1);
    cairo_stroke(cr);
    // A green lamp and the output slot.
    cairo_set_source_rgb(cr, 0.3, 0.85, 0.35);
    cairo_arc(cr, body.x + body.w * 0.85, body.y + body.h * 0.3, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColour(cr, kEdge);
    cairo_rectangle(cr, body.x + body.w * 0.2, body.y + body.h * 0.62, body.w * 0.6, 2);
    cairo_fill(cr);
    const Box out{cx - w * 0.3, body.y + body.h * 0.7, w * 0.6, h * 0.42};
    DrawSheet(cr, out, kPaper, false);
    DrawTextLines(cr, out.Inset(3), 3);
}

void DrawTwoLines(cairo_t* cr, const char* upper, const char* lower, double x, double cy, double size,
                  bool rightAligned) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    SetColour(cr, kInk);
    for (int i = 0; i < 2; ++i) {
        const char* text = i == 0 ? upper : lower;
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        const double left = rightAligned ? x - e.x_advance : x;
        cairo_move_to(cr, left, cy + (i == 0 ? -2 : size + 1));
        cairo_show_text(cr, text);
    }
}

} // namespace

void DrawPaperShapes(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double W = canvas.width(), H = canvas.height();
    // A sheet with its width and length measured, an envelope before it.
    const double ph = H - 22, pw = ph / 1.4142;
    const Box sheet{std::round(W * 0.16), 12, std::round(pw), std::round(ph)};
    DrawSheet(cr, sheet);
    DrawTextLines(cr, Box{sheet.x + 6, sheet.y + 8, sheet.w - 12, sheet.h * 0.4}, 5);
    DrawMeasure(cr, sheet.x + 1, sheet.y - 6, sheet.x + sheet.w - 1, sheet.y - 6);
    DrawMeasure(cr, sheet.x - 6, sheet.y + 1, sheet.x - 6, sheet.y + sheet.h - 1);
    const Box envelope{std::round(W * 0.34), std::round(H * 0.56), std::round(W * 0.6),
                       std::round(W * 0.6 / 1.9)};
    DrawEnvelope(cr, envelope);
}

void DrawPrintedImage(Canvas& canvas) {
    const double W = canvas.width(), H = canvas.height();
    const double ph = H - 8, pw = ph / 1.4142;
    const Box page{std::round((W - pw) / 2), 3, std::round(pw), std::round(ph)};
    DrawSheet(canvas.cr(), page);
    PageFace face;
    DrawPageFace(canvas.cr(), page.Inset(7), face);
}

void DrawOrientation(Canvas& canvas, bool landscape) {
    const double W = canvas.width(), H = canvas.height();
    const double h = landscape ? std::min(H - 4, (W - 4) / 1.4142) : H - 4;
    const double w = landscape ? h * 1.4142 : h / 1.4142;
    const Box page{std::round((W - w) / 2) - 1, std::round((H - h) / 2) - 1, std::round(w), std::round(h)};
    DrawSheet(canvas.cr(), page);
    DrawLabel(canvas.cr(), "A", page.cx(), page.cy(), h * 0.62, kInk);
}

void DrawBanner(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double W = canvas.width(), H = canvas.height();
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(band, 0, kBannerGround.r, kBannerGround.g, kBannerGround.b);
    cairo_pattern_add_color_stop_rgb(band, 1, 0.86, 0.89, 0.94);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
    SetColour(cr, kAccent);
    cairo_rectangle(cr, 0, H - 3, W, 3);
    cairo_fill(cr);
    DrawPrinter(cr, W / 2, H / 2, 40);
    const double size = std::min(14.0, H * 0.27);
    DrawTwoLines(cr, "CORVANE", "HALVEST", W / 2 - 30, H / 2, size, true);
    DrawTwoLines(cr, "trivex", "7306MF", W / 2 + 30, H / 2, size, false);
}

} // namespace picture_art
