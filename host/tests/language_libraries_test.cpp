// Every built language library of the package against its program's text
// table: each library the programs look for exists under its name, holds
// every text id the program's header names with the table's text (so no
// text is empty or left in another language), the templates (mirrored in
// Arabic and Hebrew), icon and manifest the programs load, and every
// character of every text has a glyph in a face the machine draws with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/installed_glyphs.h"
#include "platform_testing/temp_machine.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = ZERUV_SOURCE_DIR;

// The language words and the codes the programs put in library names.
const std::map<std::string, std::string> kCodes = {
    {"Simplified_Chinese", "zhcn"}, {"English", "enus"}, {"Russian", "ru"},   {"Japanese", "ja"},
    {"Arabic", "ar"},                {"French", "fr"},   {"Italian", "it"},   {"Spanish", "esmx"},
    {"Swedish", "sv"},               {"Norwegian", "no"}, {"Hebrew", "he"},   {"German", "de"},
    {"Traditional_Chinese", "zhtw"}, {"Turkish", "tr"},
};

struct Program {
    const char* name;
    const char* table;
    std::vector<const char*> headers; // where the text ids are named
    // The built library of a language word.
    std::string (*library)(const std::string& word);
    std::vector<int> dialogs;
    std::vector<int> icons;
    std::vector<int> manifests;
};

const std::vector<Program> kPrograms = {
    {"PrintProps", "ui/printer/resources/printprops_texts.tsv", {"ui/printer/resources/printprops_ids.h"},
     [](const std::string& w) { return "printprops/7306" + kCodes.at(w) + ".dll"; },
     {111, 693, 626, 645, 651, 657, 1049, 646, 647}, {}, {2}},
    {"the fax library", "ui/fax/comn/resources/fax_texts.tsv", {"ui/fax/comn/include/faxcomn/fax_resource_ids.h"},
     [](const std::string& w) { return "faxcomn/7306fax" + kCodes.at(w) + ".dll"; }, {5000, 5001}, {}, {}},
    {"FaxContacts", "apps/faxcontacts/resources/faxcontacts_texts.tsv",
     {"apps/faxcontacts/src/faxcontacts_resource_ids.h"},
     [](const std::string& w) { return "faxcontacts/FaxContacts" + kCodes.at(w) + ".dll"; },
     {102, 129, 130, 131, 132, 134, 135}, {128}, {}},
    {"the installer", "setup/strings/resources/setup_texts.tsv", {},
     [](const std::string& w) {
         if (w == "Simplified_Chinese")
             return std::string("SetupStrings.dll");
         std::string name = w;
         std::erase(name, '_');
         return "Setup" + name + ".dll";
     },
     {102, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 141, 143, 154, 155}, {}, {}},
};

struct Table {
    std::vector<std::string> words;
    // id (as written) -> text per word, as the string reads once compiled.
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> rows;
};

std::vector<std::string> Split(const std::string& line, char by) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, by);)
        cells.push_back(cell);
    if (!line.empty() && line.back() == by)
        cells.emplace_back();
    return cells;
}

// The table's escapes as the resource compiler reads them.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}

Table ReadTable(const fs::path& path) {
    Table table;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells = Split(line, '\t');
        if (table.words.empty()) {
            table.words.assign(cells.begin() + 1, cells.end());
            continue;
        }
        std::map<std::string, std::string> texts;
        for (std::size_t i = 1; i < cells.size() && i <= table.words.size(); ++i)
            texts[table.words[i - 1]] = Unescape(cells[i]);
        table.rows.emplace_back(cells[0], texts);
    }
    return table;
}

// Every "#define NAME value" of a header, values followed through other names.
std::map<std::string, int> ReadIds(const fs::path& header) {
    std::map<std::string, std::string> raw;
    std::ifstream in(header);
    const std::regex define(R"(^\s*#define\s+(\w+)\s+(\w+)\s*(//.*|/\*.*)?$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, define))
            raw[m[1]] = m[2];
    }
    std::map<std::string, int> ids;
    for (const auto& [name, value] : raw) {
        std::string v = value;
        for (int hops = 0; hops < 8 && raw.count(v); ++hops)
            v = raw[v];
        if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0])))
            ids[name] = std::stoi(v, nullptr, 0);
    }
    return ids;
}

// The ids of all the headers.
std::map<std::string, int> ReadIds(const std::vector<const char*>& headers) {
    std::map<std::string, int> ids;
    for (const char* header : headers)
        ids.merge(ReadIds(kSource / header));
    return ids;
}

std::u32string Utf32(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The bytes of a library's dialog templates, one after the other: the
// template texts stand in them as UTF-16.
std::u16string DialogTexts(HMODULE library, const std::vector<int>& dialogs) {
    std::u16string all;
    for (int dialog : dialogs) {
        HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(dialog), RT_DIALOG);
        if (found == nullptr)
            continue;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(library, found)));
        const DWORD size = SizeofResource(library, found);
        for (DWORD i = 0; bytes != nullptr && i + 1 < size; i += 2)
            all.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
        all.push_back(u'\0');
    }
    return all;
}

// The program's library of `word`, installed on the machine and loaded as data.
HMODULE LoadInstalledLibrary(const Program& program, const std::string& word) {
    const std::string built = program.library(word);
    const std::u16string path = u"C:\\Libraries\\" + platform::ToUtf16(fs::path(built).filename().string());
    platform_testing::InstallProgram(built, path);
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Each case on a machine of its own, where the built files are installed.
template <typename Param> class OnAMachine : public ::testing::TestWithParam<Param> {
protected:
    platform_testing::TempMachine machine_;
};
using LanguageLibraries = OnAMachine<Program>;

TEST_P(LanguageLibraries, EveryLanguageHoldsEveryTextTemplateAndPicture) {
    const Program& program = GetParam();
    const Table table = ReadTable(kSource / program.table);
    ASSERT_EQ(table.words.size(), kCodes.size()) << "a column for every language word";
    const std::map<std::string, int> ids = ReadIds(program.headers);

    // Every text id the program's header names has a row.
    std::set<int> rowIds;
    for (const auto& [id, texts] : table.rows)
        if (id.rfind("T_", 0) != 0)
            rowIds.insert(ids.count(id) ? ids.at(id) : std::stoi(id));
    for (const auto& [name, value] : ids)
        if (name.rfind("IDS_", 0) == 0)
            EXPECT_TRUE(rowIds.count(value)) << name << " has no row in " << program.table;

    for (const std::string& word : table.words) {
        SCOPED_TRACE(word);
        const std::string built = program.library(word);
        const std::u16string path = u"C:\\Libraries\\" + platform::ToUtf16(fs::path(built).filename().string());
        ASSERT_NO_THROW(platform_testing::InstallProgram(built, path));
        HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library, nullptr) << built;
        for (const auto& [id, texts] : table.rows) {
            if (id.rfind("T_", 0) == 0)
                continue;
            const int number = ids.count(id) ? ids.at(id) : std::stoi(id);
            WCHAR text[1024] = {};
            const int n = LoadStringW(library, static_cast<UINT>(number), text, 1024);
            EXPECT_GT(n, 0) << id << " missing in " << built;
            EXPECT_EQ(platform::ToUtf8(std::u16string(text, static_cast<std::size_t>(n))), texts.at(word))
                << id << " in " << built;
        }
        // Every dialog, mirrored in the right-to-left languages.
        const bool rightToLeft = word == "Arabic" || word == "Hebrew";
        for (int dialog : program.dialogs) {
            platform::DialogTemplate form;
            DWORD error = 0;
            ASSERT_TRUE(platform::LoadDialogTemplate(library, MAKEINTRESOURCEW(dialog), form, error))
                << "dialog " << dialog;
            EXPECT_EQ((form.exStyle & WS_EX_LAYOUTRTL) != 0, rightToLeft) << "dialog " << dialog;
        }
        // The templates' own texts (T_ rows) stand in the language's templates.
        const std::u16string templates = DialogTexts(library, program.dialogs);
        for (const auto& [id, texts] : table.rows)
            if (id.rfind("T_", 0) == 0)
                EXPECT_NE(templates.find(platform::ToUtf16(texts.at(word))), std::u16string::npos)
                    << id << " not in the templates of " << built;
        for (int icon : program.icons)
            EXPECT_NE(FindResourceW(library, MAKEINTRESOURCEW(icon), RT_GROUP_ICON), nullptr) << "icon " << icon;
        for (int manifest : program.manifests)
            EXPECT_NE(FindResourceW(library, MAKEINTRESOURCEW(manifest), MAKEINTRESOURCEW(24)), nullptr)
                << "manifest " << manifest;
        FreeLibrary(library);
    }
}

TEST_P(LanguageLibraries, EveryCharacterHasAGlyph) {
    const Program& program = GetParam();
    static const platform_testing::InstalledGlyphs glyphs;
    const Table table = ReadTable(kSource / program.table);
    for (const auto& [id, texts] : table.rows)
        for (const auto& [word, text] : texts)
            for (char32_t c : Utf32(text))
                EXPECT_TRUE(glyphs.Has(c)) << program.table << " " << id << " (" << word << "): U+" << std::hex
                                           << static_cast<unsigned>(c) << " has no glyph";
}

// Every dialog template of every language's library fits its own texts in
// its controls and its controls in the dialog (texts the programs set at
// run time are checked where the dialogs are opened).
TEST_P(LanguageLibraries, EveryTemplateFitsItsTextsInEveryLanguage) {
    const Program& program = GetParam();
    const Table table = ReadTable(kSource / program.table);
    // The installer's frames name classes its programs register as copies of
    // the dialog class.
    for (const char16_t* name : {u"TALLOW SFP WNDCLASS_INS", u"TALLOW SFP WNDCLASS_UNI"}) {
        WNDCLASSEXW frame{};
        frame.cbSize = sizeof frame;
        ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), u"#32770", &frame));
        frame.hInstance = GetModuleHandleW(nullptr);
        frame.lpszClassName = name;
        RegisterClassExW(&frame);
    }
    std::vector<std::string> faults;
    for (const std::string& word : table.words) {
        HMODULE library = nullptr;
        ASSERT_NO_THROW(library = LoadInstalledLibrary(program, word));
        ASSERT_NE(library, nullptr) << program.library(word);
        for (const auto& fault : platform_testing::CheckEveryDialogLayout(library))
            faults.push_back(word + ": " + platform_testing::Describe(fault));
        FreeLibrary(library);
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// Every text of every language, as its library gives it, is whole in a
// message box with an icon and three buttons: the box measures its lines as
// they are drawn, so the widest scripts (Chinese, Japanese) are not cut.
// The texts the programs show in boxes are among them.
TEST_P(LanguageLibraries, EveryTextIsWholeInAMessageBox) {
    const Program& program = GetParam();
    const Table table = ReadTable(kSource / program.table);
    const std::map<std::string, int> ids = ReadIds(program.headers);
    std::vector<std::string> faults;
    for (const std::string& word : table.words) {
        HMODULE library = nullptr;
        ASSERT_NO_THROW(library = LoadInstalledLibrary(program, word));
        ASSERT_NE(library, nullptr) << program.library(word);
        const UINT reading = word == "Arabic" || word == "Hebrew" ? MB_RTLREADING | MB_RIGHT : 0;
        for (const auto& [id, texts] : table.rows) {
            if (id.rfind("T_", 0) == 0)
                continue;
            WCHAR text[1024] = {};
            const int n = LoadStringW(library, static_cast<UINT>(ids.count(id) ? ids.at(id) : std::stoi(id)), text, 1024);
            const platform::MessageBoxRecord box{nullptr, std::u16string(text, static_cast<std::size_t>(std::max(n, 0))),
                                                 u"Box", MB_YESNOCANCEL | MB_ICONWARNING | reading, IDYES, true};
            HWND window = platform::CreateMessageBoxWindow(box);
            ASSERT_NE(window, nullptr);
            for (const auto& fault : platform_testing::CheckDialogLayout(window))
                faults.push_back(word + " " + id + ": " + fault.problem);
            DestroyWindow(window);
        }
        FreeLibrary(library);
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// A program that carries a table's Simplified-Chinese texts as its own
// resources, for when no language library loads.
struct OwnTexts {
    const char* name;
    const char* built;
    const char16_t* installed; // its name on the machine
    const char* table;
    std::vector<const char*> headers;
    std::vector<int> dialogs;          // templates that carry the table's T_ texts
    std::vector<const char*> scripts; // the program's own resource scripts
    // Words of the table's texts that the program's own scripts give
    // otherwise (the table's markers), as {table's word, program's word}.
    std::vector<std::pair<std::string, std::string>> ownWords = {};
};

const std::vector<OwnTexts> kOwnTexts = {
    {"FaxProps", "FaxProps.so", u"FaxProps.dll", "ui/fax/comn/resources/fax_texts.tsv", {"ui/fax/comn/include/faxcomn/fax_resource_ids.h"},
     {5001}, {"ui/fax/resources/FaxProps.rc"}, {{"英寸", "inch"}}},
    {"FaxWatch", "FaxWatch", u"FaxWatch.exe", "ui/fax/comn/resources/fax_texts.tsv", {"ui/fax/comn/include/faxcomn/fax_resource_ids.h"},
     {}, {"apps/faxwatch/resources/faxwatch.rc"}, {{"英寸", "inch"}}},
    {"FaxContacts", "FaxContacts", u"FaxContacts.exe", "apps/faxcontacts/resources/faxcontacts_texts.tsv",
     {"apps/faxcontacts/src/faxcontacts_resource_ids.h"}, {102, 129, 130, 131, 132, 134, 135},
     {"apps/faxcontacts/resources/faxcontacts.rc", "apps/faxcontacts/resources/faxcontacts_dialogs.rci"}},
};

using ProgramsOwnTexts = OnAMachine<OwnTexts>;

// The built program's own strings and templates are the table's
// Simplified-Chinese column, read back from the program itself.
TEST_P(ProgramsOwnTexts, AreTheTablesSimplifiedChineseColumn) {
    const OwnTexts& program = GetParam();
    const Table table = ReadTable(kSource / program.table);
    const std::map<std::string, int> ids = ReadIds(program.headers);
    const std::u16string path = std::u16string(u"C:\\Programs\\") + program.installed;
    ASSERT_NO_THROW(platform_testing::InstallProgram(program.built, path));
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << program.built;
    const std::u16string templates = DialogTexts(module, program.dialogs);
    for (const auto& [id, texts] : table.rows) {
        std::string text = texts.at("Simplified_Chinese");
        for (const auto& [word, own] : program.ownWords)
            if (const std::size_t at = text.find(word); at != std::string::npos)
                text.replace(at, word.size(), own);
        if (id.rfind("T_", 0) == 0) {
            if (!program.dialogs.empty())
                EXPECT_NE(templates.find(platform::ToUtf16(text)), std::u16string::npos) << id;
            continue;
        }
        WCHAR loaded[1024] = {};
        const int n = LoadStringW(module, static_cast<UINT>(ids.count(id) ? ids.at(id) : std::stoi(id)), loaded, 1024);
        EXPECT_EQ(platform::ToUtf8(std::u16string(loaded, static_cast<std::size_t>(std::max(n, 0)))), text) << id;
    }
    FreeLibrary(module);
}

// No text of the table is written a second time in the program's own
// scripts: they name the generated texts instead.
TEST_P(ProgramsOwnTexts, StandOnlyInTheTable) {
    const OwnTexts& program = GetParam();
    const Table table = ReadTable(kSource / program.table);
    for (const char* script : program.scripts) {
        std::ifstream in(kSource / script);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(source.empty()) << script;
        for (const auto& [id, texts] : table.rows)
            EXPECT_EQ(source.find('"' + texts.at("Simplified_Chinese") + '"'), std::string::npos)
                << id << " written again in " << script;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsOwnTexts, ::testing::ValuesIn(kOwnTexts),
                         [](const ::testing::TestParamInfo<OwnTexts>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Programs, LanguageLibraries, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name = info.param.name;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

} // namespace
