// Shared by the clock's sources: time in FILETIME ticks (100 ns since 1601).
#pragma once

#include <cstdint>

#include "platform/records.h"

namespace platform {

constexpr std::int64_t kTicksPerMs = 10'000;

bool TicksFromSystemTime(const SYSTEMTIME& time, std::int64_t& ticks);
bool SystemTimeFromTicks(std::int64_t ticks, SYSTEMTIME& time);

} // namespace platform
