#include "core/pdev.h"
#include "nup/nup.h"

namespace {

// Two pages side by side or one above the other, whichever loses less; all
// in integer arithmetic.
double TwoUpScale(PDEV* pdev) {
    const LONG a = pdev->dd.PrintableSurfacePixel[0];
    const LONG b = pdev->dd.PrintableSurfacePixel[1];
    if (a <= 0 || b <= 0) {
        return 0;
    }
    LONG p;
    if (a < b) {
        p = a * a / b;
        if (b / 2 >= p) {
            pdev->twoUpLayout = 1;
        } else {
            p = b / 2;
            pdev->twoUpLayout = 2;
        }
    } else {
        p = b;
        const LONG q = b * b / a;
        if (a / 2 >= q) {
            pdev->twoUpLayout = 4;
        } else {
            p = a * a / (2 * b);
            pdev->twoUpLayout = 3;
        }
    }
    return static_cast<double>(p) / a * 100;
}

} // namespace

double Nup_GetScale(PDEV* pdev) {
    switch (pdev->dd.pagesPerSheet) {
    case 4: return 50;
    case 9: return 33.3333;
    case 2: return TwoUpScale(pdev);
    default: return 0;
    }
}
