// The helpers the pages share: paper positions and sources, pictures, files
// and the texts of their message boxes.
#include <gtest/gtest.h>

#include <fstream>

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/framework/page_files.h"
#include "pages/framework/page_messages.h"
#include "pages/framework/paper_index_map.h"
#include "platform/dialogs.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "plugin/ui_context.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

TEST(PageHelpers, PaperPositionsAndTraySources) {
    // IndexOf gives a paper id's position in the list, and -1 for ids it does not hold, including
    // negative and large ones.
    PaperIndexMap map(nullptr);
    const std::pair<int, int> positions[] = {{1, 0},   {9, 1},   {288, 23}, {513, 0}, {773, 5},
                                             {2, -1},  {-1, -1}, {1024, -1}, {5000, -1}};
    for (auto [id, index] : positions) {
        EXPECT_EQ(map.IndexOf(id), index) << id;
    }

    UI_CONTEXT context;
    // Prepares the context's devmode parts so SetSourceFromTray has a public part to write.
    AimDevmodeParts(context);
    // Trays 0 and 1 have their own sources; 2, 3 and -1 all give source 1.
    const std::pair<int, int> trays[] = {{0, 7}, {1, 4}, {2, 1}, {3, 1}, {-1, 1}};
    for (auto [tray, source] : trays) {
        SetSourceFromTray(tray, &context);
        EXPECT_EQ(Get(context.settings.publicPart, pub::dmDefaultSource), source) << tray;
    }
}

// An 8 by 8 picture of 24-bit pixels, 24 bytes a row, grey 100, with one white pixel at row 4,
// bytes 12 to 14.
TEST(PageHelpers, DensityKeepsWhiteAndTheFrame) {
    const int width = 8;
    const int height = 8;
    const int stride = 24;
    std::vector<std::uint8_t> bits(stride * height, 100); // grey everywhere
    std::fill_n(bits.begin() + 4 * stride + 12, 3, 255);    // one white pixel inside
    std::vector<std::uint8_t> lighter = bits;
    // Level 0 lightens inner bytes by 120 (100 to 220), leaves white at 255, and does not touch
    // the frame bytes; level 2 darkens 100 to 60; level 1 changes nothing.
    AdjustBitmapBits(lighter, width, height, 0);
    EXPECT_EQ(lighter[4 * stride + 9], 220);   // inside: lightened by 120
    EXPECT_EQ(lighter[4 * stride + 12], 255);  // white stays white
    EXPECT_EQ(lighter[4 * stride + 0], 100);   // the first bytes of a row are frame
    EXPECT_EQ(lighter[0 * stride + 9], 100);   // the picture's bottom rows are frame
    EXPECT_EQ(lighter[7 * stride + 9], 100);   // and its top rows
    std::vector<std::uint8_t> darker = bits;
    AdjustBitmapBits(darker, width, height, 2);
    EXPECT_EQ(darker[4 * stride + 9], 60);
    std::vector<std::uint8_t> same = bits;
    AdjustBitmapBits(same, width, height, 1);
    EXPECT_EQ(same, bits);
}

TEST(PageHelpers, ScaledPageHasAnOutlineAndAWhiteRest) {
    const int size = 20;
    const int stride = 60;
    std::vector<std::uint8_t> picture(stride * size, 0x40);
    // Scaled to 50 percent. Rows are stored bottom-up, so `at` counts y from the top and reads the
    // first byte of pixel x.
    std::vector<std::uint8_t> page = ScalePageBits(picture, size, size, size, size, 50);
    auto at = [&](int x, int yFromTop) { return page[(size - 1 - yFromTop) * stride + x * 3]; };
    EXPECT_EQ(at(0, 5), 0);       // outline
    EXPECT_EQ(at(5, 5), 0x40);    // the reduced picture
    EXPECT_EQ(at(15, 15), 0xFF);  // the rest of the page
    EXPECT_EQ(at(1, 1), 0xFF);    // the picture's frame was whitened
    // At 100 percent the picture comes back unchanged.
    EXPECT_EQ(ScalePageBits(picture, size, size, size, size, 100), picture);
}

TEST(PageHelpers, BitmapFilesAndTheFileDialog) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(m.machine().host(std::u16string(u"C:\\") + platform::ToUtf16(name)), std::ios::binary)
            << bytes;
    };
    // Only the file starting with "BM" counts as a bitmap; PNG bytes, an empty file and a missing
    // file do not.
    write("mark.bmp", std::string("BM") + std::string(60, '\0'));
    write("mark.png", "\x89PNG....");
    write("empty.bmp", "");
    EXPECT_TRUE(IsBmpFile(u"C:\\mark.bmp"));
    EXPECT_FALSE(IsBmpFile(u"C:\\mark.png"));
    EXPECT_FALSE(IsBmpFile(u"C:\\empty.bmp"));
    EXPECT_FALSE(IsBmpFile(u"C:\\missing.bmp"));

    platform::TestUser user;
    // The queued answer is consumed by the first BrowseFile, which returns 1, replaces the path
    // and opens the dialog in the path's former directory.
    user.AnswerFileDialog(u"C:\\mark.bmp");
    std::u16string path = u"C:\\";
    EXPECT_EQ(BrowseFile(nullptr, path, u"Bitmaps\0*.bmp\0"), 1);
    EXPECT_EQ(path, u"C:\\mark.bmp");
    ASSERT_EQ(user.CommonDialogs().size(), 1u);
    EXPECT_EQ(user.CommonDialogs()[0].initialDir, u"C:\\");
    // A cancelled dialog returns 0 and leaves the path as it was.
    EXPECT_EQ(BrowseFile(nullptr, path, u"Bitmaps\0*.bmp\0"), 0); // cancelled
    EXPECT_EQ(path, u"C:\\mark.bmp");
}

TEST(PageHelpers, MessageBoxesTakeTheirTextsFromTheLanguageLibrary) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    UiContextPtr context(CreateUiContext(m.Open(), nullptr));
    ASSERT_TRUE(context);
    WNDCLASSEXW pageClass{};
    pageClass.cbSize = sizeof pageClass;
    pageClass.lpfnWndProc = DefWindowProcW;
    pageClass.cbWndExtra = 24; // a dialog's result and user slots
    pageClass.lpszClassName = u"BoxOwner";
    RegisterClassExW(&pageClass);
    HWND owner = CreateWindowExW(0, u"BoxOwner", u"Page", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND stranger = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The context is stored where Dispatch stores it, so the message boxes find the language
    // library through the owner; the stranger window has none, so its texts show as ids.
    SetWindowLongPtrW(owner, DWLP_USER, reinterpret_cast<LONG_PTR>(context.get()));
    platform::TestUser user;
    // The answers are queued in order: IDOK for the media warning, IDNO for AskYesNo.
    user.AnswerMessageBox(IDOK);
    user.AnswerMessageBox(IDNO);
    ShowMediaWarning(owner, 2);
    EXPECT_EQ(AskYesNo(owner, IDS_UNTITLED), IDNO);
    ShowWarning(stranger, IDS_UNTITLED); // no context: the texts' ids show
    auto boxes = user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, u"Settings Conflict");
    EXPECT_EQ(boxes[0].text, u"Transparency cannot be printed on both sides. Two-sided printing is turned off. "
                             u"Choose Plain Paper for two-sided printing.");
    EXPECT_EQ(boxes[1].caption, u"Warning");
    EXPECT_EQ(boxes[1].text, u"Untitled");
    EXPECT_EQ(boxes[1].type & (MB_YESNO | MB_ICONWARNING), static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(boxes[2].caption, u"id:2000 missing!");
    EXPECT_EQ(boxes[2].text, u"id:5005 missing!");
    // A known media id maps to its string id; an unknown one gives 0.
    EXPECT_EQ(MediaNameId(263), static_cast<UINT>(IDS_MEDIA_263));
    EXPECT_EQ(MediaNameId(999), 0u);
    // "Untitled" comes back with or without a context.
    EXPECT_EQ(UntitledNameOr(context.get()), u"Untitled");
    EXPECT_EQ(UntitledNameOr(nullptr), u"Untitled");
    // Only the exact "<New>" text counts as the new-entry name.
    EXPECT_TRUE(IsNewEntryName(u"<New>", context.get()));
    EXPECT_FALSE(IsNewEntryName(u"New", context.get()));
    DestroyWindow(owner);
    DestroyWindow(stranger);
    UnregisterClassW(u"BoxOwner", nullptr);
}

} // namespace
