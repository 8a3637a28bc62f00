// Activation contexts, made from a manifest resource of a module. Nothing
// here changes which libraries a program binds to: a context is a counted
// token, activated and deactivated on a per-thread stack, as programs and
// property pages use it.
#pragma once

#include "platform/resources.h"
#include "platform/win_types.h"

#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001
#define ACTCTX_FLAG_LANGID_VALID 0x00000002
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080

#define ERROR_SXS_EARLY_DEACTIVATION 14084L
#define ERROR_SXS_INVALID_DEACTIVATION 14085L

struct ACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource; // the module file, unless ACTCTX_FLAG_HMODULE_VALID
    USHORT wProcessorArchitecture;
    LANGID wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName; // default: resource 1
    LPCWSTR lpApplicationName;
    HMODULE hModule;
};
using PCACTCTXW = const ACTCTXW*;

// INVALID_HANDLE_VALUE with the last error set when the module or its
// manifest resource cannot be found. The new context has one reference.
HANDLE CreateActCtxW(PCACTCTXW context);
void AddRefActCtx(HANDLE context);
// The context goes with its last reference.
void ReleaseActCtx(HANDLE context);
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
// Only the most recent activation of the thread may go (else
// ERROR_SXS_EARLY_DEACTIVATION); an unknown cookie is ERROR_SXS_INVALID_DEACTIVATION.
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The thread's active context, with a reference the caller releases (null: none).
BOOL GetCurrentActCtx(HANDLE* context);

namespace platform {
// What tests look at: a context's references (0 once it is gone) and how
// deep the calling thread's activations are.
LONG ActivationContextReferences(HANDLE context);
int ActivationDepth();
} // namespace platform
