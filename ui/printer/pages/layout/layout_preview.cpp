/*
 * Picks the sheet preview's bitmap id from the layout settings of a device mode.
 * ReadSheetPreviewSettings copies the orientation from the public part and eight layout fields
 * from the private part into a SheetPreviewSettings. SheetPreviewBitmap then derives a rotation
 * index r and a mixed-orientation flag m and looks the id up in one of two constant tables. Poster
 * printing uses kPoster, a MultipleUp value with an N-up column uses kNUp, and any other value
 * falls back to a single-page picture. Each index is range-checked before its lookup.
 */
#include "pages/layout/layout_preview.h"

#include "devmode/devmode_layout.h"

namespace printprops {
namespace {

// P[o - 1][r][crop marks][poster type].
constexpr int kPoster[2][2][2][3] = {
    {{{144, 148, 154}, {145, 149, 155}}, {{150, 146, 156}, {147, 153, 157}}},
    {{{158, 162, 166}, {159, 163, 167}}, {{160, 164, 168}, {161, 165, 169}}},
};

// N[border][o - 1][r][m][k][j]; k: 2-up, 4-up, 9-up, poster. 2-up has no
// pictures for j 2 and 3.
constexpr int kNUp[2][2][2][2][4][4] = {
    {   // border 0
        {   // portrait
            {{{847, 839}, {835, 857, 851, 876}, {831, 800, 813, 812}, {860, 874, 846, 879}},
             {{977, 1011}, {1036, 995, 950, 992}, {1025, 942, 1046, 996}, {959, 982, 987, 1020}}},
            {{{861, 872}, {804, 840, 885, 816}, {836, 785, 810, 805}, {828, 873, 867, 821}},
             {{1013, 1042}, {1009, 1016, 997, 1003}, {973, 1048, 1004, 1012}, {1019, 1027, 962, 1005}}},
        },
        {   // landscape
            {{{809, 875}, {830, 807, 850, 877}, {798, 842, 815, 790}, {777, 773, 775, 771}},
             {{966, 944}, {1002, 1017, 1037, 988}, {1030, 979, 991, 1043}, {980, 939, 960, 937}}},
            {{{884, 852}, {834, 845, 848, 870}, {811, 824, 789, 787}, {882, 781, 783, 779}},
             {{952, 1007}, {955, 971, 993, 975}, {1024, 1001, 1023, 1010}, {978, 965, 986, 961}}},
        },
    },
    {   // border 1
        {   // portrait
            {{{871, 862}, {829, 801, 853, 864}, {794, 786, 795, 803}, {826, 849, 866, 878}},
             {{1038, 1014}, {1021, 989, 1035, 953}, {1000, 949, 948, 1047}, {1032, 1022, 1045, 984}}},
            {{{841, 808}, {822, 823, 825, 797}, {784, 788, 819, 802}, {858, 837, 863, 844}},
             {{983, 1031}, {974, 958, 999, 956}, {1015, 970, 1026, 990}, {1008, 976, 945, 1041}}},
        },
        {   // landscape
            {{{883, 868}, {832, 820, 814, 843}, {869, 838, 791, 818}, {778, 774, 776, 772}},
             {{994, 1028}, {941, 957, 998, 946}, {943, 1034, 972, 1006}, {954, 940, 969, 938}}},
            {{{856, 827}, {859, 854, 833, 799}, {806, 793, 792, 796}, {881, 782, 880, 780}},
             {{985, 968}, {1018, 1039, 1033, 1029}, {1044, 951, 1040, 947}, {967, 981, 963, 964}}},
        },
    },
};

// Single-page pictures, used only when MultipleUp has no N-up column and the sheet is not rotated
// (r is 0).
constexpr int kOnePagePortrait = 888;
constexpr int kOnePageLandscape = 886;

bool Within(int value, int low, int high) { return value >= low && value <= high; }

// Column k of the N-up table, -1 for a value without one.
int NUpColumn(int multipleUp) {
    // 22 is the poster's MultipleUp value. With PosterPrint 0 it still reaches column 3 here,
    // because a nonzero PosterPrint is handled before this lookup.
    switch (multipleUp) {
    case 2: return 0;
    case 4: return 1;
    case 9: return 2;
    case 22: return 3;
    default: return -1;
    }
}

// Column j: the order itself for 2-up and the poster, orders 2 to 5 (or 0)
// for 4- and 9-up; -1 where the table has no column.
int OrderColumn(int multipleUp, int pageOrder) {
    // 4- and 9-up use PageOrder 0 or 2 to 5. For example, order 3 gives column 1 and order 1 gives
    // -1.
    if (multipleUp == 4 || multipleUp == 9) {
        if (pageOrder == 0)
            return 0;
        return Within(pageOrder, 2, 5) ? pageOrder - 2 : -1;
    }
    // For 2-up, the poster and any other value, the order is the column. Order 3 at 2-up gives
    // column 3, where the table holds zero.
    return Within(pageOrder, 0, 3) ? pageOrder : -1;
}

} // namespace

int SheetPreviewBitmap(const SheetPreviewSettings& s) {
    const int o = s.orientation;
    // Only portrait (1) and landscape (2) have table rows; o - 1 is the row index below.
    if (o != 1 && o != 2)
        return kNoPicture;
    // m is 1 only with several pages per sheet when MixedOrient names the other orientation. For
    // example, o 2, MixedOrient 1 and MultipleUp 4 give m 1; at MultipleUp 1, m is always 0.
    const int m = (s.multipleUp > 1 && ((o == 2 && s.mixedOrient == 1) || (o == 1 && s.mixedOrient == 2))) ? 1 : 0;
    int r = 0;
    // Rotate 0 and 3 fix r. Rotate 1 and 2 depend on the orientation and m: with o 1 and m 0,
    // rotate 1 gives r 0 and rotate 2 gives r 1 - 0 = 1.
    switch (s.rotate) {
    case 0: r = 0; break;
    case 1: r = o == 1 ? m : 1 - m; break;
    case 2: r = o == 2 ? m : 1 - m; break;
    case 3: r = 1; break;
    default: return kNoPicture;
    }
    // The poster picture ignores the border, the order and m; only crop marks (0..1) and poster
    // type (0..2) index it.
    if (s.posterPrint != 0) {
        if (!Within(s.cropMarks, 0, 1) || !Within(s.posterType, 0, 2))
            return kNoPicture;
        return kPoster[o - 1][r][s.cropMarks][s.posterType];
    }
    const int k = NUpColumn(s.multipleUp);
    if (k < 0)
        return r == 0 ? (o == 1 ? kOnePagePortrait : kOnePageLandscape) : kNoPicture;
    const int j = OrderColumn(s.multipleUp, s.pageOrder);
    // The border is checked here rather than earlier because the single-page and poster pictures
    // do not depend on it.
    if (!Within(s.pageBorder, 0, 1) || j < 0)
        return kNoPicture;
    return kNUp[s.pageBorder][o - 1][r][m][k][j]; // zero where the table lists nothing
}

SheetPreviewSettings ReadSheetPreviewSettings(const SettingsAccess& settings) {
    using namespace devmode;
    const ConstBytes pub = settings.publicPart;
    const ConstBytes priv = settings.privatePart;
    SheetPreviewSettings s;
    // The size check keeps a short public part from being read past its end; in that case portrait
    // (1) is used.
    s.orientation = pub.size() >= kPublicSize ? Get(pub, pub::dmOrientation) : 1;
    s.multipleUp = Get(priv, priv::MultipleUp);
    s.pageBorder = Get(priv, priv::PageBorder);
    s.pageOrder = Get(priv, priv::PageOrder);
    s.posterPrint = Get(priv, priv::PosterPrint);
    s.posterType = Get(priv, priv::PosterType);
    s.cropMarks = Get(priv, priv::CropMarks);
    s.rotate = Get(priv, priv::Rotate);
    s.mixedOrient = Get(priv, priv::MixedOrient);
    return s;
}

} // namespace printprops
