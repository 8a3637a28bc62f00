#include "setup_engine/install_progress.h"

void InstallProgressBar::OnTimer() {
    if (position_ < 20)
        position_ += 3;
    else if (position_ < 60)
        position_ += 2;
    else if (position_ < 95)
        position_ += 1;
}

void InstallProgressBar::OnReport(int percent) {
    if (percent > position_)
        position_ = percent;
}
