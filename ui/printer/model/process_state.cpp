/*
 * Keeps the process-wide driver name and language flags in one object, created on first use, whose
 * mutex guards every read and write.
 */
#include "model/process_state.h"

#include <mutex>

#include "model/watermark_defaults.h"

namespace {

struct ProcessState {
    std::mutex lock;
    std::u16string driverName;
    bool rightToLeft = false;
    bool decimalComma = false;
};

ProcessState& State() {
    // A function-local static is initialised once, even with several threads calling at the same
    // moment.
    static ProcessState state;
    return state;
}

} // namespace

void SetDriverName(std::u16string_view name) {
    ProcessState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // A longer name is cut to its first kMaxDriverNameChars code units.
    s.driverName.assign(name.substr(0, kMaxDriverNameChars));
}

std::u16string DriverName() {
    ProcessState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Returns a copy made under the lock, so the caller never holds a reference into the shared
    // string.
    return s.driverName;
}

void SetRightToLeft() {
    ProcessState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.rightToLeft = true;
}

bool IsRightToLeft() {
    ProcessState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.rightToLeft;
}

void SetDecimalComma() {
    ProcessState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.decimalComma = true;
}

bool IsDecimalComma() {
    ProcessState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.decimalComma;
}

void ResetProcessStateForTests() {
    {
        ProcessState& s = State();
        std::lock_guard<std::mutex> hold(s.lock);
        s.driverName.clear();
        s.rightToLeft = false;
        s.decimalComma = false;
    }
    ResetWatermarkDefaults();
}
