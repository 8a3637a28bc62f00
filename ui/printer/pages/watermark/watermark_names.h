// The rules of the watermark dialogs' names and angle field, apart from any
// window: how a text watermark's name follows its text, which names a
// watermark may take and what typing in the angle field does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/watermark_defaults.h"

// The name a text watermark with `text` gets among the stored records. In
// edit mode `ownId` is the dialog's record, which keeps its stored name while
// its text is unchanged and may share a "~n" suffix with itself.
std::u16string MakeWatermarkName(const std::vector<WatermarkRecord>& stored, bool editMode, int ownId,
                                 std::u16string_view text);

// The OK check of a name (already trimmed): 1; -2 empty; -1 the localised
// "<New>" `newName`; -3 used by another stored record (in edit mode a record
// with another id).
int CheckWatermarkName(const std::vector<WatermarkRecord>& stored, bool editMode, int ownId,
                       std::u16string_view name, std::u16string_view newName);

// What a change of the angle field's text does.
struct AngleTyping {
    bool setsAngle = false; // the angle takes `angle`
    int angle = 0;
    bool replacesText = false; // the field shows `text` instead
    std::u16string text;
};
AngleTyping CheckAngleTyping(std::u16string_view text);
// The angle when the field loses the focus: empty counts as -90, text that is
// no number as 0, and the result lies in -90..90.
int AngleOnLeave(std::u16string_view text);
// The integer at the start of the text (an optional sign and digits), 0 when
// there is none, clamped to the int range.
int LeadingInt(std::u16string_view text);
