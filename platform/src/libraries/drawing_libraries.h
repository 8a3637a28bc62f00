// The drawing libraries (Cairo, FreeType, fontconfig, HarfBuzz, FriBidi)
// and ICU's line breaking, loaded on their first call rather than with the platform. Every library
// the platform links is also walked and searched by each later load of a
// driver or plug-in library, and most processes never draw: these and what
// they bring along (X, pixman, glib...) stay out of that until used.
//
// Each call the platform makes is an object in namespace platform bearing
// the call's name and type, so code there calls it as before; a use missing
// from the lists below fails to link (the platform links no drawing library).
#pragma once

#include <atomic>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubrk.h>

namespace platform::late {

enum class Library { Cairo, FreeType, Fontconfig, HarfBuzz, FriBidi, Icu };

// The address of `name` in `library`, loading the library first; null when
// either is missing.
void* Find(Library library, const char* name);
// As Find, but a missing library or call ends the process with a message
// naming it: drawing cannot go on without it.
void* Resolve(Library library, const char* name);

template <class F> class Call;
template <class R, class... A> class Call<R (*)(A...)> {
  public:
    constexpr Call(Library library, const char* name) : library_(library), name_(name) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    R operator()(A... args) const {
        void* address = address_.load(std::memory_order_acquire);
        if (!address) {
            address = Resolve(library_, name_);
            address_.store(address, std::memory_order_release);
        }
        return reinterpret_cast<R (*)(A...)>(address)(args...);
    }
    Library library() const { return library_; }
    const char* name() const { return name_; }

  private:
    Library library_;
    const char* name_;
    mutable std::atomic<void*> address_{nullptr};
};

} // namespace platform::late

// The calls the platform makes, one list per library.
// clang-format off
#define PLATFORM_CAIRO_CALLS(X)                \
    X(cairo_close_path)                        \
    X(cairo_create)                            \
    X(cairo_curve_to)                          \
    X(cairo_destroy)                           \
    X(cairo_fill)                              \
    X(cairo_image_surface_create)              \
    X(cairo_image_surface_create_from_png)     \
    X(cairo_image_surface_get_data)            \
    X(cairo_image_surface_get_height)          \
    X(cairo_image_surface_get_stride)          \
    X(cairo_image_surface_get_width)           \
    X(cairo_line_to)                           \
    X(cairo_mesh_pattern_begin_patch)          \
    X(cairo_mesh_pattern_end_patch)            \
    X(cairo_mesh_pattern_line_to)              \
    X(cairo_mesh_pattern_move_to)              \
    X(cairo_mesh_pattern_set_corner_color_rgb) \
    X(cairo_move_to)                           \
    X(cairo_pattern_create_mesh)               \
    X(cairo_pattern_destroy)                   \
    X(cairo_set_antialias)                     \
    X(cairo_set_dash)                          \
    X(cairo_set_fill_rule)                     \
    X(cairo_set_line_cap)                      \
    X(cairo_set_line_join)                     \
    X(cairo_set_line_width)                    \
    X(cairo_set_miter_limit)                   \
    X(cairo_set_source)                        \
    X(cairo_stroke)                            \
    X(cairo_surface_destroy)                   \
    X(cairo_surface_flush)                     \
    X(cairo_surface_mark_dirty)                \
    X(cairo_surface_status)                    \
    X(cairo_surface_write_to_png)              \
    X(cairo_translate)

#define PLATFORM_FREETYPE_CALLS(X) \
    X(FT_Done_Face)                \
    X(FT_Get_Char_Index)           \
    X(FT_Get_Sfnt_Table)           \
    X(FT_Init_FreeType)            \
    X(FT_Load_Glyph)               \
    X(FT_New_Face)                 \
    X(FT_Render_Glyph)             \
    X(FT_Set_Pixel_Sizes)          \
    X(FT_Set_Transform)

#define PLATFORM_FONTCONFIG_CALLS(X) \
    X(FcCharSetAddChar)              \
    X(FcCharSetCreate)               \
    X(FcCharSetDestroy)              \
    X(FcCharSetHasChar)              \
    X(FcConfigSubstitute)            \
    X(FcDefaultSubstitute)           \
    X(FcFontList)                    \
    X(FcFontMatch)                   \
    X(FcFontSetDestroy)              \
    X(FcInit)                        \
    X(FcObjectSetAdd)                \
    X(FcObjectSetCreate)             \
    X(FcObjectSetDestroy)            \
    X(FcPatternAddBool)              \
    X(FcPatternAddCharSet)           \
    X(FcPatternAddInteger)           \
    X(FcPatternAddString)            \
    X(FcPatternCreate)               \
    X(FcPatternDestroy)              \
    X(FcPatternGetCharSet)           \
    X(FcPatternGetInteger)           \
    X(FcPatternGetString)            \
    X(FcPatternGetWithBinding)       \
    X(FcWeightFromOpenType)

#define PLATFORM_HARFBUZZ_CALLS(X)        \
    X(hb_buffer_add_utf32)                \
    X(hb_buffer_create)                   \
    X(hb_buffer_destroy)                  \
    X(hb_buffer_get_glyph_infos)          \
    X(hb_buffer_get_glyph_positions)      \
    X(hb_buffer_guess_segment_properties) \
    X(hb_buffer_set_direction)            \
    X(hb_font_destroy)                    \
    X(hb_ft_font_create)                  \
    X(hb_ft_font_set_load_flags)          \
    X(hb_shape)

#define PLATFORM_FRIBIDI_CALLS(X)          \
    X(fribidi_get_bidi_type)               \
    X(fribidi_get_bidi_types)              \
    X(fribidi_get_bracket_types)           \
    X(fribidi_get_par_embedding_levels_ex)

// ICU names its calls with its version ("ubrk_open_72"): the list's names
// are its macros, which give those.
#define PLATFORM_ICU_CALLS(X) \
    X(ubrk_close)              \
    X(ubrk_first)              \
    X(ubrk_next)               \
    X(ubrk_open)               \
    X(ubrk_setText)
// clang-format on

namespace platform {

// Found before the library's own declarations by any code in namespace
// platform; being objects, they also keep argument-dependent look-up from
// reaching those.
// Attributes such as warn_unused_result do not carry into a template
// argument; the call's type is all that matters here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define PLATFORM_LATE_CALL(library, name)                                                                    \
    inline constinit late::Call<decltype(&::name)> name{late::Library::library, #name};
#define PLATFORM_LATE_CAIRO(name) PLATFORM_LATE_CALL(Cairo, name)
#define PLATFORM_LATE_FREETYPE(name) PLATFORM_LATE_CALL(FreeType, name)
#define PLATFORM_LATE_FONTCONFIG(name) PLATFORM_LATE_CALL(Fontconfig, name)
#define PLATFORM_LATE_HARFBUZZ(name) PLATFORM_LATE_CALL(HarfBuzz, name)
#define PLATFORM_LATE_FRIBIDI(name) PLATFORM_LATE_CALL(FriBidi, name)
#define PLATFORM_LATE_ICU(name) PLATFORM_LATE_CALL(Icu, name)
PLATFORM_CAIRO_CALLS(PLATFORM_LATE_CAIRO)
PLATFORM_FREETYPE_CALLS(PLATFORM_LATE_FREETYPE)
PLATFORM_FONTCONFIG_CALLS(PLATFORM_LATE_FONTCONFIG)
PLATFORM_HARFBUZZ_CALLS(PLATFORM_LATE_HARFBUZZ)
PLATFORM_FRIBIDI_CALLS(PLATFORM_LATE_FRIBIDI)
PLATFORM_ICU_CALLS(PLATFORM_LATE_ICU)
#undef PLATFORM_LATE_CAIRO
#undef PLATFORM_LATE_FREETYPE
#undef PLATFORM_LATE_FONTCONFIG
#undef PLATFORM_LATE_HARFBUZZ
#undef PLATFORM_LATE_FRIBIDI
#undef PLATFORM_LATE_ICU
#undef PLATFORM_LATE_CALL
#pragma GCC diagnostic pop

} // namespace platform
