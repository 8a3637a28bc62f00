// The language code table: the code of the fax language files for each
// primary language (low 10 bits of a language id) and sublanguage (high 6).
#include <algorithm>
#include <iterator>

#include "faxcomn/ui_resource.h"

namespace {

// Cells `firstSub`..`lastSub` of one row hold `code`; every cell not listed is empty.
// The code is held in the row, not pointed to: a table without pointers needs
// no relocation when the library loads and stays in its read-only pages.
struct LanguageCells {
    // Matched against the low 10 bits of the language id.
    WORD primary;
    // The bounds are inclusive, so a row with 1..16 covers sixteen sublanguages.
    WORD firstSub;
    WORD lastSub;
    char16_t code[5]; // at most four units, zero-terminated
};

// Searched front to back, and the first matching row wins. A primary language with no row, such as
// 0x30, has no code.
constexpr LanguageCells kLanguageCodes[] = {
    {0x00, 0, 5, u"NEUT"},
    {0x01, 1, 16, u"ar"},
    {0x02, 1, 1, u"bgBG"},
    {0x03, 1, 1, u"caES"},
    {0x04, 1, 1, u"zhtw"},
    {0x04, 2, 2, u"zhcn"},
    {0x04, 3, 3, u"zhhk"},
    {0x04, 4, 4, u"zhsg"},
    {0x04, 5, 5, u"zhmo"},
    {0x05, 1, 1, u"csCZ"},
    {0x06, 1, 1, u"daDK"},
    {0x07, 1, 5, u"de"},
    {0x08, 1, 1, u"elGR"},
    {0x09, 1, 16, u"enus"},
    {0x0A, 1, 21, u"esmx"},
    {0x0B, 1, 1, u"fiFI"},
    {0x0C, 1, 6, u"fr"},
    {0x0D, 1, 1, u"he"},
    {0x0E, 1, 1, u"huHU"},
    {0x0F, 1, 1, u"isIS"},
    {0x10, 1, 2, u"it"},
    {0x11, 1, 1, u"ja"},
    {0x12, 1, 1, u"koKR"},
    {0x12, 2, 2, u"koJO"},
    {0x13, 1, 1, u"nlNL"},
    {0x13, 2, 2, u"nlBE"},
    {0x14, 1, 2, u"no"},
    {0x15, 1, 1, u"pl"},
    {0x16, 1, 1, u"ptBR"},
    {0x16, 2, 2, u"ptPT"},
    {0x17, 1, 1, u"rhCH"},
    {0x18, 1, 1, u"roRO"},
    {0x19, 1, 1, u"ru"},
    {0x1A, 1, 1, u"hrHR"},
    {0x1A, 2, 2, u"srLA"},
    {0x1A, 3, 3, u"srCY"},
    {0x1A, 4, 4, u"hrBA"},
    {0x1A, 6, 6, u"srBL"},
    {0x1A, 7, 7, u"srBC"},
    {0x1B, 1, 1, u"skSK"},
    {0x1C, 1, 1, u"sqAL"},
    {0x1D, 1, 2, u"sv"},
    {0x1E, 1, 1, u"thTH"},
    {0x1F, 1, 1, u"tr"},
    {0x20, 1, 1, u"urPK"},
    {0x20, 2, 2, u"urIN"},
    {0x21, 1, 1, u"idID"},
    {0x22, 1, 1, u"ukUA"},
    {0x23, 1, 1, u"beBY"},
    {0x24, 1, 1, u"slSI"},
    {0x25, 1, 1, u"etEE"},
    {0x26, 1, 1, u"lvLV"},
    {0x27, 1, 1, u"ltLT"},
    {0x28, 1, 1, u"tgTJ"},
    {0x29, 1, 1, u"faFA"},
    {0x2A, 1, 1, u"viVN"},
    {0x2B, 1, 1, u"hyAM"},
    {0x2C, 1, 1, u"azLA"},
    {0x2C, 2, 2, u"azCY"},
    {0x2D, 1, 1, u"euEU"},
    {0x2E, 2, 2, u"lsDE"},
    {0x2F, 1, 1, u"mkMK"},
    {0x32, 1, 1, u"tnZA"},
    {0x36, 1, 1, u"afZA"},
    {0x37, 1, 1, u"kaGE"},
    {0x38, 1, 1, u"foFO"},
    {0x39, 1, 1, u"hiIN"},
    {0x3A, 1, 1, u"mtMT"},
    {0x3B, 1, 1, u"siNN"},
    {0x3B, 2, 2, u"siNS"},
    {0x3B, 3, 3, u"siNF"},
    {0x3B, 4, 4, u"siLN"},
    {0x3B, 5, 5, u"siLS"},
    {0x3B, 6, 6, u"siSN"},
    {0x3B, 7, 7, u"siSS"},
    {0x3B, 8, 8, u"siSF"},
    {0x3B, 9, 9, u"siIF"},
    {0x3C, 1, 1, u"gaIE"},
    {0x3E, 1, 1, u"msMY"},
    {0x3E, 2, 2, u"msBN"},
    {0x3F, 1, 1, u"kkKZ"},
    {0x40, 1, 1, u"kyKG"},
    {0x41, 1, 1, u"swKE"},
    {0x42, 1, 1, u"tkTM"},
    {0x43, 1, 1, u"uzLA"},
    {0x43, 2, 2, u"uzCY"},
    {0x44, 1, 1, u"ttRU"},
    {0x45, 1, 1, u"bnIN"},
    {0x45, 2, 2, u"bnBD"},
    {0x46, 1, 1, u"paIN"},
    {0x47, 1, 1, u"guIN"},
    {0x48, 1, 1, u"orIN"},
    {0x49, 1, 1, u"taIN"},
    {0x4A, 1, 1, u"teIN"},
    {0x4B, 1, 1, u"knIN"},
    {0x4C, 1, 1, u"mlIN"},
    {0x4D, 1, 1, u"asIN"},
    {0x4E, 1, 1, u"mrIN"},
    {0x4F, 1, 1, u"saIN"},
    {0x50, 1, 1, u"mnMN"},
    {0x50, 2, 2, u"mnCN"},
    {0x51, 1, 1, u"boCN"},
    {0x52, 1, 1, u"cyGB"},
    {0x53, 1, 1, u"khKH"},
    {0x54, 1, 1, u"loLA"},
    {0x56, 1, 1, u"glES"},
    {0x57, 1, 1, u"koIN"},
    {0x58, 1, 1, u"maIN"},
    {0x59, 1, 1, u"sdIN"},
    {0x59, 2, 2, u"sdPK"},
    {0x59, 3, 3, u"sdAF"},
    {0x5A, 1, 1, u"sySY"},
    {0x5B, 1, 1, u"siLK"},
    {0x5D, 1, 1, u"iuCA"},
    {0x5D, 2, 2, u"iuLA"},
    {0x5E, 1, 1, u"amET"},
    {0x5F, 1, 1, u"tzDZ"},
    {0x60, 1, 1, u"ksIN"},
    {0x60, 2, 2, u"ksIN"},
    {0x61, 1, 1, u"neNP"},
    {0x61, 2, 2, u"neIN"},
    {0x62, 1, 1, u"fyNL"},
    {0x63, 1, 1, u"psAF"},
    {0x64, 1, 1, u"flPH"},
    {0x65, 1, 1, u"diMV"},
    {0x68, 1, 1, u"haNG"},
    {0x6A, 1, 1, u"yoNG"},
    {0x6B, 1, 1, u"quBO"},
    {0x6B, 2, 2, u"quEC"},
    {0x6B, 3, 3, u"quPE"},
    {0x6C, 1, 1, u"stZA"},
    {0x6D, 1, 1, u"baRU"},
    {0x6E, 1, 1, u"lbLU"},
    {0x6F, 1, 1, u"klGL"},
    {0x70, 1, 1, u"igNG"},
    {0x73, 1, 1, u"tiER"},
    {0x7A, 1, 1, u"mpCL"},
    {0x7C, 1, 1, u"mwMW"},
    {0x7E, 1, 1, u"brFR"},
    {0x7F, 1, 1, u"NEUT"},
    {0x80, 1, 1, u"ugCN"},
    {0x81, 1, 1, u"miNZ"},
    {0x82, 1, 1, u"ocFR"},
    {0x83, 1, 1, u"coFR"},
    {0x84, 1, 1, u"alFR"},
    {0x85, 1, 1, u"ykRU"},
    {0x86, 1, 1, u"kiGT"},
    {0x87, 1, 1, u"rwRW"},
    {0x88, 1, 1, u"woSN"},
    {0x8C, 1, 1, u"drAF"},
};

// The primary language of the one cell that the Monitor user reads differently.
constexpr WORD kPolish = 0x15;

} // namespace

std::optional<std::u16string_view> FaxLanguageCode(LANGID language, FaxResourceUser user) {
    // Example: 0x0804 gives primary 0x0804 & 0x3FF = 0x04 and sub 0x0804 >> 10 = 2, which matches
    // the row 0x04, 2..2.
    WORD primary = language & 0x3FF;
    // A 16-bit id leaves sub at most 63. Ids 0x0409 (sub 1) and 0x3C09 (sub 15) both land in the
    // row 0x09, 1..16.
    WORD sub = language >> 10;
    // Checked before the table: the Monitor user gets a four-unit code for id 0x0415 (primary
    // 0x15, sub 1), while every other user gets the table's two-unit code.
    if (user == FaxResourceUser::Monitor && primary == kPolish && sub == 1)
        return u"plPL";
    auto cells = std::find_if(std::begin(kLanguageCodes), std::end(kLanguageCodes), [&](const LanguageCells& c) {
        return c.primary == primary && sub >= c.firstSub && sub <= c.lastSub;
    });
    // No match gives none. For example, id 0x0009 has primary 0x09 but sublanguage 0, which lies
    // below the row's range of 1..16.
    if (cells == std::end(kLanguageCodes))
        return std::nullopt;
    // The view points into the static table or a literal, so it stays valid for the life of the
    // program.
    return std::u16string_view(cells->code);
}
