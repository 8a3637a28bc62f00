// Strings of the language library the install wizard's frame shows.
#pragma once

#include "setup_ids.h"

#define IDS_SYSTEM_NOT_SUPPORTED 168
#define IDS_NEED_ADMIN 172
#define IDS_GUIDE_MISSING 174
#define IDS_GUIDE_NOT_OPENED 175
#define IDS_NO_DISK_SPACE 181
#define IDS_FILE_MISSING 201
