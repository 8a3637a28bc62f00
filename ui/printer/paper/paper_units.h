// Paper sizes are kept as pixels at 600 dpi and shown and typed in
// millimetres or inches. Every conversion goes through a Measurement and is
// cut by its precision, so the pages and the custom paper dialog agree to the
// last digit on what a stored size reads as.
#pragma once

#include <string>

enum PaperUnit : int {
    kUnitPixels = 0,
    kUnitMillimetres = 1,
    kUnitInches = 2,
};

inline constexpr int kPaperDpi = 600;

struct Measurement {
    int dpi = kPaperDpi;
    int unit = kUnitPixels;
    double value = 0;
    int precision = 1; // decimals that matter
};

// Precision 1 leaves the value alone; precision p keeps p + 1 decimals,
// computed in single precision as the stored sizes are.
double TruncateToPrecision(double value, int precision);

double ToMillimetres(const Measurement& m);
double ToPixels(const Measurement& m);
double ToInches(const Measurement& m);

// The value in millimetres or inches printed with `precision` decimals.
std::u16string MillimetreText(const Measurement& m);
std::u16string InchText(const Measurement& m);

// Whether `shown` (millimetres or inches) and `stored` (pixels) are one size
// to within half a unit of the decimal after shown's precision.
bool IsSameSize(const Measurement& shown, const Measurement& stored);

// int(x + 0.5), truncated toward zero.
int RoundHalfUp(double value);
