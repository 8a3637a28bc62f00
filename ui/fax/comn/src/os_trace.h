// Trace lines of the operating-system layer, naming its unit as it always has.
#pragma once

#include "faxcomn/fax_log.h"

inline constexpr char kOsInterfaceSource[] = "..\\..\\comn\\OSInterface";

#define OS_LOG_INFO(...) FaxLogInfo(GetFaxLog(), __VA_ARGS__)
#define OS_LOG_WARNING(...) FaxLogWarning(GetFaxLog(), kOsInterfaceSource, __LINE__, __VA_ARGS__)
