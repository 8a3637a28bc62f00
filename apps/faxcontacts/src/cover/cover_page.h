// The cover page's layouts: the title, two rules, the To, From, Subject,
// Date and Note lines of one of three styles, in one of fourteen languages,
// drawn on a page of the job's fax resolution and paper.
#pragma once

#include <string>

#include "cover/cover_page_size.h"
#include "cover/cover_surface.h"

inline constexpr int kCoverStandard = 15;
inline constexpr int kCoverConcise = 16;
inline constexpr int kCoverBusiness = 17;

class CoverPage {
public:
    // The page size and metrics of g_nFaxResolution and g_nFaxPaper.
    void UpdatePageSize();
    const CoverPageMetrics& Metrics() const { return m_metrics; }

    // Kind 1 the title; 2 To, 3 From, 4 Subject, 5 Date, 6 Note: the label,
    // two blanks and the value; any other kind is empty.
    std::u16string GetCoverLine(int kind) const;
    // Draws the text wrapped at any character below the line width limit,
    // breaking at CR (LF) too, down to the page's floor; the y of the last
    // line drawn.
    int DrawTextBlock(CoverSurface& s, int x, int y, std::u16string_view text, bool underline, bool bullet);
    void DrawBullet(CoverSurface& s, int x, int y);
    void DrawStandardCover(CoverSurface& s);
    void DrawConciseCover(CoverSurface& s);
    void DrawBusinessCover(CoverSurface& s);
    // The layout of m_nStyle; nothing for any other style.
    void DrawCover(CoverSurface& s);

    int m_nPageWidth = 0, m_nPageHeight = 0;
    std::u16string m_strTo, m_strFrom, m_strSubject, m_strDate, m_strNote;
    int m_nStyle = kCoverStandard;
    int m_nLanguage = 5;
    int m_nTitleX = 0, m_nTitleY = 0;
    int m_nLineGap = 0;
    int m_nMargin = 0;
    int m_nBottomMargin = 0;
    int m_nIndent = 0;

private:
    // The title and the thick rule every layout starts with; the rule's y.
    int DrawTitle(CoverSurface& s, int& titleHeight);
    // The title, both rules, then the body font; the thin rule's y.
    int DrawTitleAndRules(CoverSurface& s, int& titleHeight);
    void DrawBox(CoverSurface& s, int top);

    CoverPageMetrics m_metrics{};
};
