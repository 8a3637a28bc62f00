// The spooler calls the fax back end makes on its job: cancelling and
// deleting it, and writing the fax job stream. The core wires them to
// SetJobW and its printer write; tests record them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/win_types.h"

inline constexpr DWORD kJobControlCancel = 3;  // JOB_CONTROL_CANCEL
inline constexpr DWORD kJobControlDelete = 5;  // JOB_CONTROL_DELETE

class FaxJobControl {
public:
    virtual ~FaxJobControl() = default;
    // SetJobW(printer, jobId, level 0, no data, command).
    virtual BOOL SetJob(DWORD jobId, DWORD command) = 0;
};

// Cancel, then delete.
void CancelAndDeleteFaxJob(FaxJobControl& control, DWORD jobId);

// Writes bytes to the spooler job; false when they were not all written.
using FaxByteSink = std::function<bool(std::span<const std::uint8_t>)>;
