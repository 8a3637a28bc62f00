// The install page's progress bar: it creeps forward on a timer between the
// worker's reports and never moves back.
#pragma once

class InstallProgressBar {
public:
    // Timer 1: +3 below 20, +2 from 20 to 59, +1 from 60 to 94, then holds.
    void OnTimer();
    // A worker's report: taken only when it is ahead of the bar.
    void OnReport(int percent);
    int position() const { return position_; }

private:
    int position_ = 0;
};
