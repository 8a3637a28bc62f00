// The precision rule every paper size conversion cuts its result with: sizes
// are kept as single-precision pixels at 600 dpi, and what is shown or
// written from them keeps a fixed number of decimals.
#pragma once

// 0.1 raised to `times`, multiplied out in single precision as the stored
// sizes were.
float TenthPower(int times);

// Precision 1 leaves the value as it is; otherwise it keeps precision + 1
// decimals, in single-precision arithmetic.
double TruncateToPrecision(double value, int precision);
