// What the cover layouts draw on: the page surface of the cover file and of
// the preview, or a recording of the calls for tests. Coordinates are the
// layout's own; a right-to-left surface mirrors them itself.
#pragma once

#include <string_view>

enum class CoverFont { Title, Body };
enum class CoverPen { Thick, Thin, Underline };

class CoverSurface {
public:
    virtual ~CoverSurface() = default;
    virtual void SelectFont(CoverFont font) = 0;
    virtual void SelectPen(CoverPen pen) = 0;
    // The height of "A" in the current font: its cell height.
    virtual int LineHeight() = 0;
    virtual int TextWidth(std::u16string_view text) = 0;
    // Black text with its top-left corner at (x, y), no background.
    virtual void Text(int x, int y, std::u16string_view text) = 0;
    // A line with the current pen; the end point itself is not drawn.
    virtual void Line(int x0, int y0, int x1, int y1) = 0;
    // A black square covering x to x + side - 1 and y to y + side - 1.
    virtual void Square(int x, int y, int side) = 0;
};
