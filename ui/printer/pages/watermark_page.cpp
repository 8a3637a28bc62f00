#include "pages/watermark_page.h"
