/*
 * Truncates a value to precision + 1 decimals. For example, 1.23456 at precision 2 becomes 1234
 * thousandths, and then about 1.234 in single precision.
 */
#include "model/paper_precision.h"

#include <cmath>

float TenthPower(int times) {
    float f = 1.0f;
    for (int i = 0; i < times; ++i) {
        f *= 0.1f;
    }
    return f;
}

double TruncateToPrecision(double value, int precision) {
    if (precision == 1) {
        return value;
    }
    const int kept = precision + 1;
    const auto whole = static_cast<long long>((value + 0.00001) * std::pow(10.0, kept));
    return static_cast<double>(static_cast<float>(whole) * TenthPower(kept));
}
