// Nothing thrown inside the plug-in leaves an export: a failure becomes the
// export's failure value and an error line of the trace log.
#pragma once

#include <exception>
#include <utility>

#include "fax_trace.h"

inline constexpr char kFaxPropsSource[] = ".\\FaxProps.cpp";

template <class R, class F> R GuardFaxExport(R onFailure, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        try {
            FAX_ERROR(kFaxPropsSource, u"an export failed unexpectedly");
        } catch (...) {
        }
    }
    return onFailure;
}
