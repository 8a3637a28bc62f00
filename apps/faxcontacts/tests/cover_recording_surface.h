// A cover surface that records what a layout draws, one line of text per
// call, with fixed metrics: line height = the font's cell height, every
// character `charWidth` wide unless listed in `wide`.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cover/cover_page.h"
#include "platform/text.h"

namespace contacts_test {

class RecordingSurface : public CoverSurface {
public:
    RecordingSurface(const CoverPageMetrics& m, int charWidth = 10) : m_metrics(m), m_charWidth(charWidth) {}

    std::map<char16_t, int> wide;
    std::vector<std::string> calls;

    void SelectFont(CoverFont font) override { m_font = font; }
    void SelectPen(CoverPen pen) override { m_pen = pen; }
    int LineHeight() override {
        return m_font == CoverFont::Title ? m_metrics.titleFontHeight : m_metrics.bodyFontHeight;
    }
    int TextWidth(std::u16string_view text) override {
        int width = 0;
        for (char16_t c : text)
            width += wide.count(c) ? wide.at(c) : m_charWidth;
        return width;
    }
    void Text(int x, int y, std::u16string_view text) override {
        calls.push_back(std::string(m_font == CoverFont::Title ? "title " : "body ") + std::to_string(x) + " " +
                        std::to_string(y) + " [" + platform::ToUtf8(std::u16string(text)) + "]");
    }
    void Line(int x0, int y0, int x1, int y1) override {
        static const char* names[] = {"thick", "thin", "underline"};
        calls.push_back(std::string(names[static_cast<int>(m_pen)]) + " " + std::to_string(x0) + " " +
                        std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1));
    }
    void Square(int x, int y, int side) override {
        calls.push_back("square " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(side));
    }

private:
    CoverPageMetrics m_metrics;
    int m_charWidth;
    CoverFont m_font = CoverFont::Body;
    CoverPen m_pen = CoverPen::Thin;
};

} // namespace contacts_test
