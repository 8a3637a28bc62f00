// Pictures of PrintProps' sheets as zeruv-sheet writes them: one per page.
#include <gtest/gtest.h>

#include "platform/window_picture.h"
#include "plugin_fixture.h"
#include "sheet_pictures.h"

TEST(SheetPictures, EveryPageOfBothSheets) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    const auto folder = m.machine().root() / "sheet-pictures";
    std::string error;
    auto document = zeruv_sheet::WriteSheetPictures(kDriverName, zeruv_sheet::SheetKind::Document, folder, error);
    ASSERT_EQ(document.size(), 4u) << error;
    auto device = zeruv_sheet::WriteSheetPictures(kDriverName, zeruv_sheet::SheetKind::Device, folder, error);
    ASSERT_EQ(device.size(), 1u) << error;
    EXPECT_EQ(device[0].filename(), "device-1.png");
    platform::Picture basic;
    platform::Picture devicePage;
    ASSERT_TRUE(platform::LoadPicturePng(document[0], basic));
    ASSERT_TRUE(platform::LoadPicturePng(device[0], devicePage));
    EXPECT_GT(basic.width, 300);
    EXPECT_NE(basic.pixels, devicePage.pixels);
}
