// Nothing thrown inside the plug-in leaves an export: a failure becomes the
// export's failure value.
#pragma once

#include <exception>
#include <utility>

#include "platform/debug_log.h"

template <class R, class F> R GuardExport(R onFailure, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (const std::exception&) {
        OutputDebugStringA("PrintProps: an export failed unexpectedly\n");
    } catch (...) {
        OutputDebugStringA("PrintProps: an export failed unexpectedly\n");
    }
    return onFailure;
}
