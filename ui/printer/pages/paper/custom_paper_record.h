// A custom paper as the custom paper store keeps it: the 72-byte record,
// read and written field by field, and the sizes the dialog allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devmode/devmode_layout.h"
#include "pages/framework/control_wrappers.h"
#include "pages/paper/paper_units.h"

using CustomPaperRecord = std::array<std::uint8_t, devmode::kCustomPaperSize>;

struct CustomPaper {
    std::int16_t width = 0;  // whole pixels at 600 dpi
    std::int16_t length = 0; // whole pixels at 600 dpi
    std::u16string name;     // at most 24 characters
    std::int32_t id = 0;     // 288 to 351
    std::int32_t unit = 1;   // the unit the size was entered in: 1 millimetres, 2 inches
    float widthF = 0;        // pixels at 600 dpi
    float lengthF = 0;       // pixels at 600 dpi
};

// The unit of a record's unit code: 1 is millimetres, anything else inches.
PaperUnit UnitOfCode(std::int32_t code);

// Names longer than 24 characters are cut.
CustomPaperRecord EncodeCustomPaper(const CustomPaper& paper);
// A stored single-precision size that is no number or past any 16-bit size
// (a damaged file) gives way to the record's whole-pixel size.
CustomPaper DecodeCustomPaper(devmode::ConstBytes record);

// A paper of the given size in pixels; the whole-pixel sizes are the
// single-precision sizes rounded half up.
CustomPaper MakeCustomPaper(double widthPixels, double lengthPixels, std::u16string name, int id, PaperUnit unit);

// The size a new paper starts with: 210 x 297 mm.
CustomPaper DefaultCustomPaper(std::u16string name, int id, PaperUnit unit);
// The largest paper of a unit: 216 x 356 mm, or 8.5 x 14 inches.
CustomPaper LargestCustomPaper(std::u16string name, int id, PaperUnit unit);

// The limits of the size fields (inches for any unit but millimetres): the
// bounds sit a hair outside the printed limits so that 216.0 and 75.0 pass.
NumberRange WidthRange(PaperUnit unit);
NumberRange LengthRange(PaperUnit unit);
// Decimals of the size fields: 1 in millimetres, 2 in inches.
int FieldDecimals(PaperUnit unit);

// The width or length of a paper as its size field shows it in `unit`:
// millimetres with one decimal or inches with two, an inch length past 14
// shown as 14.00, with a comma for the decimal point when asked.
std::u16string WidthFieldText(const CustomPaper& paper, PaperUnit unit, bool decimalComma);
std::u16string LengthFieldText(const CustomPaper& paper, PaperUnit unit, bool decimalComma);

// Pixels at 600 dpi of a value typed in `unit` (precision 1: not cut).
double FieldValueToPixels(double value, PaperUnit unit);

// dmPaperWidth and dmPaperLength of a paper, tenths of a millimetre, rounded
// into the sizes a device mode may carry.
short PaperWidthTenths(const CustomPaper& paper);
short PaperLengthTenths(const CustomPaper& paper);
