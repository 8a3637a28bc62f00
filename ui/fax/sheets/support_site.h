// The maker's support web site that the About page and the logo open: a
// setting of the build (ZERUV_MAKER_WEB_SITE).
#pragma once

#ifndef ZERUV_MAKER_WEB_SITE
#error "the build sets ZERUV_MAKER_WEB_SITE"
#endif

inline constexpr char16_t kSupportWebSite[] = u"" ZERUV_MAKER_WEB_SITE;
