// What the Paper page decides from paper, medium, source and duplex: which
// papers are fed by hand only, which forbid two-sided printing, which media
// refuse a two-sided job, and what the lists hold.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "pages/paper/custom_paper_record.h"

inline constexpr int kPaperLetter = 1;
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperA5 = 11;
inline constexpr int kMediaPlain = 1;
inline constexpr int kFeedNormal = 1;
inline constexpr int kFeedRotated = 2;
inline constexpr int kTrayAuto = 0;
inline constexpr int kTrayManual = 1;
inline constexpr int kDuplexSimplex = 1;

// Envelopes and postcards: fed by hand only.
bool IsManualOnlyPaper(int paperId);
// Manual feed is forced by a manual-only paper or any medium but plain paper.
bool ForcesManualFeed(int paperId, int mediaType);
// Media that a two-sided job refuses (the warning, the old medium kept).
bool RefusesDuplex(int mediaType);
// The Basic page's duplex-available flag for a paper and medium.
bool DuplexAvailable(int paperId, int mediaType);
// Only A5 may be fed turned.
bool FeedDirectionSelectable(int paperId);
// A4 where metric sizes are used, else Letter.
int LocaleDefaultPaper(bool metric);

// Position of a paper in the page's paper list: the 28 fixed papers, then the
// custom papers in store order; -1 when it is not listed.
int PaperListPosition(int paperId, std::span<const CustomPaper> custom);

// The text of a custom paper in the paper list: its name directly followed by
// "(W × L unit)", millimetres with one decimal or inches with two, at most 255
// characters.
std::u16string CustomPaperListText(const CustomPaper& paper, std::u16string_view millimetreName,
                                   std::u16string_view inchName, bool decimalComma);

// String ids shown by the information icons' tips (empty: no text).
std::vector<unsigned> MediaTipIds(int duplex);
std::vector<unsigned> SourceTipIds(int paperId, int mediaType);
std::vector<unsigned> FeedTipIds(int paperId);
