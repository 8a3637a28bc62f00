// Paper lengths: kept as pixels at 600 dpi, shown and taken in millimetres
// or inches. Every conversion cuts its result to the measurement's precision.
#pragma once

#include <string>

#include "model/paper_precision.h"

enum class PaperUnit : int { Pixels = 0, Millimetres = 1, Inches = 2 };

struct Measurement {
    int dpi = 600;
    PaperUnit unit = PaperUnit::Pixels;
    double value = 0;
    int precision = 2; // decimals that matter
};


double ToMillimetres(const Measurement& m);
double ToPixels(const Measurement& m);
double ToInches(const Measurement& m);

// The length in millimetres or inches with `precision` decimals (at most 63 characters).
std::u16string MillimetreText(const Measurement& m);
std::u16string InchText(const Measurement& m);

// Whether `shown` (millimetres or inches) and `stored` (pixels) are the same
// size to within half a unit of the decimal after the shown precision.
bool IsSameSize(const Measurement& shown, const Measurement& stored);

// A whole number of the unit, rounded half up and truncated toward zero.
int WholeUnits(double value);
