/*
 * Draws small explanatory pictures with Cairo: a Canvas owns an RGB24 image surface and the
 * context drawing on it, paints the background once, and hands cr() to the free functions, which
 * each draw on whatever context they are given. The helpers build on one another: DrawPageFace
 * lays out a heading bar, a DrawPhoto, DrawTextLines and a DrawLabel number inside a turned and
 * possibly mirrored frame, and DrawCurvedArrow samples a quadratic curve and hands the points to
 * DrawArrow. Pixels and Invert reach into the surface memory directly, so they flush first and
 * Invert marks the surface dirty after writing.
 */
#include "art_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace picture_art {

// Members are initialised in their header order, surface_ before cr_, which cairo_create needs;
// Cairo reports a failed creation through status objects rather than null, which ok() checks.
Canvas::Canvas(int width, int height, Rgb background)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr_(cairo_create(surface_)),
      width_(width), height_(height) {
    SetColour(cr_, background);
    cairo_paint(cr_);
}

// The context is destroyed before the surface it draws on.
Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Canvas::ok() const {
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
}

// Rows may be padded, so each row starts at y * stride rather than y * width * 4.
std::vector<std::uint32_t> Canvas::Pixels() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint32_t v;
            std::memcpy(&v, data + y * stride + x * 4, 4); // cairo's native-endian pixel word
            // Masking drops the unused top byte of an RGB24 word, e.g. 0xFF336699 gives 0x336699.
            pixels[static_cast<std::size_t>(y) * width_ + x] = v & 0xFFFFFF;
        }
    return pixels;
}

// The box is clamped to the canvas, with right and bottom exclusive: left -5 starts at column 0,
// and right 500 on a 200-wide canvas stops at 199.
void Canvas::Invert(int left, int top, int right, int bottom) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
            std::uint32_t v;
            std::memcpy(&v, data + y * stride + x * 4, 4);
            // Only the 24 colour bits are inverted; the top byte is kept as it was.
            v = (v & 0xFF000000u) | (~v & 0xFFFFFFu);
            std::memcpy(data + y * stride + x * 4, &v, 4);
        }
    // Cairo must be told the memory changed behind its back before it draws over these pixels
    // again.
    cairo_surface_mark_dirty(surface_);
}

void SetColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The arcs go top right, bottom right, bottom left, top left, each from -90 degrees onward;
// cairo_arc joins each arc to the current point with a line, which draws the straight sides, and
// the new sub-path keeps a line from any earlier point out of it.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double kHalfTurn = 3.14159265358979323846;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kHalfTurn / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kHalfTurn / 2);
    cairo_arc(cr, x + r, y + h - r, r, kHalfTurn / 2, kHalfTurn);
    cairo_arc(cr, x + r, y + r, r, kHalfTurn, 3 * kHalfTurn / 2);
    cairo_close_path(cr);
}

void VerticalGradient(cairo_t* cr, double top, double bottom, Rgb from, Rgb to) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, to.r, to.g, to.b);
    cairo_set_source(cr, gradient);
    // The context keeps its own reference to the pattern, so dropping ours here leaves the source
    // usable.
    cairo_pattern_destroy(gradient);
}

void DrawSheet(cairo_t* cr, const Box& b, Rgb fill, bool shadow) {
    // The shadow is drawn first, 2 pixels right and down, so the sheet covers all of it but a
    // strip on those two sides.
    if (shadow) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
        cairo_rectangle(cr, b.x + 2, b.y + 2, b.w, b.h);
        cairo_fill(cr);
    }
    SetColour(cr, fill);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    // A one-pixel edge on the pixel grid.
    SetColour(cr, kEdge);
    cairo_set_line_width(cr, 1);
    // Rounding then adding 0.5 puts the line in pixel centres, and width - 1 keeps it inside the
    // fill: x 10.3 and w 40 stroke from 10.5 to 49.5, covering columns 10 to 49.
    cairo_rectangle(cr, std::round(b.x) + 0.5, std::round(b.y) + 0.5, std::round(b.w) - 1,
                    std::round(b.h) - 1);
    cairo_stroke(cr);
}

namespace {

// Builds the text as a path centred on (x, y): extents are measured before turning, and moving to
// minus half the ink size minus the bearing puts the ink box's middle on the origin. Cairo keeps
// the path in device space, so it survives the restore that undoes the turn and font.
void TextPath(cairo_t* cr, const std::string& text, double x, double y, double size, int quarterTurns) {
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, quarterTurns * M_PI / 2);
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    cairo_restore(cr);
}

} // namespace

void DrawLabel(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb colour,
               int quarterTurns, bool halo) {
    TextPath(cr, text, x, y, size, quarterTurns);
    // The white ring is stroked first, max(2, size / 5) wide (3 for size 15), and the fill then
    // covers its inner half, leaving a white rim round each glyph.
    if (halo) {
        SetColour(cr, kPaper);
        cairo_set_line_width(cr, std::max(2.0, size / 5));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    SetColour(cr, colour);
    cairo_fill(cr);
}

void DrawTextLines(cairo_t* cr, const Box& b, int lines) {
    if (lines <= 0)
        return;
    // Each line gets an equal band with a bar 45% of the band thick, clamped to 1 to 3 pixels: h
    // 30 and 3 lines give a band of 10 and a bar of 3.
    const double step = b.h / lines;
    const double thickness = std::clamp(step * 0.45, 1.0, 3.0);
    SetColour(cr, kTextLine);
    for (int i = 0; i < lines; ++i) {
        // The last of several lines is 60% wide, odd ones 92%, the rest full; all bars go into one
        // path and a single fill.
        const double length = (i == lines - 1 && lines > 1) ? b.w * 0.6 : b.w * (i % 2 ? 0.92 : 1.0);
        cairo_rectangle(cr, b.x, b.y + i * step + (step - thickness) / 2, length, thickness);
    }
    cairo_fill(cr);
}

void DrawArrow(cairo_t* cr, const Points& points, double width, Rgb colour, double alpha) {
    if (points.size() < 2)
        return;
    const auto [x1, y1] = points.back();
    const auto [x0, y0] = points[points.size() - 2];
    // The head points along the last segment only; the head is 3.2 times the line width, e.g. 4.8
    // for width 1.5.
    const double angle = std::atan2(y1 - y0, x1 - x0);
    const double head = width * 3.2;
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, points[0].first, points[0].second);
    // Only the middle points; the last one is replaced by the shortened end below.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        cairo_line_to(cr, points[i].first, points[i].second);
    // The line stops where the head begins.
    cairo_line_to(cr, x1 - std::cos(angle) * head * 0.8, y1 - std::sin(angle) * head * 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, x1, y1);
    // Two sides of the head fan out 0.45 radians either side of the reversed direction from the
    // tip.
    cairo_line_to(cr, x1 - head * std::cos(angle - 0.45), y1 - head * std::sin(angle - 0.45));
    cairo_line_to(cr, x1 - head * std::cos(angle + 0.45), y1 - head * std::sin(angle + 0.45));
    cairo_close_path(cr);
    cairo_fill(cr);
}

void DrawCurvedArrow(cairo_t* cr, double x0, double y0, double x1, double y1, double bend, Rgb colour,
                     double width) {
    // The control point lies `bend` off the middle of the chord, to its left.
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double nx = (y1 - y0) / length, ny = -(x1 - x0) / length;
    const double cx = mx + nx * bend, cy = my + ny * bend;
    Points curve;
    // Samples the quadratic Bezier from start through the control point to end at 13 points, t = 0
    // to 1 in twelfths.
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        curve.emplace_back((1 - t) * (1 - t) * x0 + 2 * (1 - t) * t * cx + t * t * x1,
                           (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * cy + t * t * y1);
    }
    DrawArrow(cr, curve, width, colour);
}

// Clipped to the box so the sky paint and hill stay inside it; the sun's radius is 16% of the
// shorter side, and all parts use alpha 0.35 when faint.
void DrawPhoto(cairo_t* cr, const Box& b, bool faint) {
    const double a = faint ? 0.35 : 1.0;
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0.55, 0.75, 0.95, a);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0.98, 0.78, 0.15, a);
    cairo_arc(cr, b.x + b.w * 0.74, b.y + b.h * 0.3, std::min(b.w, b.h) * 0.16, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.25, 0.6, 0.3, a);
    cairo_move_to(cr, b.x, b.y + b.h);
    cairo_line_to(cr, b.x, b.y + b.h * 0.72);
    cairo_curve_to(cr, b.x + b.w * 0.25, b.y + b.h * 0.38, b.x + b.w * 0.45, b.y + b.h * 0.5, b.x + b.w * 0.6,
                   b.y + b.h * 0.7);
    cairo_curve_to(cr, b.x + b.w * 0.75, b.y + b.h * 0.8, b.x + b.w * 0.9, b.y + b.h * 0.62, b.x + b.w,
                   b.y + b.h * 0.66);
    cairo_line_to(cr, b.x + b.w, b.y + b.h);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Restore drops the clip, so later drawing is not confined to the photo.
    cairo_restore(cr);
}

void DrawPageFace(cairo_t* cr, const Box& b, const PageFace& face) {
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    // Turned about the box centre, then mirrored, so the mirror acts in the content's own upright
    // frame.
    cairo_rotate(cr, face.quarterTurns * M_PI / 2);
    if (face.mirrored)
        cairo_scale(cr, -1, 1);
    // The content's own box: a quarter turn swaps its width and height.
    const bool across = face.quarterTurns % 2 != 0;
    const double w = across ? b.h : b.w;
    const double h = across ? b.w : b.h;
    const Box c{-w / 2, -h / 2, w, h};
    // The content box is centred on the origin, so c.cx() and c.cy() are 0.
    const double unit = std::min(w, h);
    // Heading: a dark bar at the top left.
    SetColour(cr, kInk);
    cairo_rectangle(cr, c.x, c.y, w * 0.55, std::max(1.5, h * 0.06));
    cairo_fill(cr);
    double top = c.y + std::max(1.5, h * 0.06) + h * 0.05;
    // A photo takes 34% of the height under the heading, and the text below starts 5% lower.
    if (face.photo) {
        const Box photo{c.x, top, w, h * 0.34};
        DrawPhoto(cr, photo);
        top = photo.y + photo.h + h * 0.05;
    }
    // With a photo the number sits at the bottom, 32% of the shorter side high, lines above it;
    // without one it is 55% high and centred, lines above and below. Line counts are band height /
    // 5, clamped to 1 to 6.
    if (!face.number.empty()) {
        const double size = face.photo ? unit * 0.32 : unit * 0.55;
        const double bottom = c.y + h;
        const double numberTop = face.photo ? bottom - size * 1.1 : c.cy() - size * 0.55;
        const Box lines{c.x, top, w, face.photo ? numberTop - top - h * 0.02 : numberTop - top - h * 0.04};
        DrawTextLines(cr, lines, std::clamp(static_cast<int>(lines.h / 5), 1, 6));
        DrawLabel(cr, face.number, c.cx(), numberTop + size * 0.55, size, kInk);
        if (!face.photo) {
            const double below = numberTop + size * 1.15;
            DrawTextLines(cr, Box{c.x, below, w, c.y + h - below},
                          std::clamp(static_cast<int>((c.y + h - below) / 5), 1, 6));
        }
    } else {
        // Without a number the text fills the rest at one line per 6 pixels, up to 12: h 100 with
        // no photo leaves 89, giving 14, clamped to 12.
        DrawTextLines(cr, Box{c.x, top, w, c.y + h - top},
                      std::clamp(static_cast<int>((c.y + h - top) / 6), 1, 12));
    }
    cairo_restore(cr);
}

} // namespace picture_art
