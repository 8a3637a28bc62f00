// The cover layouts: every call of the three styles recorded against fixed
// metrics, the wrapping and line-break rules of a text block, and pixel
// probes of the page drawn with GDI, left to right and mirrored.
#include <algorithm>

#include "cover/cover_painter.h"
#include "cover_recording_surface.h"
#include "faxcontacts_fixture.h"
#include "hand_over.h"

using namespace contacts_test;

namespace {

using Calls = std::vector<std::string>;

class CoverPageTest : public ContactsTest {
protected:
    CoverPageTest() { page_.UpdatePageSize(); } // A4, resolution 1

    Calls Draw() {
        RecordingSurface surface(page_.Metrics());
        page_.DrawCover(surface);
        return surface.calls;
    }

    CoverPage page_;
};

TEST_F(CoverPageTest, StandardWithEmptyTextsKeepsEveryLabelRuleAndBox) {
    EXPECT_EQ(Draw(), (Calls{
                          "title 100 100 [Fax]",
                          "thick 60 177 1668 177",
                          "thin 60 187 1668 187",
                          "body 60 331 [To:  ]",
                          "underline 60 384 1668 384",
                          "square 60 347 12",
                          "body 60 427 [From:  ]",
                          "underline 60 480 1668 480",
                          "square 60 443 12",
                          "body 60 523 [Subject:  ]",
                          "underline 60 576 1668 576",
                          "square 60 539 12",
                          "body 60 619 [Date:  ]",
                          "underline 60 672 1668 672",
                          "square 60 635 12",
                          "thin 60 763 1668 763",
                          "thin 1668 763 1668 2238",
                          "thin 1668 2238 60 2238",
                          "thin 60 2238 60 763",
                          "body 80 811 [    ]",
                      }));
}

TEST_F(CoverPageTest, ConciseHasNoNoteEvenWhenOneWasTyped) {
    page_.m_nStyle = kCoverConcise;
    page_.m_strTo = u"Ann";
    page_.m_strFrom = u"Bob";
    page_.m_strSubject = u"Offer";
    page_.m_strDate = u"03/05/2024";
    page_.m_strNote = u"secret note";
    EXPECT_EQ(Draw(), (Calls{
                          "title 100 100 [Fax]",
                          "thick 60 177 1668 177",
                          "body 864 321 [Date:  03/05/2024]",
                          "square 864 337 12",
                          "body 80 465 [To:  Ann]",
                          "square 80 481 12",
                          "body 80 609 [From:  Bob]",
                          "square 80 625 12",
                          "body 80 753 [Subject:  Offer]",
                          "square 80 769 12",
                      }));
}

// The note's CR LF gives a second line at the same x, a line height and 20
// pixels lower; the labels follow the cover language.
TEST_F(CoverPageTest, BusinessBoxesEveryLineWithTheNoteLast) {
    page_.m_nStyle = kCoverBusiness;
    page_.m_nLanguage = 3;
    page_.m_strNote = u"a\r\nb";
    EXPECT_EQ(Draw(), (Calls{
                          "title 100 100 [Faxen]",
                          "thick 60 177 1668 177",
                          "thin 60 187 1668 187",
                          "body 864 331 [Datum:  ]",
                          "square 864 347 12",
                          "thin 60 475 1668 475",
                          "thin 1668 475 1668 2238",
                          "thin 1668 2238 60 2238",
                          "thin 60 2238 60 475",
                          "body 80 571 [Empfänger:  ]",
                          "square 80 587 12",
                          "body 80 667 [Sender:  ]",
                          "square 80 683 12",
                          "body 80 763 [Betreff:  ]",
                          "square 80 779 12",
                          "body 80 859 [Hinweis:  a]",
                          "body 80 927 [b]",
                          "square 80 875 12",
                      }));
}

TEST_F(CoverPageTest, OtherStylesDrawNothing) {
    for (int style : {0, 14, 18}) {
        page_.m_nStyle = style;
        EXPECT_TRUE(Draw().empty()) << style;
    }
}

// A To line wider than the limit (1728 - 2 * (60 + 20) = 1568, so 156
// characters of 10) goes on below; the From line starts 2 * 48 below that.
TEST_F(CoverPageTest, WideToLineWrapsAndPushesTheNextBlockDown) {
    page_.m_strTo = std::u16string(200, u'x');
    Calls calls = Draw();
    const std::string first = "body 60 331 [To:  " + std::string(151, 'x') + "]";
    const std::string second = "body 60 399 [" + std::string(49, 'x') + "]";
    auto at = std::find(calls.begin(), calls.end(), first);
    ASSERT_NE(at, calls.end());
    EXPECT_EQ(*(at + 1), "underline 60 384 1668 384");
    EXPECT_EQ(*(at + 2), second);
    EXPECT_EQ(*(at + 3), "underline 60 452 1668 452");
    EXPECT_EQ(*(at + 4), "square 60 347 12");
    EXPECT_EQ(*(at + 5), "body 60 495 [From:  ]");
}

TEST_F(CoverPageTest, LineBreaksAndTheFloor) {
    struct Case {
        std::u16string text;
        int y;
        Calls calls;
        int last;
    };
    const Case cases[] = {
        {u"", 1000, {"body 80 1000 []"}, 1000},
        {u"a\r\nb", 1000, {"body 80 1000 [a]", "body 80 1068 [b]"}, 1068},
        // A lone CR keeps the character after it.
        {u"a\rb", 1000, {"body 80 1000 [a]", "body 80 1068 [b]"}, 1068},
        {u"a\r\r\nb", 1000, {"body 80 1000 [a]", "body 80 1068 []", "body 80 1136 [b]"}, 1136},
        {u"ab\r\n", 1000, {"body 80 1000 [ab]", "body 80 1068 []"}, 1068},
        // The floor is 2338 - 100: no line starts where it would reach it.
        {std::u16string(1000, u'y'), 2000,
         {"body 80 2000 [" + std::string(156, 'y') + "]", "body 80 2068 [" + std::string(156, 'y') + "]",
          "body 80 2136 [" + std::string(156, 'y') + "]"},
         2204},
        {u"z", 2190, {}, 2190},
        // A character wider than the limit gives empty lines down to the floor.
        {u"W", 2000, {"body 80 2000 []", "body 80 2068 []", "body 80 2136 []"}, 2204},
    };
    for (const Case& c : cases) {
        RecordingSurface surface(page_.Metrics());
        surface.wide[u'W'] = 2000;
        EXPECT_EQ(page_.DrawTextBlock(surface, 80, c.y, c.text, false, false), c.last) << platform::ToUtf8(c.text);
        EXPECT_EQ(surface.calls, c.calls) << platform::ToUtf8(c.text);
    }
}

TEST_F(CoverPageTest, CoverLinesByKind) {
    page_.m_nLanguage = 14;
    page_.m_strTo = u"Ana";
    page_.m_strNote = u"n";
    EXPECT_EQ(page_.GetCoverLine(1), u"Fax");
    EXPECT_EQ(page_.GetCoverLine(2), u"Para:  Ana");
    EXPECT_EQ(page_.GetCoverLine(6), u"Nota:  n");
    EXPECT_EQ(page_.GetCoverLine(0), u"");
    EXPECT_EQ(page_.GetCoverLine(7), u"");
    page_.m_nLanguage = 99; // never read past the label table
    EXPECT_EQ(page_.GetCoverLine(1), u"");
    EXPECT_EQ(page_.GetCoverLine(2), u"  Ana");
}

// ---- Pixels ---------------------------------------------------------------------

class CoverPixelsTest : public ContactsTest {
protected:
    CoverPixelsTest() { painter_.CreateDrawingObjects(); }

    // Draws the cover; the gray level at each probe.
    std::vector<int> Probe(const std::vector<POINT>& points) {
        CoverCanvas canvas(painter_.m_nPageWidth, painter_.m_nPageHeight, painter_.m_nLanguage);
        EXPECT_TRUE(canvas.Ok());
        painter_.DrawPage(canvas);
        std::vector<int> levels;
        for (POINT p : points)
            levels.push_back(canvas.Pixels()[static_cast<std::size_t>(p.y) * canvas.Stride() + p.x]);
        return levels;
    }

    CoverPainter painter_;
};

TEST_F(CoverPixelsTest, StandardA4FineRulesBulletUnderlineAndBox) {
    const std::vector<POINT> black = {
        {100, 176}, {100, 177}, {100, 178}, // thick rule, 3 pixels about 177
        {100, 187},                         // thin rule
        {60, 347}, {71, 358}, {60, 358},    // bullet corners
        {60, 384}, {1000, 384}, {1667, 384}, // underline; its end point is not drawn
        {1000, 763}, {1000, 2238}, {60, 1500}, {1668, 1500}, // note box
    };
    const std::vector<POINT> white = {
        {100, 175}, {100, 179}, {100, 186}, {100, 188}, {59, 384}, {1668, 384}, {1000, 383}, {1000, 385},
        {1000, 762}, {1000, 764}, {1669, 1500}, {61, 1500}, {59, 350}, {60, 359}, {1000, 2300},
    };
    EXPECT_EQ(Probe(black), std::vector<int>(black.size(), 0));
    EXPECT_EQ(Probe(white), std::vector<int>(white.size(), 255));
}

// Arabic mirrors the page: the bullet and the title stand at the right edge,
// the rules span the same pixels.
TEST_F(CoverPixelsTest, ArabicMirrorsTheGeometry) {
    const std::vector<POINT> probes = {{65, 352}, {1662, 352}, {100, 177}, {1627, 177}, {1662, 384}};
    EXPECT_EQ(Probe(probes), (std::vector<int>{0, 255, 0, 0, 0}));
    painter_.m_nLanguage = 13;
    EXPECT_EQ(Probe(probes), (std::vector<int>{255, 0, 0, 0, 0}));
}

// The note box is closed at all four corners, mirrored or not: each side
// takes its start pixel, whichever way it runs on the page. A mirrored page
// puts layout pixel x at 1727 - x.
TEST_F(CoverPixelsTest, NoteBoxCornersInBothDirections) {
    const std::vector<POINT> corners = {{60, 763}, {1668, 763}, {1668, 2238}, {60, 2238}};
    const std::vector<POINT> outside = {{59, 2238}, {1669, 2238}, {60, 2239}, {1668, 762}};
    for (int language : {5, 13}) {
        SCOPED_TRACE(language);
        painter_.m_nLanguage = language;
        auto onPage = [&](std::vector<POINT> points) {
            if (language == 13)
                for (POINT& p : points)
                    p.x = 1727 - p.x;
            return points;
        };
        EXPECT_EQ(Probe(onPage(corners)), std::vector<int>(corners.size(), 0));
        EXPECT_EQ(Probe(onPage(outside)), std::vector<int>(outside.size(), 255));
    }
}

// At resolution 0 the title stands 60 pixels in from the left edge, or for
// Arabic from the right edge.
TEST_F(CoverPixelsTest, TitleKeepsItsDistanceFromTheEdgeItStartsAt) {
    g_nFaxResolution = 0;
    for (int language : {5, 13}) {
        CoverPainter painter;
        painter.CreateDrawingObjects();
        painter.m_nLanguage = language;
        CoverCanvas canvas(painter.m_nPageWidth, painter.m_nPageHeight, language);
        painter.DrawPage(canvas);
        int left = painter.m_nPageWidth, right = -1;
        for (int y = 60; y < 60 + 72; ++y)
            for (int x = 0; x < painter.m_nPageWidth; ++x)
                if (canvas.Pixels()[static_cast<std::size_t>(y) * canvas.Stride() + x] == 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << language;
        if (language == 5) {
            EXPECT_GE(left, 60);
            EXPECT_LT(left, 70);
        } else {
            EXPECT_LE(right, 1727 - 60);
            EXPECT_GT(right, 1727 - 70);
        }
    }
}

// Only the cover languages 12 and 13 mirror, whatever the program's windows do.
TEST_F(CoverPixelsTest, LeftToRightWhenTheWindowsAreRightToLeft) {
    g_bRightToLeft = 1;
    painter_.m_nLanguage = 5;
    EXPECT_EQ(Probe({{65, 352}, {1662, 352}}), (std::vector<int>{0, 255}));
}

// The file holds the page drawn, only black and white, at the size the
// driver expects of each resolution.
TEST_F(CoverPixelsTest, CoverFileOfTheDrawnPage) {
    InitFaxFolder(nullptr);
    struct Case {
        int resolution, paper;
        std::uintmax_t bytes;
    };
    for (Case c : {Case{0, 0, 4040064}, Case{2, 2, 4838400}, Case{3, 1, 8553600}}) {
        g_nFaxResolution = c.resolution;
        g_nFaxPaper = c.paper;
        CoverPainter painter;
        painter.CreateDrawingObjects();
        painter.m_strTo = u"Ann";
        ASSERT_TRUE(painter.RenderCoverFile(u"5Cover"));
        auto bytes = ReadHostFile(FaxFolderPath(u"5Cover"));
        ASSERT_EQ(bytes.size(), c.bytes);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0 || b == 255; }));
        const auto width = static_cast<std::size_t>(painter.m_nPageWidth);
        // The title is drawn at the title point of its resolution.
        const auto titleRow = static_cast<std::size_t>(painter.m_nTitleY + 30) * width;
        EXPECT_TRUE(std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(titleRow),
                                bytes.begin() + static_cast<std::ptrdiff_t>(titleRow + width),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

} // namespace
