// Damaged settings files: read leniently while every entry is whole; where
// one is not, every entry that reads whole is kept and the damaged one left
// out. The stores use what reads whole and leave the file alone until it is
// repaired, which keeps the damaged file beside the one written anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
#include "cfgfile/watermark_list.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "settings_test_util.h"

namespace printprops {
namespace {

using namespace printprops_test;

CfgParseResult Parse(const std::string& text, std::string* written = nullptr) {
    std::unique_ptr<CfgObject> root;
    CfgParseResult result = ParseCfgText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, root);
    const bool hasRoot = result == CfgParseResult::Ok || result == CfgParseResult::Salvaged;
    EXPECT_EQ(hasRoot, root != nullptr);
    if (written && root)
        AppendCfgText(*root, *written);
    return result;
}

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<object:n,type:null,len:0,childobjs:" + std::string(i + 1 < depth ? "1" : "0") + ">\n";
    for (int i = 0; i < depth; ++i)
        text += "<endobj>\n";
    return text;
}

std::string Header(const std::string& name, std::size_t length, int children = 0) {
    return "<object:" + name + ",type:" + (length > 0 ? "binary" : "null") + ",len:" + std::to_string(length) +
           ",childobjs:" + std::to_string(children) + ">" + (length > 0 ? "" : "\n");
}
// An entry as the writer makes it, or with the length its header claims.
std::string Entry(const std::string& name, const std::string& payload, std::size_t claimed = 0) {
    return Header(name, claimed ? claimed : payload.size()) + payload + "<endobj>\n";
}
std::string Container(const std::string& name, int children, const std::string& inside) {
    return Header(name, 0, children) + inside + "<endobj>\n";
}

struct DamagedCase {
    const char* what;
    std::string text;
};

TEST(CfgDamage, TextsDamagedFromTheirFirstObjectKeepNothing) {
    const std::string leaf = "<object:a,type:null,len:0,childobjs:0>\n<endobj>\n";
    const DamagedCase cases[] = {
        {"length beyond the file", "<object:a,type:binary,len:2147483647,childobjs:0>abc<endobj>\n"},
        {"length beyond 32 bits", "<object:a,type:binary,len:99999999999,childobjs:0>abc<endobj>\n"},
        {"truncated payload", "<object:a,type:binary,len:10,childobjs:0>abc"},
        {"payload not followed by its footer", "<object:a,type:binary,len:2,childobjs:0>abc<endobj>\n"},
        {"missing type", "<object:a,len:0,childobjs:0>\n<endobj>\n"},
        {"container with payload", "<object:r,type:null,len:1,childobjs:1>x" + leaf + "<endobj>\n"},
        {"cut inside the first header", "<object:r,type:nu"},
        {"footer first", "<endobj>\n" + leaf},
        {"unended tag", "<object:a,type:null,len:0,chi"},
        {"tag too long", "<object:" + std::string(300, 'x') + ",type:null,len:0,childobjs:0>\n<endobj>\n"},
        {"not an object", "<thing:a,type:null,len:0,childobjs:0>\n<endobj>\n"},
        {"zero bytes where the file was", std::string(4096, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), CfgParseResult::Damaged) << c.what;
    // A damaged header without payload whose name still reads is a container's:
    // it is kept under that name, with whatever reads whole inside it.
    const DamagedCase named[] = {
        {"empty type", "<object:a,type:,len:0,childobjs:0>\n<endobj>\n"},
        {"negative length", "<object:a,type:binary,len:-5,childobjs:0>\n<endobj>\n"},
        {"negative count", "<object:a,type:null,len:0,childobjs:-1>\n<endobj>\n"},
        {"length not a number", "<object:a,type:binary,len:abc,childobjs:0>\n<endobj>\n"},
        {"text behind the count", "<object:a,type:null,len:0,childobjs:0,x:1>\n<endobj>\n"},
    };
    for (const auto& c : named) {
        std::string written;
        EXPECT_EQ(Parse(c.text, &written), CfgParseResult::Salvaged) << c.what;
        EXPECT_EQ(written, leaf) << c.what;
    }
    EXPECT_EQ(Parse(""), CfgParseResult::Empty);
    EXPECT_EQ(Parse("\n \r\n"), CfgParseResult::Empty);
}

// Whatever reads whole is kept, before the damage and behind it, each object
// in its own place.
TEST(CfgDamage, DamageFurtherOnKeepsWhatReadWhole) {
    const std::string e1 = Entry("e1", "first"), e2 = Entry("e2", "second"), e3 = Entry("e3", "third");
    const struct {
        const char* what;
        std::string text;
        std::string kept; // as written back
    } cases[] = {
        {"cut inside a header", Header("r", 0, 2) + e1 + "<object:e2,type:bin", Container("r", 1, e1)},
        {"cut inside a payload", Header("r", 0, 2) + e1 + Header("e2", 6) + "sec", Container("r", 1, e1)},
        {"cut between entries", Header("r", 0, 3) + e1 + e2, Container("r", 2, e1 + e2)},
        {"cut behind a section's header", Header("r", 0, 2) + Container("s", 1, e1) + Header("t", 0, 1),
         Container("r", 2, Container("s", 1, e1) + Container("t", 0, ""))},
        {"length one short, entries behind", Container("r", 3, e1 + Entry("e2", "second", 5) + e3),
         Container("r", 2, e1 + e3)},
        {"length one long, entries behind", Container("r", 3, e1 + Entry("e2", "second", 7) + e3),
         Container("r", 2, e1 + e3)},
        {"length beyond the file, the last entry", Container("r", 2, e1 + Entry("e2", "second", 9999)),
         Container("r", 1, e1)},
        {"payload swallowing its footer and a container behind",
         Container("r", 2, Entry("v", "12", 6) + Container("a", 0, "")), Container("r", 1, Container("a", 0, ""))},
        // The section holds every child it counts: the footer is its own, and
        // the next section is read as its sibling.
        {"a damaged entry without its footer",
         Container("r", 2, Header("s", 0, 1) + Header("e1", 3) + "abcd" + "<endobj>\n" + Container("t", 1, e2)),
         Container("r", 2, Container("s", 0, "") + Container("t", 1, e2))},
        {"a damaged entry and its section's footer lost",
         Container("r", 2, Header("s", 0, 2) + e1 + Header("e2", 3) + "abcd" + Container("t", 1, e3)),
         Container("r", 2, Container("s", 1, e1) + Container("t", 1, e3))},
        {"a section's header damaged", Container("r", 2, e1 + "<object:s,type:null,len:0,childobjs:2x>\n" + e2 + e3 + "<endobj>\n"),
         Container("r", 2, e1 + Container("s", 2, e2 + e3))},
        {"a section's header run on into its first entry's",
         Container("r", 2, e1 + "<object:s,type:null,len:0,childobjs:2\n" + e2 + e3 + "<endobj>\n"),
         Container("r", 2, e1 + Container("s", 2, e2 + e3))},
        {"a header that cannot be read behind an entry", Container("r", 2, e1 + "<object:b,len:0,childobjs:0>\n"),
         Container("r", 1, e1)},
        {"two top-level objects", e1 + e2, e1},
        {"nested too deep", Nested(static_cast<int>(kCfgMaxDepth) + 1), Nested(static_cast<int>(kCfgMaxDepth))},
    };
    for (const auto& c : cases) {
        std::string written;
        EXPECT_EQ(Parse(c.text, &written), CfgParseResult::Salvaged) << c.what;
        EXPECT_EQ(written, c.kept) << c.what;
        std::string again;
        EXPECT_EQ(Parse(written, &again), CfgParseResult::Ok) << c.what;
    }
    EXPECT_EQ(Parse(Nested(static_cast<int>(kCfgMaxDepth))), CfgParseResult::Ok);

    // Whole entries with a damaged frame around them are read as they stand.
    const std::string leaf = "<object:a,type:null,len:0,childobjs:0>\n<endobj>\n";
    const DamagedCase lenient[] = {
        {"count above children", "<object:r,type:null,len:0,childobjs:2>\n" + leaf + "<endobj>\n"},
        {"count below children", "<object:r,type:null,len:0,childobjs:0>\n" + leaf + "<endobj>\n"},
        {"root footer missing", "<object:r,type:null,len:0,childobjs:1>\n" + leaf},
        {"root footer cut", "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endo"},
        {"one trailing byte", "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endobj>\nx"},
        {"a trailing footer", "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endobj>\n<endobj>\n"},
    };
    for (const auto& c : lenient) {
        std::string written;
        EXPECT_EQ(Parse(c.text, &written), CfgParseResult::Ok) << c.what;
        EXPECT_EQ(written, "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endobj>\n") << c.what;
    }
    // An entry whose payload is whole keeps it when the file ends inside its footer.
    std::string written;
    EXPECT_EQ(Parse(Header("r", 0, 1) + Header("e", 3) + "abc<endo", &written), CfgParseResult::Ok);
    EXPECT_EQ(written, Container("r", 1, Entry("e", "abc")));
}

// A settings file with a favourite, a custom paper and a watermark.
std::string FileWithEntries() {
    EXPECT_TRUE(PrepareSettingsFile());
    BYTE mark[kWatermarkRecordSize] = {1, 2, 3};
    BYTE paper[kCustomPaperRecordSize] = {4, 5, 6};
    EXPECT_TRUE(CWatermarkStore().Save(u"mark", mark, sizeof mark));
    EXPECT_TRUE(CCustomPaperStore().Save(u"paper", paper, sizeof paper));
    return ReadSettings();
}

// What the user keeps, read through the stores.
void ExpectEntriesKept() {
    BYTE mark[kWatermarkRecordSize] = {};
    BYTE paper[kCustomPaperRecordSize] = {};
    ASSERT_TRUE(CWatermarkStore().Load(u"mark", mark, sizeof mark));
    ASSERT_TRUE(CCustomPaperStore().Load(u"paper", paper, sizeof paper));
    EXPECT_EQ(mark[2], 3);
    EXPECT_EQ(paper[2], 6);
}

TEST(CfgDamage, WholeEntriesSurviveADamagedFrame) {
    platform_testing::TempMachine machine;
    const std::string good = FileWithEntries();
    std::string countOff = good;
    countOff.replace(countOff.find("childobjs:4"), 11, "childobjs:5");
    const std::pair<const char*, std::string> cases[] = {
        {"final footer cut", good.substr(0, good.size() - 4)},
        {"final footer gone", good.substr(0, good.size() - 9)},
        {"one trailing byte", good + "\n"},
        {"count differs from the children", countOff},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        WriteSettings(text);
        EXPECT_FALSE(IsSettingsFileDamaged());
        ASSERT_TRUE(PrepareSettingsFile());
        ExpectEntriesKept();
        EXPECT_EQ(ReadSettings(), good); // written back whole
        EXPECT_FALSE(std::filesystem::exists(platform::HostPath(SettingsPath() + u".damaged")));
    }
}

TEST(CfgDamage, DamagedFileIsUsedAsItReadsAndKeptAsideWhenRepaired) {
    platform_testing::TempMachine machine;
    const std::string good = FileWithEntries();
    // Cut inside the watermark's payload: that entry is no longer whole.
    const std::string damaged = good.substr(0, good.find("<object:mark") + 60);
    WriteSettings(damaged);

    auto document = LoadFile(SettingsPath());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->damaged);
    EXPECT_TRUE(IsSettingsFileDamaged());
    // The stores read what is whole and change nothing before the user is told.
    ASSERT_TRUE(PrepareSettingsFile());
    BYTE paper[kCustomPaperRecordSize] = {};
    EXPECT_TRUE(CCustomPaperStore().Load(u"paper", paper, sizeof paper));
    EXPECT_EQ(CWatermarkStore().GetCount(), 0);
    EXPECT_EQ(ReadSettings(), damaged);

    const std::u16string kept = SettingsPath() + u".damaged";
    ASSERT_TRUE(RepairSettingsFile());
    EXPECT_EQ(ReadHost(platform::HostPath(kept)), damaged);
    std::string expected = good.substr(0, good.find("<object:mark")) + "<endobj>\n<endobj>\n<endobj>\n";
    expected.replace(expected.find("<object:watermarksetting,type:null,len:0,childobjs:1>"), 53,
                     "<object:watermarksetting,type:null,len:0,childobjs:0>");
    EXPECT_EQ(ReadSettings(), expected);
    EXPECT_FALSE(IsSettingsFileDamaged());
    EXPECT_NE(platform::ReadDebugLog().find(platform::ToUtf8(kept)), std::string::npos) << platform::ReadDebugLog();

    // A store's write to a damaged file keeps the file first: no write loses
    // what it held. The same damage is kept once.
    WriteSettings(damaged + "x");
    BYTE mark[kWatermarkRecordSize] = {};
    EXPECT_TRUE(CWatermarkStore().Save(u"w", mark, sizeof mark));
    EXPECT_EQ(ReadHost(platform::HostPath(kept + u".2")), damaged + "x");
    WriteSettings(damaged);
    EXPECT_TRUE(CWatermarkStore().Save(u"w", mark, sizeof mark));
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(kept + u".3")));
    EXPECT_TRUE(CCustomPaperStore().Load(u"paper", paper, sizeof paper));
    EXPECT_FALSE(IsSettingsFileDamaged());
}

TEST(CfgDamage, FileThatKeepsNothingIsRebuiltOnlyWhenRepaired) {
    platform_testing::TempMachine machine;
    FileWithEntries();
    WriteSettings("<object:x");
    BYTE record[kWatermarkRecordSize] = {};
    EXPECT_FALSE(PrepareSettingsFile());
    EXPECT_FALSE(CWatermarkStore().Save(u"w", record, sizeof record));
    EXPECT_EQ(ReadSettings(), "<object:x"); // nothing overwritten by a failed operation

    ASSERT_TRUE(IsSettingsFileDamaged());
    EXPECT_TRUE(RepairSettingsFile());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
    const std::u16string kept = SettingsPath() + u".damaged";
    EXPECT_EQ(ReadHost(platform::HostPath(kept)), "<object:x");
    EXPECT_TRUE(CWatermarkStore().Save(u"w", record, sizeof record));

    // A second damaged file does not replace the first copy.
    WriteSettings(std::string(100, '\0'));
    EXPECT_TRUE(RepairSettingsFile());
    EXPECT_EQ(ReadHost(platform::HostPath(kept)), "<object:x");
    EXPECT_EQ(ReadHost(platform::HostPath(SettingsPath() + u".damaged.2")), std::string(100, '\0'));
    // Another version's file, sound but without "version", is replaced as before.
    WriteSettings("<object:cfgobj,type:null,len:0,childobjs:0>\n<endobj>\n");
    EXPECT_FALSE(IsSettingsFileDamaged());
    EXPECT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
}

// The names a store lists, and whether each loads as a record of its size.
std::vector<std::u16string> Listed(CSettingStore& store, DWORD size) {
    CNameList names;
    std::vector<std::u16string> listed;
    const int count = store.List(&names, names.Count());
    for (int i = 0; i < count; ++i) {
        std::vector<BYTE> record(size);
        WorkingDevmode loaded(0);
        void* out = size == kFavoriteRecordSize ? static_cast<void*>(&loaded.parts) : record.data();
        listed.push_back(std::u16string(names.Name(i)) + (store.Load(names.Name(i), out, size) ? u"" : u" (unread)"));
    }
    return listed;
}

struct Stored {
    std::vector<std::u16string> favorites, papers, watermarks;
    bool operator==(const Stored&) const = default;
};

Stored WhatTheStoresList() {
    CFavoriteStore favorites;
    CCustomPaperStore papers;
    CWatermarkStore watermarks;
    return {Listed(favorites, kFavoriteRecordSize), Listed(papers, kCustomPaperRecordSize),
            Listed(watermarks, kWatermarkRecordSize)};
}

// A file as the stores write it, cut inside each kind of entry (and once
// damaged inside): what reads whole is listed and loads, before the repair
// and after it; the repair keeps the damaged file and is needed only once.
TEST(CfgDamage, FileAsTheStoresWriteItCutInsideEachKindOfEntry) {
    platform_testing::TempMachine machine;
    ResetWatermarkDefaults();
    ASSERT_TRUE(PrepareSettingsFile());
    WorkingDevmode office(0x21), draft(0x41);
    CFavoriteStore favorites;
    ASSERT_TRUE(favorites.Save(u"Office", &office.parts, kFavoriteRecordSize));
    ASSERT_TRUE(favorites.Save(u"Draft", &draft.parts, kFavoriteRecordSize));
    ASSERT_TRUE(favorites.SaveCurrent(u"Draft", &draft.parts));
    BYTE paper[kCustomPaperRecordSize] = {1};
    ASSERT_TRUE(CCustomPaperStore().Save(u"Card", paper, sizeof paper));
    ASSERT_TRUE(CCustomPaperStore().Save(u"Ticket", paper, sizeof paper));
    ASSERT_EQ(LoadWatermarks().size(), 3u); // the built-in ones
    WatermarkRecord own = WatermarkDefault(3);
    devmode::Set(own, devmode::wm::Id, std::int16_t{3});
    devmode::Set(own, devmode::wm::Name, std::u16string_view(u"Draft copy"));
    ASSERT_TRUE(AddWatermark(own));
    const std::string good = ReadSettings();
    auto at = [&](const std::string& header, std::ptrdiff_t offset) {
        const std::size_t found = good.find("<object:" + header);
        EXPECT_NE(found, std::string::npos) << header;
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(found) + offset);
    };
    const std::size_t favoriteHeader = std::string("<object:Draft,type:binary,len:5576,childobjs:0>").size();
    const std::vector<std::u16string> allMarks{u"[No Watermark]", u"Confidential", u"Watermark", u"Draft copy"};
    const Stored whole{{u"Office", u"Draft"}, {u"Card", u"Ticket"}, allMarks};

    std::string shortLength = good;
    shortLength.replace(at("Draft,", 0), favoriteHeader, "<object:Draft,type:binary,len:5575,childobjs:0>");
    const struct {
        const char* what;
        std::string text;
        Stored kept;
    } cases[] = {
        {"inside a favourite's header", good.substr(0, at("Draft,", 20)), {{u"Office"}, {}, {}}},
        {"inside a favourite's record", good.substr(0, at("Draft,", 3000)), {{u"Office"}, {}, {}}},
        {"inside the footer behind a favourite", good.substr(0, at("Draft,", favoriteHeader + 5576 + 3)),
         {{u"Office", u"Draft"}, {}, {}}},
        {"inside the current setting's record", good.substr(0, at("cursetting", 200)), {whole.favorites, {}, {}}},
        {"inside a custom paper's record", good.substr(0, at("Ticket", 80)), {whole.favorites, {u"Card"}, {}}},
        {"inside a section's header", good.substr(0, at("watermarksetting", 10)), {whole.favorites, whole.papers, {}}},
        {"inside a watermark's record", good.substr(0, at("Draft copy", 400)),
         {whole.favorites, whole.papers, {u"[No Watermark]", u"Confidential", u"Watermark"}}},
        // The length a favourite has is known: the record behind it is read.
        {"a favourite's length one short", shortLength, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.text);
        ASSERT_TRUE(IsSettingsFileDamaged());
        EXPECT_EQ(WhatTheStoresList(), c.kept);
        PrepareSettingsFile();
        EXPECT_EQ(ReadSettings(), c.text); // untouched until repaired

        ASSERT_TRUE(RepairSettingsFile());
        EXPECT_FALSE(IsSettingsFileDamaged());
        EXPECT_EQ(WhatTheStoresList(), c.kept);
        EXPECT_EQ(ReadHost(platform::HostPath(SettingsPath() + u".damaged")), c.text);
        std::filesystem::remove(platform::HostPath(SettingsPath() + u".damaged"));
    }
    // Cut inside the last footers, the file lacks nothing: it is not damaged.
    WriteSettings(good.substr(0, good.size() - 12));
    EXPECT_FALSE(IsSettingsFileDamaged());
    EXPECT_EQ(WhatTheStoresList(), whole);
}

// Nine entries as the stores write them: three favourites, the current
// setting, two custom papers and the three built-in watermarks.
std::string NineEntries() {
    ResetWatermarkDefaults();
    EXPECT_TRUE(PrepareSettingsFile());
    CFavoriteStore favorites;
    for (const auto& [name, fill] : {std::pair{u"Office", 0x21}, {u"Draft", 0x41}, {u"Photo", 0x61}}) {
        WorkingDevmode settings(static_cast<BYTE>(fill));
        EXPECT_TRUE(favorites.Save(name, &settings.parts, kFavoriteRecordSize));
    }
    WorkingDevmode now(0x11);
    EXPECT_TRUE(favorites.SaveCurrent(u"Now", &now.parts));
    BYTE paper[kCustomPaperRecordSize] = {1};
    EXPECT_TRUE(CCustomPaperStore().Save(u"Card", paper, sizeof paper));
    EXPECT_TRUE(CCustomPaperStore().Save(u"Ticket", paper, sizeof paper));
    EXPECT_EQ(LoadWatermarks().size(), 3u);
    return ReadSettings();
}

// A file damaged in one place keeps every entry that reads whole, whatever
// the damage and wherever the entry: read through the stores before the
// repair and after it, the current setting in the file written anew.
TEST(CfgDamage, OneDamagedPlaceCostsNoOtherEntry) {
    platform_testing::TempMachine machine;
    const std::string good = NineEntries();
    const Stored whole{{u"Office", u"Draft", u"Photo"},
                       {u"Card", u"Ticket"},
                       {u"[No Watermark]", u"Confidential", u"Watermark"}};
    ASSERT_EQ(WhatTheStoresList(), whole);
    const std::string currentKept =
        "<object:cursetting,type:null,len:0,childobjs:1>\n<object:Now,type:binary,len:5576,childobjs:0>";
    auto header = [](const std::string& name) { return "<object:" + name + ",type:binary,len:5576,childobjs:0>"; };
    auto replaced = [&](const std::string& what, const std::string& with) {
        std::string text = good;
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return text.replace(at, what.size(), with);
    };
    // The end marker behind a favourite's record, changed or cut out.
    auto footerOf = [&](const std::string& name, const std::string& with) {
        std::string text = good;
        return text.replace(text.find(header(name)) + header(name).size() + kFavoriteRecordSize, 9, with);
    };
    auto without = [&](const std::u16string& favorite) {
        Stored kept = whole;
        std::erase(kept.favorites, favorite);
        return kept;
    };
    const std::string covering = std::to_string(kFavoriteRecordSize + 9 + header("Draft").size() + kFavoriteRecordSize);
    const struct {
        const char* what;
        std::string text;
        Stored kept;
    } cases[] = {
        {"the version entry's length 6 to 9", replaced("version,type:string,len:6", "version,type:string,len:9"), whole},
        {"a byte of the version entry's end marker", replaced("1.001\0<endobj>"_bytes, "1.001\0<endobk>"_bytes), whole},
        {"a favourite's length 55x6", replaced(header("Office"), "<object:Office,type:binary,len:55x6,childobjs:0>"),
         without(u"Office")},
        {"a favourite's length -5", replaced(header("Draft"), "<object:Draft,type:binary,len:-5,childobjs:0>"),
         without(u"Draft")},
        {"a favourite's length beyond 32 bits",
         replaced(header("Photo"), "<object:Photo,type:binary,len:99999999999,childobjs:0>"), without(u"Photo")},
        {"a garbled tag", replaced("<object:Draft,", "<objekt:Draft,"), without(u"Draft")},
        {"a length with children", replaced(header("Photo"), "<object:Photo,type:binary,len:5576,childobjs:1>"),
         without(u"Photo")},
        {"a stray footer before a favourite", replaced(header("Draft"), "<endobj>\n" + header("Draft")), whole},
        {"a stray tag before a favourite", replaced(header("Office"), "<note>\n" + header("Office")), whole},
        {"the custom papers' child count 2x",
         replaced("cuspapersetting,type:null,len:0,childobjs:2>", "cuspapersetting,type:null,len:0,childobjs:2x>"),
         whole},
        {"a favourite's end marker changed", footerOf("Office", "<endobk>\n"), without(u"Office")},
        {"a favourite's end marker missing", footerOf("Draft", ""), whole},
        {"the last favourite's end marker changed", footerOf("Photo", "<Endobj>\n"), without(u"Photo")},
        {"the last favourite's end marker missing", footerOf("Photo", ""), whole},
        {"a favourite's length covering the next entry",
         replaced(header("Office"), "<object:Office,type:binary,len:" + covering + ",childobjs:0>"), whole},
        {"an entry that is no favourite", replaced(header("Draft"), Entry("Odd", "ten bytes!") + header("Draft")),
         whole},
    };
    const std::filesystem::path kept = platform::HostPath(SettingsPath() + u".damaged");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.text);
        ASSERT_TRUE(IsSettingsFileDamaged());
        EXPECT_EQ(WhatTheStoresList(), c.kept);
        ASSERT_TRUE(RepairSettingsFile());
        EXPECT_FALSE(IsSettingsFileDamaged());
        EXPECT_EQ(WhatTheStoresList(), c.kept);
        EXPECT_NE(ReadSettings().find(currentKept), std::string::npos);
        EXPECT_EQ(ReadHost(kept), c.text);
        std::filesystem::remove(kept);
    }
}

// A file that stays damaged, for the user may not change it, is told of at
// every reading but kept beside itself once; another damage is kept again.
TEST(CfgDamage, ADamagedFileIsKeptOncePerContent) {
    platform_testing::TempMachine machine;
    const std::string good = NineEntries();
    const std::string damaged = good.substr(0, good.size() / 2);
    const std::u16string path = SettingsPath();
    const std::filesystem::path folder = platform::HostPath(path).parent_path();
    auto copies = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != "7306settings.dat")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    WriteSettings(damaged);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(IsSettingsFileDamaged());
        EXPECT_FALSE(RepairSettingsFile());
    }
    EXPECT_EQ(copies(), std::vector<std::string>{"7306settings.dat.damaged"});
    EXPECT_EQ(ReadSettings(), damaged);

    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    WriteSettings(damaged + "x");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(RepairSettingsFile());
    EXPECT_FALSE(RepairSettingsFile());
    EXPECT_EQ(copies(), (std::vector<std::string>{"7306settings.dat.damaged", "7306settings.dat.damaged.2"}));

    // Writable again, the repair uses the copy it has.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(RepairSettingsFile());
    EXPECT_FALSE(IsSettingsFileDamaged());
    EXPECT_EQ(copies().size(), 2u);
}

// An empty file was damaged (a whole save never leaves one): it is told of,
// and the repair makes the file anew.
TEST(CfgDamage, AnEmptyFileIsDamaged) {
    platform_testing::TempMachine machine;
    NineEntries();
    WriteSettings("");
    EXPECT_TRUE(IsSettingsFileDamaged());
    EXPECT_FALSE(PrepareSettingsFile());
    EXPECT_EQ(ReadSettings(), "");
    ASSERT_TRUE(RepairSettingsFile());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
    EXPECT_FALSE(IsSettingsFileDamaged());
}

// Every file of the fuzzing corpus goes through the parser; what parses,
// whole or salvaged, must write back to text that parses to the same text.
TEST(CfgDamage, CorpusReplays) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CFG_CORPUS_DIR)) {
        std::string text = ReadHost(entry.path());
        std::unique_ptr<CfgObject> root;
        auto result = ParseCfgText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, root);
        ++files;
        if (result != CfgParseResult::Ok && result != CfgParseResult::Salvaged)
            continue;
        std::string written;
        AppendCfgText(*root, written);
        std::unique_ptr<CfgObject> again;
        ASSERT_EQ(ParseCfgText({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, again),
                  CfgParseResult::Ok)
            << entry.path();
        std::string rewritten;
        AppendCfgText(*again, rewritten);
        EXPECT_EQ(rewritten, written) << entry.path();
    }
    EXPECT_GT(files, 5);
}

} // namespace
} // namespace printprops
