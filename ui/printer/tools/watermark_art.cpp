#include "watermark_art.h"

#include <algorithm>
#include <cmath>

namespace picture_art {
namespace {

constexpr Rgb kMark{0.55, 0.55, 0.58}; // a watermark's grey

// A portrait page as large as fits, lines of text on it unless `plain`.
Box DrawSmallPage(Canvas& canvas, bool plain) {
    const double h = canvas.height() - 5, w = std::round(h / 1.4142);
    const Box page{std::round((canvas.width() - w) / 2) - 1, 1, w, h};
    DrawSheet(canvas.cr(), page);
    if (!plain)
        DrawTextLines(canvas.cr(), page.Inset(4), 6);
    return page;
}

void DrawTurnedText(cairo_t* cr, const char* text, double cx, double cy, double size, double degrees,
                    Rgb colour) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -degrees * M_PI / 180);
    DrawLabel(cr, text, 0, 0, size, colour);
    cairo_restore(cr);
}

} // namespace

void DrawWatermark(Canvas& canvas, WatermarkPicture what) {
    cairo_t* cr = canvas.cr();
    switch (what) {
    case WatermarkPicture::Text: {
        const Box page = DrawSmallPage(canvas, false);
        DrawTurnedText(cr, "ABC", page.cx(), page.cy(), page.w * 0.3, 50, kMark);
        return;
    }
    case WatermarkPicture::Image: {
        const Box page = DrawSmallPage(canvas, false);
        DrawPhoto(cr, Box{page.x + 3, page.cy() - page.w * 0.35, page.w - 6, page.w * 0.7}, true);
        return;
    }
    case WatermarkPicture::Angle: {
        const Box page = DrawSmallPage(canvas, true);
        const double x0 = page.x + 4, y0 = page.y + page.h - 5, r = page.w * 0.7;
        SetColour(cr, kEdge);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x0, y0 + 0.5);
        cairo_line_to(cr, x0 + r, y0 + 0.5);
        cairo_stroke(cr);
        SetColour(cr, kAccent);
        cairo_arc_negative(cr, x0, y0, r * 0.55, 0, -M_PI / 4);
        cairo_stroke(cr);
        DrawTurnedText(cr, "ABC", x0 + r * 0.62, y0 - r * 0.62, page.w * 0.38, 45, kMark);
        return;
    }
    case WatermarkPicture::Position: {
        const Box page = DrawSmallPage(canvas, true);
        const double dash[] = {2, 2};
        cairo_set_dash(cr, dash, 2, 0);
        SetColour(cr, kAccent);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, std::round(page.cx()) + 0.5, page.y + 2);
        cairo_line_to(cr, std::round(page.cx()) + 0.5, page.y + page.h - 2);
        cairo_move_to(cr, page.x + 2, std::round(page.cy()) + 0.5);
        cairo_line_to(cr, page.x + page.w - 2, std::round(page.cy()) + 0.5);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        DrawLabel(cr, "A", page.cx(), page.cy(), page.w * 0.55, kMark, 0, true);
        return;
    }
    case WatermarkPicture::Darkness: {
        // The four greys of the text watermark's darkness, lightest first,
        // two by two.
        const double greys[] = {192, 144, 96, 48};
        const double w = (canvas.width() - 8) / 2.0, h = (canvas.height() - 8) / 2.0;
        for (int i = 0; i < 4; ++i) {
            const Box swatch{3 + (i % 2) * (w + 2), 3 + (i / 2) * (h + 2), w, h};
            DrawSheet(cr, swatch, kPaper, false);
            const double g = greys[i] / 255;
            DrawLabel(cr, "A", swatch.cx(), swatch.cy(), std::min(swatch.w, swatch.h) * 0.7, Rgb{g, g, g});
        }
        return;
    }
    case WatermarkPicture::BitmapFile: {
        const Box page = DrawSmallPage(canvas, true);
        DrawPhoto(cr, page.Inset(3));
        // A folded corner: the picture is a file.
        const double fold = page.w * 0.3;
        SetColour(cr, kFace);
        cairo_move_to(cr, page.x + page.w - fold, page.y);
        cairo_line_to(cr, page.x + page.w + 1, page.y);
        cairo_line_to(cr, page.x + page.w + 1, page.y + fold);
        cairo_close_path(cr);
        cairo_fill(cr);
        DrawSheet(cr, Box{page.x + page.w - fold, page.y, fold, fold}, kBackSide, false);
        return;
    }
    case WatermarkPicture::Blend: {
        const Box page = DrawSmallPage(canvas, false);
        // Light enough that the lines beneath still show.
        DrawPhoto(cr, Box{page.x + 2, page.y + page.h * 0.2, page.w - 4, page.h * 0.6}, true);
        DrawTextLines(cr, Box{page.x + 4, page.y + page.h * 0.25, page.w - 8, page.h * 0.5}, 4);
        return;
    }
    }
}

} // namespace picture_art
