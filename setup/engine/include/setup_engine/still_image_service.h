// The still-image service ("stisvc") around the scanner parts of a
// multifunction product. Every wait is bounded: a service that does not
// stop or start in time is left as it is.
#pragma once

#include "platform/win_types.h"

// How long a stop or start waits for the service at most, in milliseconds.
constexpr ULONGLONG kServiceWaitLimitMs = 3000;

// Stops the service's active dependants and then the service.
void StopStillImageService();
// Starts the service and waits while it reports progress.
void StartStillImageService();
// Starts a stopped service. 0 when the service does not exist or is
// disabled, 1 otherwise.
int EnsureStillImageService();
