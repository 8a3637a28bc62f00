#include "cover/cover_page.h"

#include "cover/cover_language.h"
#include "faxcontacts_globals.h"

namespace {

constexpr int kRuleGap = 5;      // title down to the thick rule
constexpr int kLineSpacing = 20; // between wrapped lines, beyond the line height
constexpr int kUnderlineDrop = 5;
constexpr int kBulletDrop = 16;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

void CoverPage::UpdatePageSize() {
    m_metrics = GetCoverPageMetrics(g_nFaxResolution, g_nFaxPaper);
    m_nPageWidth = m_metrics.width;
    m_nPageHeight = m_metrics.height;
    m_nTitleX = m_metrics.titleX;
    m_nTitleY = m_metrics.titleY;
    m_nLineGap = m_metrics.lineGap;
    m_nMargin = m_metrics.margin;
    m_nBottomMargin = m_metrics.bottomMargin;
    m_nIndent = m_metrics.indent;
}

std::u16string CoverPage::GetCoverLine(int kind) const {
    const std::u16string* value = nullptr;
    switch (kind) {
    case 1: return std::u16string(CoverLabel(m_nLanguage, CoverLine::Title));
    case 2: value = &m_strTo; break;
    case 3: value = &m_strFrom; break;
    case 4: value = &m_strSubject; break;
    case 5: value = &m_strDate; break;
    case 6: value = &m_strNote; break;
    default: return {};
    }
    return std::u16string(CoverLabel(m_nLanguage, static_cast<CoverLine>(kind))) + u"  " + *value;
}

int CoverPage::DrawTextBlock(CoverSurface& s, int x, int y, std::u16string_view text, bool underline, bool bullet) {
    const int h = s.LineHeight();
    const int limit = m_nPageWidth - 2 * (m_nMargin + m_nIndent);
    const int underlineEnd = m_nPageWidth - m_nMargin;
    const int floor = m_nPageHeight - m_nBottomMargin;
    const int y0 = y;
    auto drawLine = [&](std::u16string_view line) {
        s.Text(x, y, line);
        if (underline)
            s.Line(x, y + h + kUnderlineDrop, underlineEnd, y + h + kUnderlineDrop);
    };

    std::u16string_view rest = text;
    while (y + h < floor) {
        std::size_t i = 0; // characters that fit so far
        std::size_t next = 0;
        bool broke = false;
        while (i < rest.size()) {
            if (rest[i] == u'\r') {
                // A line break: CR LF, or a lone CR that keeps what follows it.
                next = i + 1 < rest.size() && rest[i + 1] == u'\n' ? i + 2 : i + 1;
                broke = true;
                break;
            }
            std::size_t step = IsHighSurrogate(rest[i]) && i + 1 < rest.size() ? 2 : 1;
            if (s.TextWidth(rest.substr(0, i + step)) > limit) {
                next = i; // the character that did not fit starts the next line
                broke = true;
                break;
            }
            i += step;
        }
        if (!broke) {
            drawLine(rest);
            break;
        }
        drawLine(rest.substr(0, i));
        rest = rest.substr(next);
        y += h + kLineSpacing;
    }
    if (bullet)
        DrawBullet(s, x, y0);
    return y;
}

void CoverPage::DrawBullet(CoverSurface& s, int x, int y) {
    s.Square(x, y + kBulletDrop, s.LineHeight() / 4);
}

int CoverPage::DrawTitle(CoverSurface& s, int& titleHeight) {
    s.SelectFont(CoverFont::Title);
    s.Text(m_nTitleX, m_nTitleY, GetCoverLine(1));
    titleHeight = s.LineHeight();
    int y1 = m_nTitleY + titleHeight + kRuleGap;
    s.SelectPen(CoverPen::Thick);
    s.Line(m_nMargin, y1, m_nPageWidth - m_nMargin, y1);
    return y1;
}

void CoverPage::DrawBox(CoverSurface& s, int top) {
    const int left = m_nMargin, right = m_nPageWidth - m_nMargin, bottom = m_nPageHeight - m_nBottomMargin;
    s.SelectPen(CoverPen::Thin);
    s.Line(left, top, right, top);
    s.Line(right, top, right, bottom);
    s.Line(right, bottom, left, bottom);
    s.Line(left, bottom, left, top);
}

int CoverPage::DrawTitleAndRules(CoverSurface& s, int& titleHeight) {
    int y2 = DrawTitle(s, titleHeight) + m_nLineGap;
    s.SelectPen(CoverPen::Thin);
    s.Line(m_nMargin, y2, m_nPageWidth - m_nMargin, y2);
    s.SelectFont(CoverFont::Body);
    return y2;
}

void CoverPage::DrawStandardCover(CoverSurface& s) {
    int hT = 0;
    int y2 = DrawTitleAndRules(s, hT);
    s.SelectPen(CoverPen::Underline);
    const int hB = s.LineHeight();
    int y = DrawTextBlock(s, m_nMargin, y2 + 2 * hT, GetCoverLine(2), true, true);
    for (int kind : {3, 4, 5})
        y = DrawTextBlock(s, m_nMargin, y + 2 * hB, GetCoverLine(kind), true, true);
    const int top = y + 3 * hB;
    DrawBox(s, top);
    DrawTextBlock(s, m_nMargin + m_nIndent, top + hB, u"    " + m_strNote, false, false);
}

void CoverPage::DrawConciseCover(CoverSurface& s) {
    int hT = 0;
    int y1 = DrawTitle(s, hT);
    s.SelectFont(CoverFont::Body);
    const int hB = s.LineHeight();
    int y = DrawTextBlock(s, m_nPageWidth / 2, y1 + 2 * hT, GetCoverLine(5), false, true);
    for (int kind : {2, 3, 4})
        y = DrawTextBlock(s, m_nMargin + m_nIndent, y + 3 * hB, GetCoverLine(kind), false, true);
}

void CoverPage::DrawBusinessCover(CoverSurface& s) {
    int hT = 0;
    int y2 = DrawTitleAndRules(s, hT);
    int yDate = DrawTextBlock(s, m_nPageWidth / 2, y2 + 2 * hT, GetCoverLine(5), false, true);
    const int top = yDate + 2 * hT;
    DrawBox(s, top);
    const int hB = s.LineHeight();
    int y = top;
    for (int kind : {2, 3, 4, 6})
        y = DrawTextBlock(s, m_nMargin + m_nIndent, y + 2 * hB, GetCoverLine(kind), false, true);
}

void CoverPage::DrawCover(CoverSurface& s) {
    switch (m_nStyle) {
    case kCoverStandard: DrawStandardCover(s); break;
    case kCoverConcise: DrawConciseCover(s); break;
    case kCoverBusiness: DrawBusinessCover(s); break;
    default: break;
    }
}
