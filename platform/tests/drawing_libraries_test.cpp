// The drawing libraries the platform loads on first use: every call it makes
// through them must be found where the lists say, or drawing would end the
// process at its first use of that call.
#include <gtest/gtest.h>

#include <string>

#include "libraries/drawing_libraries.h"

namespace {

struct Listed {
    platform::late::Library library;
    const char* name;
};

#define PLATFORM_TEST_LISTED(call) Listed{platform::call.library(), platform::call.name()},
const Listed kListed[] = {
    PLATFORM_CAIRO_CALLS(PLATFORM_TEST_LISTED) PLATFORM_FREETYPE_CALLS(PLATFORM_TEST_LISTED)
        PLATFORM_FONTCONFIG_CALLS(PLATFORM_TEST_LISTED) PLATFORM_HARFBUZZ_CALLS(PLATFORM_TEST_LISTED)
            PLATFORM_FRIBIDI_CALLS(PLATFORM_TEST_LISTED) PLATFORM_ICU_CALLS(PLATFORM_TEST_LISTED)};
#undef PLATFORM_TEST_LISTED

TEST(DrawingLibrariesTest, EveryListedCallIsFoundInItsLibraryUnderItsOwnName) {
    for (const Listed& call : kListed)
        EXPECT_NE(platform::late::Find(call.library, call.name), nullptr) << call.name;
    // The objects stand for the very calls they name.
    EXPECT_STREQ(platform::cairo_create.name(), "cairo_create");
    EXPECT_EQ(platform::FcInit.library(), platform::late::Library::Fontconfig);
}

TEST(DrawingLibrariesTest, ACallReachesTheLibraryAndAnUnknownNameIsNotFound) {
    EXPECT_EQ(platform::late::Find(platform::late::Library::Cairo, "cairo_no_such_call"), nullptr);
    cairo_surface_t* surface = platform::cairo_image_surface_create(CAIRO_FORMAT_A8, 3, 2);
    ASSERT_EQ(platform::cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(platform::cairo_image_surface_get_width(surface), 3);
    EXPECT_EQ(platform::cairo_image_surface_get_height(surface), 2);
    platform::cairo_surface_destroy(surface);
    EXPECT_EQ(platform::fribidi_get_bidi_type(U'\u05d0'), FRIBIDI_TYPE_RTL);
}

TEST(DrawingLibrariesDeathTest, AMissingCallEndsTheProcessNamingIt) {
    EXPECT_DEATH(platform::late::Resolve(platform::late::Library::FriBidi, "fribidi_no_such_call"),
                 "fribidi_no_such_call in libfribidi.so.0");
}

} // namespace
