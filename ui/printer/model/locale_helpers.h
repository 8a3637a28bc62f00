// The user's locale as the settings model sees it.
#pragma once

#include "platform/win_types.h"

// Countries that use Letter paper and inches: the United States and Canada
// (1, 2) and the Latin American codes 50..59 and 500..599.
BOOL IsMetricCountry(DWORD country);
// IsMetricCountry for the user's locale.
BOOL IsMetricLocale();
