#include "cover/cover_page_size.h"

#include "fax_tables.h"

namespace {

struct LayoutRow {
    int title, lineGap, margin, bottomMargin, indent, titleFont, bodyFont;
};

// By resolution index.
constexpr LayoutRow kLayouts[faxtables::kResolutionCount] = {
    {60, 5, 60, 60, 20, 72, 48},
    {100, 10, 60, 100, 20, 72, 48},
    {100, 10, 60, 100, 20, 72, 48},
    {150, 15, 80, 150, 25, 110, 65},
};

} // namespace

CoverPageMetrics GetCoverPageMetrics(int resolution, int paper) {
    if (resolution < 0 || resolution >= faxtables::kResolutionCount)
        resolution = 0;
    if (paper < 0 || paper >= faxtables::kPaperCount)
        paper = 0;
    const LayoutRow& row = kLayouts[resolution];
    CoverPageMetrics m{};
    m.resolution = resolution;
    m.paper = paper;
    m.width = faxtables::kFaxPageSizes[paper][resolution].width;
    // Standard pages are drawn at double height, superfine at half.
    m.height = faxtables::FaxGrayPageHeight(paper, resolution);
    m.titleX = m.titleY = row.title;
    m.lineGap = row.lineGap;
    m.margin = row.margin;
    m.bottomMargin = row.bottomMargin;
    m.indent = row.indent;
    m.titleFontHeight = row.titleFont;
    m.bodyFontHeight = row.bodyFont;
    return m;
}
