// Work a thread must finish before it waits or hands control to another
// process: what it holds back (the machine's batched writes) would otherwise
// keep others waiting on it while it waits on them.
#pragma once

namespace platform {

// This thread's hook, or null for none; returns the one it replaces.
using HandoffHook = void (*)();
HandoffHook SetThreadHandoffHook(HandoffHook hook);

// Runs this thread's hook, if any. Called before a blocking wait, a sleep on
// the real clock, starting a process and a message to another process.
void BeforeHandoff();

} // namespace platform
