#include "model/locale_helpers.h"

#include "platform/machine_settings.h"

BOOL IsMetricCountry(DWORD country) {
    if (country == 1 || country == 2 || (country >= 50 && country <= 59) || (country >= 500 && country <= 599)) {
        return FALSE;
    }
    return TRUE;
}

BOOL IsMetricLocale() { return IsMetricCountry(platform::GetMachineSettings().country); }
