// One picture of PrintProps' bitmap library drawn with Cairo, and the pieces
// the pictures share: sheets of paper, page faces, numbers, arrows.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace picture_art {

struct Rgb {
    double r, g, b;
};

// The dialogs' face colour: the small pictures stand on it as if see-through.
inline constexpr Rgb kFace{212 / 255.0, 208 / 255.0, 200 / 255.0};
inline constexpr Rgb kPaper{1.0, 1.0, 1.0};
inline constexpr Rgb kBackSide{0.86, 0.9, 0.96}; // the back of a sheet
inline constexpr Rgb kEdge{0.25, 0.25, 0.28};
inline constexpr Rgb kInk{0.1, 0.16, 0.32};
inline constexpr Rgb kAccent{0.1, 0.4, 0.8}; // arrows, bindings, cut lines
inline constexpr Rgb kTextLine{0.66, 0.69, 0.74};

struct Box {
    double x, y, w, h;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    Box Inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

using Points = std::vector<std::pair<double, double>>;

// An RGB picture of a fixed size, filled with `background`.
class Canvas {
  public:
    Canvas(int width, int height, Rgb background);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool ok() const;
    // 0xRRGGBB, top row first.
    std::vector<std::uint32_t> Pixels() const;
    // Inverts every pixel inside the box (a negative image).
    void Invert(int left, int top, int right, int bottom);

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int width_;
    int height_;
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
// A closed rectangle path with corners of radius `r`.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r);
// Sets the source to a top-to-bottom gradient from `top` to `bottom`.
void VerticalGradient(cairo_t* cr, double top, double bottom, Rgb from, Rgb to);
// A sheet: filled, with a dark one-pixel edge and, when `shadow`, a soft
// shadow to the right and below.
void DrawSheet(cairo_t* cr, const Box& b, Rgb fill = kPaper, bool shadow = true);
// Bold text centred on (x, y), `size` pixels high, turned by quarter turns;
// with `halo` ringed in white, readable over lines and arrows.
void DrawLabel(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb colour,
               int quarterTurns = 0, bool halo = false);
// Grey lines of text down the box, the last one shorter.
void DrawTextLines(cairo_t* cr, const Box& b, int lines);
// A line through the points with an arrow head at the last one.
void DrawArrow(cairo_t* cr, const Points& points, double width, Rgb colour, double alpha = 1.0);
// A curved arrow from one point to another, bulging by `bend` to its left.
void DrawCurvedArrow(cairo_t* cr, double x0, double y0, double x1, double y1, double bend, Rgb colour,
                     double width = 1.5);
// A photograph: sky, sun in the upper right, a hill; light when `faint`.
void DrawPhoto(cairo_t* cr, const Box& b, bool faint = false);

// What a page of a document shows, upright in its own sense: a heading, a
// photograph, lines of text and, when `number` is not empty, its number.
struct PageFace {
    std::string number;
    int quarterTurns = 0; // the page's content turned on the sheet
    bool mirrored = false;
    bool photo = true;
};
void DrawPageFace(cairo_t* cr, const Box& b, const PageFace& face);

} // namespace picture_art
