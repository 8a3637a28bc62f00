// The cover page's size and layout metrics for the job's fax resolution and
// paper: always a 200 x 200 dpi page, or 300 x 300 dpi at resolution 3, the
// same size the fax driver expects of the cover file.
#pragma once

struct CoverPageMetrics {
    int resolution; // the indexes used, after clamping
    int paper;
    int width;
    int height;
    int titleX, titleY;
    int lineGap;      // thick rule down to the thin rule
    int margin;       // left and right
    int bottomMargin;
    int indent;       // extra indent of boxed and indented lines
    int titleFontHeight;
    int bodyFontHeight;
};

// A resolution index outside 0 to 3 or a paper index outside 0 to 2 is
// taken as 0, as the fax driver takes it, so the sizes always agree.
CoverPageMetrics GetCoverPageMetrics(int resolution, int paper);
