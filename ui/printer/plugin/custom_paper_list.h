// The custom papers of the user's custom paper store, in store order, as the
// paper lists of the capabilities report them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "devmode/devmode_layout.h"
#include "platform/win_types.h"

using CustomPaperRecord = std::array<BYTE, devmode::kCustomPaperSize>;

// At most this many custom papers follow the built-in ones in a paper list.
inline constexpr std::size_t kListedCustomPapers = 20;

// The first `max` records that load from the store. With `prepare` the
// settings file is first given its whole tree (PrepareSettingsFile).
//
// Applications ask for the paper lists dozens of times while a print dialog
// opens, and each store operation reads the whole file (a prepare also
// rewrites it). So the answer is kept with the identity of the file it came
// from (inode, size, modification time: every save renames a new file into
// place) and reused while the file is unchanged; a prepare is skipped when
// the file is still the one the last prepare left, which it would not change.
std::vector<CustomPaperRecord> ReadCustomPapers(std::size_t max, bool prepare);

// Forgets what is kept (tests).
void ForgetCustomPapers();
