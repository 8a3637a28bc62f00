// What must still happen when a process ends through ExitProcess. The
// process ends from whichever thread calls, while its other threads may
// still run, so ExitProcess runs no static destructors and no atexit
// handlers (they would tear down objects those threads use); it runs the
// work registered here, in reverse order of registration, flushes the
// standard streams and ends the process with its code.
#pragma once

#include <functional>

namespace platform {

// Work that must land before the process ends (committing pending writes,
// writing out a record of the end). It runs on the thread that called
// ExitProcess; it must not wait for other threads of the process.
void AddProcessExitWork(std::function<void()> work);

// Runs the registered work once and flushes the standard streams. A second
// thread that ends the process meanwhile waits here to be ended with the
// first; work that itself calls ExitProcess ends the process there.
void RunProcessExitWork();

} // namespace platform
