// The user's watermarks as the pages see them: records of the watermark store
// listed, numbered, added and updated. Every change is one load, change and
// save of the settings file, so a failure leaves the store as it was.
#pragma once

#include <cstddef>
#include <vector>

#include "model/watermark_defaults.h"
#include "platform/win_types.h"

namespace printprops {

// Highest id a record may carry; a device mode with a higher one is repaired to 0.
inline constexpr int kMaxWatermarkId = 32;
// Ids from here on are the user's own; 0 to 2 are the built-in records.
inline constexpr int kFirstUserWatermarkId = 3;

// All stored records in store order (entries that are not 816 bytes are
// skipped). An empty store is first seeded with built-in rows 0, 1 and 2.
std::vector<WatermarkRecord> LoadWatermarks();

// The id a new record gets: the largest id plus 1 while that stays at most
// 32, else the smallest id from 3 that no record uses; 1 when nothing is
// stored; -1 when every id up to 32 is taken.
int NextWatermarkId(const std::vector<WatermarkRecord>& records);
int NextWatermarkId();

// Saves the record under its own name; a stored record of that name is replaced.
BOOL AddWatermark(const WatermarkRecord& record);

// Replaces every stored record with the record's id by the record, under its
// own name, in one save. FALSE when no record had the id or the save failed
// (the store is then unchanged).
BOOL UpdateWatermark(const WatermarkRecord& record);

// Deletes the record of that name.
BOOL DeleteWatermark(const std::u16string& name);

// Positions of `records` ordered by id ascending; equal ids keep their order.
std::vector<std::size_t> WatermarkIdOrder(const std::vector<WatermarkRecord>& records);

// Rewrites the store in id order when it is not; entries of another size
// stay behind the records. TRUE when the store is (now) in id order.
BOOL SortWatermarkStore();

} // namespace printprops
