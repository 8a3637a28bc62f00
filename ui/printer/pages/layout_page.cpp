#include "pages/layout_page.h"
