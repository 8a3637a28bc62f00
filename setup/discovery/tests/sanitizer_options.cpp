// A receive that ends after its caller returned writes into a frame that is
// gone; AddressSanitizer sees that only when it keeps returned frames apart.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
