#include "pages/paper_page.h"
