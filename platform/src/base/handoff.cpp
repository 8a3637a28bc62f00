#include "platform/handoff.h"

namespace platform {
namespace {

thread_local HandoffHook t_hook = nullptr;

} // namespace

HandoffHook SetThreadHandoffHook(HandoffHook hook) {
    HandoffHook previous = t_hook;
    t_hook = hook;
    return previous;
}

void BeforeHandoff() {
    if (HandoffHook hook = t_hook)
        hook();
}

} // namespace platform
