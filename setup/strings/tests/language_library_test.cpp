// The installer's language libraries: what loading one does in the
// installer's process, and what its templates and texts hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"

namespace {

// Pairs a library file with the language id that FindResourceExW expects its string blocks to be
// stored under.
struct Library {
    const char* file;
    WORD language;
};
const Library kLibraries[] = {{"SetupStrings.dll", 2052}, {"SetupEnglish.dll", 1033}, {"SetupHebrew.dll", 1037}};

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

class LanguageLibraryTest : public ::testing::Test {
protected:
    // The engine is reset on both ends, so a language module or loaded document never carries from
    // one test into the next.
    LanguageLibraryTest() { ResetSetupEngine(); }
    ~LanguageLibraryTest() override {
        for (HMODULE module : loaded)
            FreeLibrary(module);
        ResetSetupEngine();
    }

    // Copies the named program into the temporary machine's language folder and loads it from
    // there. Each handle is kept for the destructor to free. A failed load returns null without
    // being kept, so every caller asserts on the result.
    HMODULE Load(const char* file) {
        const std::u16string path = u"C:\\Setup\\Lang\\x64\\" + platform::ToUtf16(file);
        platform_testing::InstallProgram(file, path);
        HMODULE module = LoadLibraryW(path.c_str());
        if (module)
            loaded.push_back(module);
        return module;
    }

    platform_testing::TempMachine machine;
    std::vector<HMODULE> loaded;
};

// The installer registers the install class in its own module before it
// loads the library; the library's own registration must still succeed.
TEST_F(LanguageLibraryTest, LoadingRegistersBothFrameClassesSoTheFramesCanBeCreated) {
    WNDCLASSEXW own{};
    own.cbSize = sizeof own;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"#32770", &own));
    own.hInstance = GetModuleHandleW(nullptr);
    own.lpszClassName = u"TALLOW SFP WNDCLASS_INS";
    // The assertion demands a fresh registration here, so the library's later registration of the
    // same name under its own module meets an existing process-level class.
    ASSERT_NE(RegisterClassExW(&own), 0);

    for (const Library& library : kLibraries) {
        SCOPED_TRACE(library.file);
        HMODULE module = Load(library.file);
        ASSERT_NE(module, nullptr);
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        // Both names must be found under the library's module, even though INS also exists under
        // the process module.
        EXPECT_TRUE(GetClassInfoExW(module, u"TALLOW SFP WNDCLASS_INS", &info));
        EXPECT_TRUE(GetClassInfoExW(module, u"TALLOW SFP WNDCLASS_UNI", &info));
        for (int frame : {IDD_MAIN_MANAGE, IDD_UNINSTALL_MAIN_MANAGE}) {
            // A dialog procedure that returns FALSE leaves every message to default handling.
            // Creating the frame succeeds only if its class resolves under the library's module.
            HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(frame), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
            ASSERT_NE(window, nullptr) << frame;
            WCHAR className[64] = {};
            GetClassNameW(window, className, 64);
            EXPECT_EQ(Utf8(className), frame == IDD_MAIN_MANAGE ? "TALLOW SFP WNDCLASS_INS" : "TALLOW SFP WNDCLASS_UNI");
            DestroyWindow(window);
        }
    }
    // Removes the process-level class so later tests in the same process start without it.
    UnregisterClassW(u"TALLOW SFP WNDCLASS_INS", GetModuleHandleW(nullptr));
}

TEST_F(LanguageLibraryTest, EveryStringIdIsThereUnderTheLibrarysLanguage) {
    std::vector<UINT> ids;
    // Expected ids form two contiguous ranges, both bounds of each included.
    for (UINT id = IDS_CAPTION; id <= IDS_LANGUAGE_LAST; ++id)
        ids.push_back(id);
    for (UINT id = IDS_UNINSTALL_FIRST; id <= IDS_UNINSTALL_LAST; ++id)
        ids.push_back(id);
    for (const Library& library : kLibraries) {
        SCOPED_TRACE(library.file);
        HMODULE module = Load(library.file);
        ASSERT_NE(module, nullptr);
        for (UINT id : ids) {
            // String resources are stored in blocks of sixteen, and a block's resource id is id /
            // 16 + 1, so id 161 sits in block 11. Finding that block under the library's own
            // language shows the text is tagged with it.
            EXPECT_NE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), library.language), nullptr)
                << id;
            WCHAR text[512] = {};
            EXPECT_GT(LoadStringW(module, id, text, 512), 0) << id;
        }
        WCHAR text[16] = {};
        // No library may hold a string under either of these two ids.
        EXPECT_EQ(LoadStringW(module, 277, text, 16), 0);
        EXPECT_EQ(LoadStringW(module, 299, text, 16), 0);
    }
}

TEST_F(LanguageLibraryTest, HeadingTakesThePlaceOfTheMarkerAndAnEmptyOneLeavesNothing) {
    HMODULE module = Load("SetupStrings.dll");
    ASSERT_NE(module, nullptr);
    // Makes LoadLangString read its texts from this library.
    SetLangResourceModule(module);
    // Id 161 holds a marker for the heading. With a heading, the heading replaces the marker in
    // place; with an empty one, the marker goes and nothing is left in its place. IDS_CAPTION
    // comes out as the heading itself, so an empty heading gives empty text.
    struct Case {
        const char* heading;
        UINT id;
        const char* expected;
    } cases[] = {
        {"Corvane 7306", IDS_CAPTION, "Corvane 7306"},
        {"Corvane 7306", 161, "欢迎使用Corvane 7306安装向导"},
        {"", 161, "欢迎使用安装向导"},
        {"", IDS_CAPTION, ""},
    };
    // Each case loads its own document and reads the heading again, so every case uses only its
    // own heading.
    for (const Case& c : cases) {
        const std::string document = std::string("<SERTUP_INFO><Headingline><Content>") + c.heading +
                                     "</Content></Headingline></SERTUP_INFO>";
        ASSERT_TRUE(LoadSetupConfigBytes(document.data(), document.size()));
        ReadHeadingText();
        // The buffer starts as "?" so a case that expects empty text proves that LoadLangString
        // actually wrote an empty string.
        WCHAR text[256] = {u'?', 0};
        LoadLangString(c.id, text);
        EXPECT_EQ(Utf8(text), c.expected) << c.heading << " " << c.id;
    }
}

// The controls each page reaches by id, page by page.
TEST_F(LanguageLibraryTest, EveryTemplateHoldsTheControlsItsPageUses) {
    // Pairs each template with every control id its page reaches; the two frame templates hold no
    // controls.
    const std::vector<std::pair<int, std::vector<DWORD>>> pages = {
        {IDD_ONLY_USB, {1000, 1001, 1003, 1004, 1005, 1008}},
        {IDD_INSTALL_FOR_ALL, {1000, 1010, 1011, 1014, 1012, 1013, 1034, 1043, 1033, 1032, 1036, 1044, 1037, 1038,
                               1039, 1040, 1041, 1003, 1042, 1008, 1005}},
        {IDD_AGREEMENT, {1014, 1015, 1016}},
        {IDD_SEARCH_NET, {1017, 1018}},
        {IDD_NET_PRINT_INFO, {1029, 1030, 1026, 1022, 1053, 1054, 1019, 1020, 1021}},
        {IDD_INSTALL, {1028, 1045, 1044}},
        {IDD_INSTALL_COMPLETE, {1043}},
        {IDD_UNINSTALL, {1052, 1046, 1051, 1, 2}},
        {IDD_UNINSTALL_DOING, {1027, 1047}},
        {IDD_UNINSTALL_COMPLETE, {1048, 1}},
        {IDD_MAIN_MANAGE, {}},
        {IDD_UNINSTALL_MAIN_MANAGE, {}},
        {IDD_FRESH, {IDC_FRESH_LABEL}},
        {IDD_ASK_WIFI, {1060, 1058, 1059, 1055, 1056, 1057}},
        {IDD_WIFI_CONFIG, {1028, 1045, 1062}},
    };
    for (const Library& library : kLibraries) {
        HMODULE module = Load(library.file);
        ASSERT_NE(module, nullptr);
        for (const auto& [page, controls] : pages) {
            SCOPED_TRACE(std::string(library.file) + " template " + std::to_string(page));
            platform::DialogTemplate dialog;
            DWORD error = 0;
            ASSERT_TRUE(platform::LoadDialogTemplate(module, MAKEINTRESOURCEW(page), dialog, error));
            std::vector<DWORD> ids;
            for (const auto& item : dialog.items)
                ids.push_back(item.id);
            // The count check means a template cannot gain a control that is not on the list
            // without failing.
            EXPECT_EQ(ids.size(), controls.size());
            for (DWORD id : controls)
                EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
            // Exactly four templates are top-level popups, and every other page must be a child
            // window.
            const bool child = (dialog.style & WS_CHILD) != 0;
            const bool popup = page == IDD_AGREEMENT || page == IDD_MAIN_MANAGE ||
                               page == IDD_UNINSTALL_MAIN_MANAGE || page == IDD_FRESH;
            EXPECT_EQ(child, !popup);
        }
    }
}

} // namespace

namespace {

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message falls to default handling.
INT_PTR QuietPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Every template of every library drawn for a person to look at (their
// controls get their texts from the pages, so the templates show the
// controls' places): each picture has its template's proportions.
TEST_F(LanguageLibraryTest, PicturesOfEveryTemplate) {
    // Pictures go to a test-output folder under the build directory's parent, created if it does
    // not exist yet.
    const auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "setup-strings";
    std::filesystem::create_directories(folder);
    const int pages[] = {IDD_ONLY_USB,       IDD_INSTALL_FOR_ALL, IDD_AGREEMENT,          IDD_SEARCH_NET,
                         IDD_NET_PRINT_INFO, IDD_INSTALL,         IDD_INSTALL_COMPLETE,   IDD_UNINSTALL,
                         IDD_UNINSTALL_DOING, IDD_UNINSTALL_COMPLETE, IDD_MAIN_MANAGE, IDD_UNINSTALL_MAIN_MANAGE,
                         IDD_FRESH,          IDD_ASK_WIFI,        IDD_WIFI_CONFIG};
    for (const Library& library : kLibraries) {
        HMODULE module = Load(library.file);
        ASSERT_NE(module, nullptr);
        // The child pages sit in a frame, as the wizard shows them.
        HWND frame = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                                     nullptr, nullptr);
        for (int page : pages) {
            SCOPED_TRACE(std::string(library.file) + " template " + std::to_string(page));
            platform::DialogTemplate dialog;
            DWORD error = 0;
            ASSERT_TRUE(platform::LoadDialogTemplate(module, MAKEINTRESOURCEW(page), dialog, error));
            // Child templates need a parent, so they get the frame; popup templates are created
            // with no parent.
            HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(page),
                                             (dialog.style & WS_CHILD) ? frame : nullptr, QuietPage, 0);
            ASSERT_NE(window, nullptr);
            ShowWindow(window, SW_SHOW);
            platform::Picture picture;
            ASSERT_TRUE(platform::PictureOfWindow(window, picture));
            // The name is the file name up to its first dot plus the page id, giving for example
            // SetupEnglish-<page>.png.
            const std::string name = std::string(library.file).substr(0, std::string(library.file).find('.')) +
                                     "-" + std::to_string(page) + ".png";
            EXPECT_TRUE(platform::SavePicturePng(picture, folder / name));
            RECT client{};
            GetClientRect(window, &client);
            // The picture must cover at least the client area, and the client area must have some
            // width.
            EXPECT_GE(picture.width, client.right);
            EXPECT_GE(picture.height, client.bottom);
            EXPECT_GT(client.right, 0);
            DestroyWindow(window);
        }
        DestroyWindow(frame);
    }
}

// The first texts of each library as a dialog draws them, for a person to
// look at: Chinese and Hebrew letters the dialog font lacks come from the
// installed faces that have them, never as boxes.
TEST_F(LanguageLibraryTest, PicturesOfTheLibrariesTexts) {
    const auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "setup-strings";
    std::filesystem::create_directories(folder);
    for (const Library& library : kLibraries) {
        SCOPED_TRACE(library.file);
        HMODULE module = Load(library.file);
        ASSERT_NE(module, nullptr);
        HWND frame = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 420, 250, nullptr, nullptr,
                                     nullptr, nullptr);
        // All labels share the stock GUI font, which is not deleted afterwards.
        HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        int row = 0;
        // There are twelve ids, 157 to 168, with one label each. Row r sits at y = 4 + 20r, so the
        // last label runs from 224 to 242, inside the 250-pixel frame.
        for (UINT id = 157; id <= 168; ++id, ++row) {
            const WCHAR* stored = nullptr;
            // With a buffer size of zero, LoadStringW returns a pointer into the resource and the
            // text's length. That text need not end in a null, so the string is built from the
            // length.
            const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&stored), 0);
            ASSERT_GT(length, 0) << id;
            const std::u16string text(stored, static_cast<std::size_t>(length));
            HWND label = CreateWindowExW(0, u"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 8, 4 + row * 20, 404, 18,
                                         frame, nullptr, nullptr, nullptr);
            SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(frame, picture));
        const std::string file(library.file);
        // Each library's texts go to one picture, such as SetupStrings-texts.png.
        EXPECT_TRUE(platform::SavePicturePng(picture, folder / (file.substr(0, file.find('.')) + "-texts.png")));
        DestroyWindow(frame);
    }
}

} // namespace
