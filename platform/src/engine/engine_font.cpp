// Fonts: logical fonts matched to installed fonts by fontconfig, glyphs
// rendered as one-bit bitmaps by FreeType, and the string objects that place
// them.
#include "libraries/drawing_libraries.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine_bidi.h"
#include "engine_internal.h"
#include "platform/text.h"
#include "platform/win_errors.h"

// GCC names the address sanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZERUV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZERUV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ZERUV_ADDRESS_SANITIZER)
// fontconfig keeps a few bytes of its parsed configuration unreachable for
// good; that is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace platform::engine {
namespace {

// FreeType objects are not thread-safe; every use holds this lock.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        FcInit();
        return l;
    }();
    return lib;
}

struct Glyph {
    std::vector<std::uint64_t> storage; // GLYPHBITS, 8-byte aligned
    GLYPHDEF def{};
    FT_Vector advance{}; // 26.6, device space (y down)
    LONG width = 0;      // unrotated advance, pixels
};

// An installed face file: its path and the face's index in it.
struct FaceFile {
    std::string path;
    int index = 0;
    auto operator<=>(const FaceFile&) const = default;
};

// One installed face opened at a realisation's size and angle, with the
// glyphs drawn from it so far.
struct SizedFace {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr; // made on the first complex text drawn with the face
    std::map<FT_UInt, std::unique_ptr<Glyph>> glyphs;
    ~SizedFace() {
        if (shaper)
            hb_font_destroy(shaper);
        if (face)
            FT_Done_Face(face);
    }
};

// Where a character's glyph comes from: a face of the realisation and the
// glyph's index in it.
struct GlyphSource {
    SizedFace* face = nullptr;
    FT_UInt index = 0;
};

// A glyph of a line laid out in visual order: its face and index, the pen's
// step after it and its offset from the pen (26.6, device space, turned by
// the font's angle), the unturned step along the baseline, and the UTF-16
// units of the characters it stands for (a cluster's units go to the first
// of its glyphs, the others have none).
struct PlacedGlyph {
    SizedFace* face = nullptr;
    FT_UInt index = 0;
    FT_Vector advance{}, offset{};
    FT_Pos along = 0;
    ULONG firstUnit = 0, units = 0;
    // The face's rendered glyph, found on the line's first drawing; it lives
    // as long as the face, as the kept layout does.
    mutable const Glyph* glyph = nullptr;
};

// One logical font realised on an installed face at one size and angle; font
// objects of equal logical fonts share it, with its glyphs. Characters the
// face lacks come from other installed faces that have them (linked faces),
// opened at the same size on first need.
struct Realization {
    SizedFace primary;
    FaceFile file;
    std::string requestedFamily; // as fontconfig was asked, for linked faces
    int weight = FW_NORMAL;
    bool italic = false;
    std::u16string family;
    FontMetrics metrics{};
    double angle = 0; // radians, counter-clockwise
    FT_UInt emPixels = 0;
    std::map<FaceFile, std::unique_ptr<SizedFace>> linked;
    std::map<char32_t, GlyphSource> linkedChars; // characters the face lacks
    // Lines laid out so far, by text, left-to-right [0] and right-to-left
    // [1]: windows measure and draw the same few texts on every paint.
    std::unordered_map<std::u16string, std::vector<PlacedGlyph>> layouts[2];
};

struct Font {
    FONTOBJ fo{};
    std::shared_ptr<Realization> r;
    const FontMetrics& metrics() const { return r->metrics; }
};

// What of a LOGFONT the realisation depends on.
using RealizationKey = std::tuple<std::u16string, LONG, LONG, BYTE, LONG>;
RealizationKey KeyOf(const LOGFONTW& lf) {
    return {std::u16string(lf.lfFaceName, WideLength(lf.lfFaceName, LF_FACESIZE)), lf.lfHeight, lf.lfWeight,
            lf.lfItalic, lf.lfEscapement % 3600};
}

// Realisations used lately, kept after their last font object goes: windows
// make and free the same few fonts on every paint, and matching and opening a
// face costs far more than drawing with it. Called with FontLock held.
constexpr size_t kKeptRealizations = 32;
std::list<std::pair<RealizationKey, std::shared_ptr<Realization>>>& KeptRealizations() {
    static auto& kept = *new std::list<std::pair<RealizationKey, std::shared_ptr<Realization>>>;
    return kept;
}

struct Str {
    STROBJ so{};
    std::vector<GLYPHPOS> pos;
    std::u16string text;
    bool enumerated = false;
};

// Kept for the whole process, so that a font freed by another static's
// destructor at exit still finds its registry.
std::set<const FONTOBJ*>& LiveFonts() {
    static auto& live = *new std::set<const FONTOBJ*>;
    return live;
}
std::set<const STROBJ*>& LiveStrs() {
    static auto& live = *new std::set<const STROBJ*>;
    return live;
}

Font* FindFont(FONTOBJ* pfo) {
    std::lock_guard g(ObjectLock());
    return pfo && LiveFonts().count(pfo) ? reinterpret_cast<Font*>(pfo) : nullptr;
}
Str* FindStr(STROBJ* pstro) {
    std::lock_guard g(ObjectLock());
    return pstro && LiveStrs().count(pstro) ? reinterpret_cast<Str*>(pstro) : nullptr;
}

std::u16string FamilyOf(FcPattern* p, int i = 0) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch ? ToUtf16(reinterpret_cast<char*>(s))
                                                                    : u"";
}

// Called with FontLock held.
const Glyph* LoadGlyph(SizedFace& f, FT_UInt index) {
    auto it = f.glyphs.find(index);
    if (it != f.glyphs.end())
        return it->second.get();
    auto g = std::make_unique<Glyph>();
    FT_GlyphSlot slot = f.face->glyph;
    LONG w = 0, h = 0;
    if (FT_Load_Glyph(f.face, index, FT_LOAD_TARGET_MONO) == 0 &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        w = static_cast<LONG>(slot->bitmap.width);
        h = static_cast<LONG>(slot->bitmap.rows);
    }
    LONG rowBytes = (w + 7) / 8;
    size_t bytes = offsetof(GLYPHBITS, aj) + static_cast<size_t>(rowBytes) * h + 1;
    g->storage.assign((bytes + 7) / 8, 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(g->storage.data());
    gb->ptlOrigin = {slot->bitmap_left, -slot->bitmap_top};
    gb->sizlBitmap = {w, h};
    BYTE* out = reinterpret_cast<BYTE*>(gb) + offsetof(GLYPHBITS, aj);
    for (LONG y = 0; y < h; ++y)
        std::copy_n(slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch, rowBytes,
                    out + static_cast<size_t>(y) * rowBytes);
    if (w == 0 || h == 0)
        gb->ptlOrigin = {0, 0};
    g->def.pgb = gb;
    g->advance = {slot->advance.x, -slot->advance.y};
    g->width = static_cast<LONG>(std::lround(std::hypot(slot->advance.x, slot->advance.y) / 64.0));
    return (f.glyphs[index] = std::move(g)).get();
}

} // namespace

namespace {

// Turns a face's glyphs (radians, counter-clockwise); 0 sets them upright.
void TurnFace(FT_Face face, double angle) {
    if (angle == 0) {
        FT_Set_Transform(face, nullptr, nullptr);
        return;
    }
    FT_Matrix mx{static_cast<FT_Fixed>(std::lround(std::cos(angle) * 65536)),
                 static_cast<FT_Fixed>(std::lround(-std::sin(angle) * 65536)),
                 static_cast<FT_Fixed>(std::lround(std::sin(angle) * 65536)),
                 static_cast<FT_Fixed>(std::lround(std::cos(angle) * 65536))};
    FT_Set_Transform(face, &mx, nullptr);
}

// Sets a face's em size in pixels and its turn (radians, counter-clockwise).
bool SizeFace(FT_Face face, FT_UInt emPixels, double angle) {
    if (FT_Set_Pixel_Sizes(face, 0, std::max<FT_UInt>(emPixels, 1)) != 0)
        return false;
    if (angle != 0)
        TurnFace(face, angle);
    return true;
}

// Matches and opens the face of a logical font at its size. Called with FontLock held.
std::shared_ptr<Realization> Realize(FT_Library lib, const LOGFONTW& lf) {
    std::u16string face(lf.lfFaceName, WideLength(lf.lfFaceName, LF_FACESIZE));
    FcPattern* pat = FcPatternCreate();
    std::string family = face.empty() ? "sans-serif" : ToUtf8(face);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    int weight = lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : FW_NORMAL;
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    auto font = std::make_shared<Realization>();
    font->family = FamilyOf(match);
    font->requestedFamily = family;
    font->weight = weight;
    font->italic = lf.lfItalic != 0;
    if (!file || FT_New_Face(lib, reinterpret_cast<char*>(file), index, &font->primary.face) != 0) {
        FcPatternDestroy(match);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    font->file = {reinterpret_cast<char*>(file), index};
    FcPatternDestroy(match);
    FT_Face ft = font->primary.face;
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    double cellUnits = os2 ? os2->usWinAscent + os2->usWinDescent : ft->ascender - ft->descender;
    if (cellUnits <= 0)
        cellUnits = upem;
    // Negative heights are em heights, positive ones cell heights.
    double em = lf.lfHeight < 0   ? -static_cast<double>(lf.lfHeight)
                : lf.lfHeight > 0 ? lf.lfHeight * upem / cellUnits
                                  : 16.0;
    em = std::clamp(em, 1.0, 8192.0);
    FT_UInt emPixels = static_cast<FT_UInt>(std::lround(em));
    font->angle = (lf.lfEscapement % 3600) / 10.0 * M_PI / 180.0;
    if (!SizeFace(ft, emPixels, font->angle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    font->emPixels = emPixels;
    double scale = emPixels / upem;
    double ascUnits = os2 ? os2->usWinAscent : ft->ascender,
           descUnits = os2 ? os2->usWinDescent : -ft->descender;
    FontMetrics& m = font->metrics;
    m.ascent = static_cast<LONG>(std::lround(ascUnits * scale));
    m.descent = static_cast<LONG>(std::lround(descUnits * scale));
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max<LONG>(0, m.height - static_cast<LONG>(emPixels));
    m.avgCharWidth = static_cast<LONG>(std::lround((os2 ? os2->xAvgCharWidth : upem / 2) * scale));
    m.maxCharWidth = static_cast<LONG>(std::lround(ft->max_advance_width * scale));
    return font;
}

// Linked faces found so far, per base face, weight, slant and block of 256
// characters, kept for the process: a block's next character is first looked
// for in them, so fontconfig is asked about a block about once, whatever the
// sizes it is drawn at. Called with FontLock held.
using LinkKey = std::tuple<FaceFile, int, bool, char32_t>;
std::map<LinkKey, std::vector<FaceFile>>& LinkedFaces() {
    static auto& faces = *new std::map<LinkKey, std::vector<FaceFile>>;
    return faces;
}
// Characters no installed face has, per base face, weight and slant.
std::set<LinkKey>& UnlinkedChars() {
    static auto& chars = *new std::set<LinkKey>;
    return chars;
}

// The installed face closest to the realisation's request that has `c`.
std::optional<FaceFile> MatchLinkedFace(const Realization& r, char32_t c) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.requestedFamily.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(r.weight));
    FcPatternAddInteger(pat, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pat, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match)
        return std::nullopt;
    // The best match need not have the character at all.
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    std::optional<FaceFile> found;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found = FaceFile{reinterpret_cast<char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}

// The realisation's face of `file`, opened at its size on first use; null
// when it cannot be opened.
SizedFace* OpenLinkedFace(Realization& r, const FaceFile& file) {
    auto it = r.linked.find(file);
    if (it != r.linked.end())
        return it->second.get();
    auto face = std::make_unique<SizedFace>();
    if (FT_New_Face(Library(), file.path.c_str(), file.index, &face->face) != 0)
        face->face = nullptr;
    if (face->face && !SizeFace(face->face, r.emPixels, r.angle)) {
        FT_Done_Face(face->face);
        face->face = nullptr;
    }
    SizedFace* opened = face->face ? face.get() : nullptr;
    r.linked.emplace(file, std::move(face));
    return opened;
}

// The glyph for `c` from the first linked face that has it, asking fontconfig
// for one when the faces linked for its block so far all lack it.
GlyphSource LinkedGlyph(Realization& r, char32_t c) {
    const LinkKey block{r.file, r.weight, r.italic, c >> 8}, character{r.file, r.weight, r.italic, c};
    auto& faces = LinkedFaces()[block];
    for (const FaceFile& file : faces)
        if (SizedFace* face = OpenLinkedFace(r, file))
            if (FT_UInt index = FT_Get_Char_Index(face->face, c))
                return {face, index};
    if (UnlinkedChars().count(character))
        return {};
    std::optional<FaceFile> file = MatchLinkedFace(r, c);
    if (file && *file != r.file && std::find(faces.begin(), faces.end(), *file) == faces.end()) {
        faces.push_back(*file);
        if (SizedFace* face = OpenLinkedFace(r, *file))
            if (FT_UInt index = FT_Get_Char_Index(face->face, c))
                return {face, index};
    }
    UnlinkedChars().insert(character);
    return {};
}

// Where the glyph for `c` comes from: the realisation's own face when it has
// it, else a linked face; a character no face has shows the own face's
// missing-glyph box. Called with FontLock held.
GlyphSource SourceOf(Realization& r, char32_t c) {
    if (FT_UInt index = FT_Get_Char_Index(r.primary.face, c))
        return {&r.primary, index};
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return {&r.primary, 0}; // control characters link nowhere
    auto known = r.linkedChars.find(c);
    if (known != r.linkedChars.end())
        return known->second;
    GlyphSource source = LinkedGlyph(r, c);
    if (!source.face)
        source = {&r.primary, 0};
    return r.linkedChars[c] = source;
}

// Characters as their glyphs come, one after another. Called with FontLock held.
void PlaceSimply(Realization& r, const std::vector<char32_t>& cps, const std::vector<ULONG>& unitOf,
                 std::size_t start, std::size_t end, std::vector<PlacedGlyph>& out) {
    for (std::size_t i = start; i < end; ++i) {
        GlyphSource source = SourceOf(r, cps[i]);
        const Glyph* g = LoadGlyph(*source.face, source.index);
        out.push_back({source.face, source.index, g->advance, {}, g->width * 64, unitOf[i], 1});
    }
}

// The shaper of a face, made upright: it measures unturned advances.
hb_font_t* ShaperOf(SizedFace& f) {
    if (!f.shaper) {
        f.shaper = hb_ft_font_create(f.face, nullptr);
        // Hinted as the glyphs drawn are, so whole-pixel advances match them.
        hb_ft_font_set_load_flags(f.shaper, FT_LOAD_TARGET_MONO);
    }
    return f.shaper;
}

// A run of one face and one level shaped into glyphs in visual order: joined
// letters, ligatures, marks placed on their bases, mirrored brackets in
// right-to-left runs. Called with FontLock held.
void PlaceShaped(Realization& r, SizedFace& face, const std::vector<char32_t>& cps,
                 const std::vector<ULONG>& unitOf, std::size_t start, std::size_t end, bool rightToLeft,
                 std::vector<PlacedGlyph>& out) {
    if (r.angle != 0)
        TurnFace(face.face, 0);
    hb_font_t* shaper = ShaperOf(face);
    hb_buffer_t* buf = hb_buffer_create();
    // The whole line goes in, so letters join across the run's ends as they should.
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(cps.data()), static_cast<int>(cps.size()),
                        static_cast<unsigned>(start), static_cast<int>(end - start));
    hb_buffer_set_direction(buf, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(shaper, buf, nullptr, 0);
    if (r.angle != 0)
        TurnFace(face.face, r.angle);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    std::set<std::size_t> clusters;
    for (unsigned i = 0; i < n; ++i)
        clusters.insert(info[i].cluster);
    std::set<std::size_t> placed;
    const double c = std::cos(r.angle), sn = std::sin(r.angle);
    // Along the baseline and up from it, to device space (y down).
    auto turn = [&](double u, double v) {
        return FT_Vector{static_cast<FT_Pos>(std::lround(u * c - v * sn)),
                         static_cast<FT_Pos>(std::lround(-u * sn - v * c))};
    };
    for (unsigned i = 0; i < n; ++i) {
        const std::size_t cluster = info[i].cluster;
        auto next = clusters.upper_bound(cluster);
        const std::size_t clusterEnd = next == clusters.end() ? end : *next;
        const bool first = placed.insert(cluster).second;
        PlacedGlyph g{&face,
                      info[i].codepoint,
                      turn(pos[i].x_advance, pos[i].y_advance),
                      turn(pos[i].x_offset, pos[i].y_offset),
                      pos[i].x_advance,
                      unitOf[cluster],
                      first ? unitOf[clusterEnd] - unitOf[cluster] : 0};
        LoadGlyph(face, g.index);
        out.push_back(g);
    }
    hb_buffer_destroy(buf);
}

// A line of text laid out in visual order. Text that needs neither shaping
// nor reordering keeps each character's own glyph and advance; other text
// is split into runs by embedding level and face, shaped where the script
// or direction asks for it, and the runs are put in visual order. Called with
// FontLock held.
std::vector<PlacedGlyph> LayOutLine(Realization& r, const WCHAR* text, ULONG count, bool rightToLeft) {
    std::vector<char32_t> cps;
    std::vector<ULONG> unitOf; // first UTF-16 unit of each character, and the end
    for (ULONG i = 0; i < count; ++i) {
        unitOf.push_back(i);
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        cps.push_back(c);
    }
    unitOf.push_back(count);
    std::vector<PlacedGlyph> out;
    if (!NeedsComplexLayout(cps, rightToLeft)) {
        PlaceSimply(r, cps, unitOf, 0, cps.size(), out);
        return out;
    }
    std::vector<std::uint8_t> levels = BidiLevels(cps, rightToLeft);
    struct Span {
        std::size_t start, end;
        SizedFace* face;
        bool shaped;
    };
    std::vector<Span> spans;
    std::vector<std::uint8_t> spanLevels;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        SizedFace* face = SourceOf(r, cps[i]).face;
        bool shaped = (levels[i] & 1) || NeedsShaping(cps[i]);
        if (spans.empty() || spanLevels.back() != levels[i] || spans.back().face != face ||
            spans.back().shaped != shaped) {
            spans.push_back({i, i + 1, face, shaped});
            spanLevels.push_back(levels[i]);
        } else {
            spans.back().end = i + 1;
        }
    }
    for (std::size_t k : VisualOrder(spanLevels)) {
        const Span& s = spans[k];
        if (s.shaped)
            PlaceShaped(r, *s.face, cps, unitOf, s.start, s.end, spanLevels[k] & 1, out);
        else
            PlaceSimply(r, cps, unitOf, s.start, s.end, out);
    }
    return out;
}

// Lines kept per realisation and direction before the oldest are dropped.
constexpr std::size_t kKeptLayouts = 512;

// LayOutLine, kept: a line's layout depends on nothing but the realisation
// (whose faces and linked characters only ever grow) and the text. The
// result lives until the next call. Called with FontLock held.
const std::vector<PlacedGlyph>& LaidOutLine(Realization& r, const WCHAR* text, ULONG count,
                                            bool rightToLeft) {
    auto& kept = r.layouts[rightToLeft ? 1 : 0];
    std::u16string key = count ? std::u16string(text, count) : std::u16string();
    if (auto it = kept.find(key); it != kept.end())
        return it->second;
    if (kept.size() >= kKeptLayouts)
        kept.clear();
    auto laid = LayOutLine(r, text, count, rightToLeft);
    return kept.emplace(std::move(key), std::move(laid)).first->second;
}

} // namespace

FONTOBJ* CreateFontObj(const LOGFONTW& lf) {
    std::lock_guard fl(FontLock());
    FT_Library lib = Library();
    if (!lib)
        return nullptr;
    RealizationKey key = KeyOf(lf);
    auto& kept = KeptRealizations();
    auto hit = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == key; });
    std::shared_ptr<Realization> r;
    if (hit != kept.end()) {
        r = hit->second;
        kept.splice(kept.begin(), kept, hit);
    } else {
        r = Realize(lib, lf);
        if (!r)
            return nullptr;
        kept.emplace_front(key, r);
        if (kept.size() > kKeptRealizations)
            kept.pop_back();
    }
    auto font = std::make_unique<Font>();
    font->r = r;
    FONTOBJ& fo = font->fo;
    fo.flFontType = FO_TYPE_TRUETYPE;
    fo.cxMax = static_cast<ULONG>(r->metrics.maxCharWidth);
    fo.sizLogResPpi = {96, 96};
    fo.ulStyleSize = r->emPixels;
    std::lock_guard g(ObjectLock());
    static ULONG uniq = 1;
    fo.iUniq = uniq++;
    LiveFonts().insert(&fo);
    return &font.release()->fo;
}

void DeleteFontObj(FONTOBJ* pfo) {
    {
        std::lock_guard g(ObjectLock());
        if (!pfo || !LiveFonts().erase(pfo))
            return;
    }
    std::lock_guard fl(FontLock());
    delete reinterpret_cast<Font*>(pfo);
}

bool GetFontMetrics(FONTOBJ* pfo, FontMetrics& metrics) {
    Font* f = FindFont(pfo);
    if (!f)
        return false;
    metrics = f->metrics();
    return true;
}

std::u16string FontFamilyName(FONTOBJ* pfo) {
    Font* f = FindFont(pfo);
    return f ? f->r->family : u"";
}

bool TextExtent(FONTOBJ* pfo, const WCHAR* text, ULONG count, SIZE& extent) {
    Font* f = FindFont(pfo);
    if (!f || (!text && count))
        return false;
    std::lock_guard fl(FontLock());
    FT_Pos along = 0;
    for (const PlacedGlyph& g : LaidOutLine(*f->r, text, count, false))
        along += g.along;
    extent = {static_cast<LONG>(std::lround(along / 64.0)), f->metrics().height};
    return true;
}

STROBJ* CreateStrObj(FONTOBJ* pfo, const WCHAR* text, ULONG count, POINTL origin, const INT* dx,
                     bool rightToLeft) {
    Font* f = FindFont(pfo);
    if (!f || (!text && count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_unique<Str>();
    s->text.assign(text ? text : u"", count);
    double c = std::cos(f->r->angle), sn = std::sin(f->r->angle);
    {
        std::lock_guard fl(FontLock());
        // Pen position in 26.6 device units.
        double penX = origin.x * 64.0, penY = origin.y * 64.0;
        for (const PlacedGlyph& placed : LaidOutLine(*f->r, s->text.data(), count, rightToLeft)) {
            if (!placed.glyph)
                placed.glyph = LoadGlyph(*placed.face, placed.index);
            const Glyph* g = placed.glyph;
            GLYPHPOS gp{};
            gp.hg = placed.index;
            gp.pgdf = const_cast<GLYPHDEF*>(&g->def);
            gp.ptl = {static_cast<LONG>(std::lround((penX + placed.offset.x) / 64.0)),
                      static_cast<LONG>(std::lround((penY + placed.offset.y) / 64.0))};
            s->pos.push_back(gp);
            if (dx) {
                // A cluster steps by the advances given for all its units.
                LONG step = 0;
                for (ULONG u = placed.firstUnit; u < placed.firstUnit + placed.units && u < count; ++u)
                    step += dx[u];
                penX += step * c * 64.0;
                penY -= step * sn * 64.0;
            } else {
                penX += placed.advance.x;
                penY += placed.advance.y;
            }
        }
        // Background: the text cell from the first origin to the last pen position.
        double len = std::hypot(penX / 64.0 - origin.x, penY / 64.0 - origin.y);
        const FontMetrics& m = f->metrics();
        double cx[4] = {0, len, len, 0},
               cy[4] = {-double(m.ascent), -double(m.ascent), double(m.descent), double(m.descent)};
        double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
        for (int i = 0; i < 4; ++i) {
            double x = origin.x + cx[i] * c + cy[i] * sn, y = origin.y - cx[i] * sn + cy[i] * c;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        auto L = [](double v) { return static_cast<LONG>(std::clamp(std::round(v), -1e9, 1e9)); };
        s->so.rclBkGround = {L(minX), L(minY), L(maxX), L(maxY)};
    }
    STROBJ& so = s->so;
    so.cGlyphs = static_cast<ULONG>(s->pos.size());
    so.flAccel = (f->r->angle == 0 ? SO_HORIZONTAL : 0) | (dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT);
    so.pgp = s->pos.empty() ? nullptr : s->pos.data();
    so.pwszOrg = s->text.data();
    std::lock_guard g(ObjectLock());
    LiveStrs().insert(&so);
    return &s.release()->so;
}

void DeleteStrObj(STROBJ* pstro) {
    {
        std::lock_guard g(ObjectLock());
        if (!pstro || !LiveStrs().erase(pstro))
            return;
    }
    delete reinterpret_cast<Str*>(pstro);
}

std::vector<std::u16string> InstalledFontFamilies() {
    std::lock_guard fl(FontLock());
    Library();
    std::vector<std::u16string> out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetCreate();
    FcObjectSetAdd(os, FC_FAMILY);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            std::u16string name = FamilyOf(set->fonts[i]);
            if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(name);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::sort(out.begin(), out.end());
    return out;
}

std::u16string ResolveFontFamily(const std::u16string& faceName) {
    if (faceName.empty())
        return u"";
    for (const auto& fam : InstalledFontFamilies())
        if (EqualsNoCase(fam, faceName))
            return fam;
    std::lock_guard fl(FontLock());
    Library();
    FcPattern* pat = FcPatternCreate();
    std::string family = ToUtf8(faceName);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    std::u16string result;
    if (match) {
        // An alias counts only when the configuration binds the matched family
        // to this name (metric aliases); weak default fall-backs do not.
        std::u16string matched = FamilyOf(match);
        FcValue v;
        FcValueBinding binding;
        for (int i = 1; FcPatternGetWithBinding(pat, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
            if (binding == FcValueBindingWeak)
                break;
            if (v.type == FcTypeString && ToUtf16(reinterpret_cast<const char*>(v.u.s)) == matched) {
                result = matched;
                break;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return result;
}

} // namespace platform::engine

using namespace platform::engine;

void STROBJ_vEnumStart(STROBJ* pstro) {
    if (Str* s = FindStr(pstro))
        s->enumerated = false;
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
    Str* s = FindStr(pstro);
    if (!s || !pc || !ppgpos)
        return FALSE;
    // Every glyph comes in one batch, so there is never more to fetch.
    *pc = s->enumerated ? 0 : s->so.cGlyphs;
    *ppgpos = s->enumerated ? nullptr : s->so.pgp;
    s->enumerated = true;
    return FALSE;
}
