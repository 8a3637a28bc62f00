// The Watermark page and its two dialogs on a real document sheet, played by
// the test user: the store behind the list, the dialogs' names and checks,
// the choice in the committed device mode and the pictures of the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cfgfile/settings_store.h"
#include "cfgfile/watermark_list.h"
#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "platform/bytes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;
using platform::TestUser;

using Names = std::vector<std::u16string>;

WatermarkRecord TextRecord(int id, std::u16string_view name) {
    WatermarkRecord record = WatermarkDefault(3);
    Set(record, wm::Id, static_cast<std::int16_t>(id));
    Set(record, wm::Name, name);
    Set(record, wm::Text, name);
    return record;
}

WatermarkRecord BitmapRecord(int id, std::u16string_view name, std::u16string_view path) {
    WatermarkRecord record = WatermarkDefault(4);
    Set(record, wm::Id, static_cast<std::int16_t>(id));
    Set(record, wm::Name, name);
    Set(record, wm::BitmapPath, path);
    return record;
}

// A small 24-bit picture: a dark cross on white.
std::string BmpBytes(int size = 8) {
    const int stride = (size * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(stride * size), 0xFF);
    b[0] = 'B';
    b[1] = 'M';
    platform::PutU32LE(b, 2, static_cast<std::uint32_t>(b.size()));
    platform::PutU32LE(b, 6, 0);
    platform::PutU32LE(b, 10, 54);
    platform::PutU32LE(b, 14, 40);
    platform::PutU32LE(b, 18, static_cast<std::uint32_t>(size));
    platform::PutU32LE(b, 22, static_cast<std::uint32_t>(size));
    platform::PutU16LE(b, 26, 1);
    platform::PutU16LE(b, 28, 24);
    for (std::size_t i = 30; i < 54; ++i)
        b[i] = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (x == y || x == size - 1 - y) {
                std::uint8_t* p = &b[54 + static_cast<std::size_t>(y * stride + x * 3)];
                p[0] = 0x40; // blue
                p[1] = 0x20; // green
                p[2] = 0x10; // red
            }
        }
    }
    return std::string(b.begin(), b.end());
}

std::vector<int> StoredIds() {
    std::vector<int> ids;
    for (const auto& r : printprops::LoadWatermarks())
        ids.push_back(Get(r, wm::Id));
    return ids;
}

class WatermarkPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        printer = m.Open();
        ResetWatermarkDefaults();
        ASSERT_TRUE(printprops::CWatermarkStore().Init());
    }
    void TearDown() override { ResetProcessStateForTests(); }

    void Write(const std::u16string& path, const std::string& bytes) {
        auto host = m.machine().host(path);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }

    // The default device mode with `change` made to it, as an application would hand it in.
    std::vector<BYTE> Input(const std::function<void(Bytes privatePart)>& change) {
        std::vector<BYTE> in(kDevmodeSize, 0);
        std::u16string name = kDriverName;
        DocumentPropertiesW(nullptr, printer, name.data(), AsDevmode(in), nullptr, DM_OUT_BUFFER);
        change(Bytes(in).subspan(kPublicSize));
        return in;
    }
    // The document sheet on the Watermark page; OK's device mode lands in `out`.
    LONG Run(const std::function<void(HWND sheet, TestUser& user)>& act, std::vector<BYTE>* in = nullptr) {
        out.assign(kDevmodeSize, 0);
        TestUser user;
        user.WhenDialogWaits([&](HWND sheet) {
            EXPECT_TRUE(user.ChoosePage(sheet, 3));
            act(sheet, user);
            boxes = user.MessageBoxes();
        });
        std::u16string name = kDriverName;
        return DocumentPropertiesW(nullptr, printer, name.data(), AsDevmode(out),
                                   in != nullptr ? AsDevmode(*in) : nullptr,
                                   DM_PROMPT | DM_OUT_BUFFER | (in != nullptr ? DM_IN_BUFFER : 0));
    }
    WatermarkRecord Committed() const {
        WatermarkRecord record{};
        ConstBytes data = Get(ConstBytes(out).subspan(kPublicSize), priv::WatermarkData);
        std::copy(data.begin(), data.end(), record.begin());
        return record;
    }
    std::vector<std::u16string> BoxTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& b : boxes)
            texts.push_back(b.text);
        return texts;
    }
    static HWND Item(HWND sheet, int id) { return TestUser::PageItem(sheet, id); }

    PrintPropsMachine m;
    HANDLE printer = nullptr;
    std::vector<BYTE> out;
    std::vector<platform::MessageBoxRecord> boxes;
};

const std::u16string kStoreFull = u"No more watermarks can be stored. Delete one you no longer need first.";
const std::u16string kNameRefused = u"Enter a name that no other watermark uses.";

TEST_F(WatermarkPageTest, FirstVisitSeedsTheStoreAndBuiltInsCanBeChosenNotEdited) {
    bool dialogOpened = false;
    EXPECT_EQ(Run([&](HWND sheet, TestUser& user) {
                  HWND list = Item(sheet, IDC_WM_LIST);
                  EXPECT_EQ(TestUser::Items(list), (Names{u"[No Watermark]", u"Confidential", u"Watermark"}));
                  EXPECT_EQ(TestUser::Selection(list), 0);
                  EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_WM_EDIT)));
                  EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_WM_DELETE)));
                  EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_WM_FIRST_PAGE)));
                  EXPECT_TRUE(TestUser::IsVisible(Item(sheet, IDC_WM_PREVIEW)));
                  EXPECT_FALSE(TestUser::IsVisible(Item(sheet, IDC_WM_PREVIEW_LANDSCAPE)));

                  user.Choose(list, 1);
                  EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_WM_EDIT)));
                  EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_WM_FIRST_PAGE)));
                  user.WhenDialogWaits([&](HWND dialog) {
                      dialogOpened = true;
                      EndDialog(dialog, 0);
                  });
                  user.DoubleClick(list); // a built-in opens nothing
                  user.SetCheck(Item(sheet, IDC_WM_FIRST_PAGE), BST_CHECKED);
                  user.PressSheetButton(sheet, IDOK);
              }),
              IDOK);
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Committed(), WatermarkDefault(1));
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::FirstPageOnly), 1);
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::FavoriteName), u"Untitled");
}

// The built-in watermarks' names and texts come in the user's language.
TEST_F(WatermarkPageTest, FirstVisitInGermanSeedsTheBuiltInsInGerman) {
    platform_testing::InstallProgram("printprops/7306de.dll", std::u16string(kPluginFolder) + u"7306de.dll");
    StoreLanguage(u"German");
    Names listed;
    EXPECT_EQ(Run([&](HWND sheet, TestUser& user) {
                  HWND list = Item(sheet, IDC_WM_LIST);
                  listed = TestUser::Items(list);
                  user.Choose(list, 1);
                  user.PressSheetButton(sheet, IDOK);
              }),
              IDOK);
    EXPECT_EQ(listed, (Names{u"[Kein Wasserzeichen]", u"Vertraulich", u"Wasserzeichen"}));
    EXPECT_EQ(Get(Committed(), wm::Name), u"Vertraulich");
    EXPECT_EQ(Get(Committed(), wm::Text), u"Vertraulich");
}

TEST_F(WatermarkPageTest, StoreWrittenOutOfOrderIsListedAndRewrittenInIdOrder) {
    for (const auto& r : {TextRecord(4, u"Four"), WatermarkDefault(2), TextRecord(3, u"Three"), WatermarkDefault(0),
                          WatermarkDefault(1)})
        ASSERT_TRUE(printprops::AddWatermark(r));
    Run([&](HWND sheet, TestUser& user) {
        EXPECT_EQ(TestUser::Items(Item(sheet, IDC_WM_LIST)),
                  (Names{u"[No Watermark]", u"Confidential", u"Watermark", u"Three", u"Four"}));
        user.PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(WatermarkPageTest, NewTextWatermarkNamesFollowTheText) {
    for (const char16_t* expected : {u"Confidential~1", u"Confidential~2"}) {
        std::u16string shownName;
        std::u16string refusedName;
        EXPECT_EQ(Run([&](HWND sheet, TestUser& user) {
                      user.WhenDialogWaits([&](HWND dialog) {
                          EXPECT_EQ(TestUser::Text(dialog), u"New Text Watermark");
                          HWND name = GetDlgItem(dialog, IDC_WMD_NAME);
                          EXPECT_FALSE(TestUser::IsEnabled(name));
                          refusedName = TestUser::Text(name);
                          user.Click(GetDlgItem(dialog, IDOK)); // "<New>": refused, the dialog stays
                          EXPECT_TRUE(IsWindow(dialog));
                          user.Replace(GetDlgItem(dialog, IDC_WMD_TEXT), u"Confidential");
                          shownName = TestUser::Text(name);
                          user.Click(GetDlgItem(dialog, IDOK));
                      });
                      user.Click(Item(sheet, IDC_WM_NEW_TEXT));
                      HWND list = Item(sheet, IDC_WM_LIST);
                      EXPECT_EQ(TestUser::Items(list).back(), expected);
                      EXPECT_EQ(TestUser::Selection(list), static_cast<int>(TestUser::Items(list).size()) - 1);
                      EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_WM_EDIT)));
                      user.PressSheetButton(sheet, IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(refusedName, u"<New>");
        EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{kNameRefused}));
        EXPECT_EQ(shownName, expected);
        EXPECT_EQ(Get(Committed(), wm::Name), expected);
        EXPECT_EQ(Get(Committed(), wm::Text), u"Confidential");
        EXPECT_EQ(Get(Committed(), wm::Kind), wm::kKindText);
    }
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// The font box of the text dialog shows the record's font, Windows' own
// "Times New Roman", in every language, among the machine's families.
TEST_F(WatermarkPageTest, TheFontBoxShowsTheWatermarksFont) {
    for (const char16_t* language : {u"English", u"German", u"Hebrew"}) {
        SCOPED_TRACE(platform::ToUtf8(language));
        ResetProcessStateForTests();
        StoreLanguage(language);
        std::u16string shown;
        Names families;
        Run([&](HWND sheet, TestUser& user) {
            user.WhenDialogWaits([&](HWND dialog) {
                HWND fonts = GetDlgItem(dialog, IDC_WMD_FONT);
                shown = TestUser::Text(fonts);
                families = TestUser::Items(fonts);
                user.Click(GetDlgItem(dialog, IDCANCEL));
            });
            user.Click(Item(sheet, IDC_WM_NEW_TEXT));
            user.PressSheetButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(shown, u"Times New Roman");
        EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
        for (const char16_t* face : {u"Arial", u"Courier New", u"DejaVu Sans"}) {
            EXPECT_NE(std::find(families.begin(), families.end(), face), families.end()) << platform::ToUtf8(face);
        }
    }
}

TEST_F(WatermarkPageTest, AngleFieldAndPositionInTheTextDialog) {
    Run([&](HWND sheet, TestUser& user) {
        user.WhenDialogWaits([&](HWND dialog) {
            HWND angle = GetDlgItem(dialog, IDC_WMD_ANGLE);
            HWND text = GetDlgItem(dialog, IDC_WMD_TEXT);
            user.Replace(text, u"Draft");
            const std::pair<std::u16string, std::u16string> steps[] = {
                {u"", u"-90"}, {u"120", u"90"}, {u"--", u"0"}, {u"-30", u"-30"}};
            for (const auto& [typed, shown] : steps) {
                user.Replace(angle, typed);
                if (typed.empty())
                    user.PressKey(angle, VK_DELETE);
                if (typed == u"--")
                    EXPECT_EQ(TestUser::Text(angle), u"-");
                user.Focus(text); // leaving the field
                EXPECT_EQ(TestUser::Text(angle), shown) << platform::ToUtf8(typed);
            }
            // The arrows: up raises the angle and the percentages.
            user.Spin(GetDlgItem(dialog, IDC_WMD_ANGLE_SPIN), 2);
            EXPECT_EQ(TestUser::Text(angle), u"-28");
            user.Click(GetDlgItem(dialog, IDC_WMD_CUSTOM));
            EXPECT_TRUE(TestUser::IsEnabled(GetDlgItem(dialog, IDC_WMD_X)));
            user.Replace(GetDlgItem(dialog, IDC_WMD_X), u"80");
            user.Focus(text);
            user.Spin(GetDlgItem(dialog, IDC_WMD_X_SPIN), 1);
            EXPECT_EQ(TestUser::Text(GetDlgItem(dialog, IDC_WMD_X)), u"81");
            user.Choose(GetDlgItem(dialog, IDC_WMD_DARKNESS), 4);
            user.Click(GetDlgItem(dialog, IDOK));
        });
        user.Click(Item(sheet, IDC_WM_NEW_TEXT));
        user.PressSheetButton(sheet, IDOK);
    });
    const WatermarkRecord chosen = Committed();
    EXPECT_EQ(Get(chosen, wm::Name), u"Draft");
    EXPECT_EQ(Get(chosen, wm::Angle), -28);
    EXPECT_EQ(Get(chosen, wm::Position), 10);
    EXPECT_EQ(Get(chosen, wm::XPercent), 81);
    EXPECT_EQ(Get(chosen, wm::YPercent), 50);
    EXPECT_EQ(Get(chosen, wm::DarknessIndex), 4);
    EXPECT_EQ(Get(chosen, wm::Id), 3);
}

TEST_F(WatermarkPageTest, SixteenRecordsBlockBothNewButtons) {
    printprops::LoadWatermarks();
    for (int id = 3; id < 16; ++id)
        ASSERT_TRUE(printprops::AddWatermark(TextRecord(id, u"Mark " + platform::ToUtf16(std::to_string(id)))));
    bool dialogOpened = false;
    Run([&](HWND sheet, TestUser& user) {
        user.WhenDialogWaits([&](HWND dialog) {
            dialogOpened = true;
            EndDialog(dialog, 0);
        });
        user.Click(Item(sheet, IDC_WM_NEW_TEXT));
        user.Click(Item(sheet, IDC_WM_NEW_BITMAP));
        user.PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{kStoreFull, kStoreFull}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Warning");
}

TEST_F(WatermarkPageTest, PosterPrintingRefusesAWatermark) {
    std::vector<BYTE> in = Input([](Bytes p) { Set(p, priv::MultipleUp, 22); });
    Run(
        [&](HWND sheet, TestUser& user) {
            HWND list = Item(sheet, IDC_WM_LIST);
            user.Choose(list, 1);
            EXPECT_EQ(TestUser::Selection(list), 0);
            user.PressSheetButton(sheet, IDOK);
        },
        &in);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"The watermark cannot be combined with the current layout."}));
    EXPECT_EQ(Get(Committed(), wm::Id), 0);
}

TEST_F(WatermarkPageTest, UnknownWatermarkInTheDeviceModeFallsBackToNone) {
    std::vector<BYTE> in = Input([](Bytes p) {
        WatermarkRecord stranger = TextRecord(1, u"Not stored");
        Bytes target = Get(p, priv::WatermarkData);
        std::copy(stranger.begin(), stranger.end(), target.begin());
    });
    Run(
        [&](HWND sheet, TestUser& user) {
            EXPECT_EQ(TestUser::Selection(Item(sheet, IDC_WM_LIST)), 0);
            user.PressSheetButton(sheet, IDOK);
        },
        &in);
    EXPECT_EQ(Get(Committed(), wm::Id), 0);
    EXPECT_EQ(Get(Committed(), wm::Name), u"[No Watermark]");
}

TEST_F(WatermarkPageTest, NewBitmapWatermarkIsCheckedStoredAndCopiedAtApply) {
    Write(u"C:\\pics\\logo.bmp", BmpBytes());
    Write(u"C:\\pics\\notes.txt", "not a picture");
    const std::u16string copy = u"C:\\Users\\Public\\Documents\\Config\\logo.bmp";
    Run([&](HWND sheet, TestUser& user) {
        user.WhenDialogWaits([&](HWND dialog) {
            EXPECT_EQ(TestUser::Text(dialog), u"New Bitmap Watermark");
            HWND name = GetDlgItem(dialog, IDC_WMD_NAME);
            HWND path = GetDlgItem(dialog, IDC_BMD_PATH);
            EXPECT_FALSE(TestUser::IsEnabled(path));
            user.Replace(name, u"Lo.go"); // a full stop cannot be typed
            EXPECT_EQ(TestUser::Text(name), u"Logo");
            user.AnswerFileDialog(u"C:\\pics\\notes.txt");
            user.Click(GetDlgItem(dialog, IDC_BMD_BROWSE)); // refused: no bitmap
            EXPECT_EQ(TestUser::Text(path), u"");
            user.Click(GetDlgItem(dialog, IDOK)); // no path yet
            EXPECT_TRUE(IsWindow(dialog));
            user.AnswerFileDialog(u"C:\\pics\\logo.bmp");
            user.Click(GetDlgItem(dialog, IDC_BMD_BROWSE));
            EXPECT_EQ(TestUser::Text(path), u"C:\\pics\\logo.bmp");
            user.Click(GetDlgItem(dialog, IDOK));
        });
        user.Click(Item(sheet, IDC_WM_NEW_BITMAP));
        EXPECT_EQ(TestUser::Items(Item(sheet, IDC_WM_LIST)).back(), u"Logo");
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"The file is not a bitmap file.",
                                                       u"Choose a bitmap file (.bmp) on a drive of this computer."}));
    const WatermarkRecord chosen = Committed();
    EXPECT_EQ(Get(chosen, wm::Kind), wm::kKindBitmap);
    EXPECT_EQ(Get(chosen, wm::Name), u"Logo");
    EXPECT_EQ(Get(chosen, wm::BitmapPath), u"C:\\pics\\logo.bmp");
    EXPECT_EQ(Get(chosen, wm::BitmapScale), 100);
    EXPECT_EQ(Get(chosen, wm::Id), 3);
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2, 3}));
    std::ifstream copied(m.machine().host(copy), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), BmpBytes());
}

TEST_F(WatermarkPageTest, BitmapWhoseFileIsMissingStaysStored) {
    printprops::LoadWatermarks();
    ASSERT_TRUE(printprops::AddWatermark(BitmapRecord(3, u"Logo", u"E:\\pics\\logo.bmp")));
    Run([&](HWND sheet, TestUser& user) {
        HWND list = Item(sheet, IDC_WM_LIST);
        user.Choose(list, 3);
        EXPECT_EQ(TestUser::Selection(list), 0);
        EXPECT_EQ(TestUser::Items(list).size(), 4u);
        user.PressSheetButton(sheet, IDOK);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"cannot be opened"), std::u16string::npos);
    EXPECT_EQ(Get(Committed(), wm::Id), 0);
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(WatermarkPageTest, DeleteRemovesTheUsersWatermarkAndDefaultsRestoreNone) {
    printprops::LoadWatermarks();
    ASSERT_TRUE(printprops::AddWatermark(TextRecord(3, u"Draft")));
    Run([&](HWND sheet, TestUser& user) {
        HWND list = Item(sheet, IDC_WM_LIST);
        user.Choose(list, 3);
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_WM_DELETE)));
        user.Click(Item(sheet, IDC_WM_DELETE));
        EXPECT_EQ(TestUser::Items(list).size(), 3u);
        EXPECT_EQ(TestUser::Selection(list), 0);
        user.Choose(list, 2);
        user.Click(Item(sheet, IDC_WM_DEFAULTS));
        EXPECT_EQ(TestUser::Selection(list), 0);
        EXPECT_EQ(TestUser::Text(Item(sheet, IDC_WM_OVERLAY)), u"C:\\Users\\Public\\Documents\\Corvane\\Form\\");
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Get(Committed(), wm::Id), 0);
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::OverlayFileName),
              u"C:\\Users\\Public\\Documents\\Corvane\\Form\\");
}

} // namespace
