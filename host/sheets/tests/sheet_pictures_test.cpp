// Pictures of a queue's property sheets from the fixture plug-in's pages.
#include <gtest/gtest.h>

#include "platform/window_picture.h"
#include "platform_testing/sheet_pages.h"
#include "platform_testing/temp_machine.h"
#include "sheet_pictures.h"

TEST(SheetPictures, EachPageOfBothSheetsBecomesAPicture) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform_testing::AddSheetQueue(u"Office"));
    auto folder = machine.root() / "pictures";
    std::string error;
    auto document = zeruv_sheet::WriteSheetPictures(u"Office", zeruv_sheet::SheetKind::Document, folder, error);
    ASSERT_EQ(document.size(), 2u) << error;
    EXPECT_EQ(document[1].filename(), "document-2.png");
    auto device = zeruv_sheet::WriteSheetPictures(u"Office", zeruv_sheet::SheetKind::Device, folder, error);
    ASSERT_EQ(device.size(), 1u) << error;
    platform::Picture first, second;
    ASSERT_TRUE(platform::LoadPicturePng(document[0], first));
    ASSERT_TRUE(platform::LoadPicturePng(document[1], second));
    EXPECT_GT(first.width, 200);
    EXPECT_EQ(first.width, second.width); // one sheet, its pages in turn
    EXPECT_NE(first.pixels, second.pixels);
}

TEST(SheetPictures, AMissingQueueSaysSoAndWritesNothing) {
    platform_testing::TempMachine machine;
    std::string error;
    auto files =
        zeruv_sheet::WriteSheetPictures(u"Nowhere", zeruv_sheet::SheetKind::Document, machine.root() / "p", error);
    EXPECT_TRUE(files.empty());
    EXPECT_NE(error.find("no queue \"Nowhere\""), std::string::npos);
}
