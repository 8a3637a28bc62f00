// Every combination of the layout settings the Layout page's sheet preview
// reads, over each setting's range: what the picture library draws and its
// test checks.
#pragma once

#include "pages/layout/layout_preview.h"

namespace picture_art {

template <typename Visit> void ForEachSheetPreviewSettings(Visit visit) {
    printprops::SheetPreviewSettings s;
    for (s.orientation = 1; s.orientation <= 2; ++s.orientation)
        for (s.rotate = 0; s.rotate <= 3; ++s.rotate)
            for (s.mixedOrient = 0; s.mixedOrient <= 2; ++s.mixedOrient)
                for (int multipleUp : {1, 2, 4, 9, 22})
                    for (s.pageBorder = 0; s.pageBorder <= 1; ++s.pageBorder)
                        for (s.pageOrder = 0; s.pageOrder <= 5; ++s.pageOrder)
                            for (s.posterPrint = 0; s.posterPrint <= 1; ++s.posterPrint)
                                for (s.posterType = 0; s.posterType <= 2; ++s.posterType)
                                    for (s.cropMarks = 0; s.cropMarks <= 1; ++s.cropMarks) {
                                        s.multipleUp = multipleUp;
                                        visit(static_cast<const printprops::SheetPreviewSettings&>(s));
                                    }
}

} // namespace picture_art
