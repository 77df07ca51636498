#pragma once
// Activation contexts: a module's side-by-side manifest, made current for the code that runs
// while it is active.
//
// A context is made from the RT_MANIFEST resource of a module (by its file, or its handle with
// ACTCTX_FLAG_HMODULE_VALID), resource 1 unless ACTCTX_FLAG_RESOURCE_NAME_VALID names another; a
// module without that resource fails. The manifest's text is kept with the context. Nothing on
// this machine depends on the context that is active (the common controls are always those of
// version 6); contexts are kept so that callers that activate and deactivate them pair their
// calls correctly: each thread has its own stack of activations, each identified by a cookie.
//
// Handles are counted: ReleaseActCtx drops one reference, and an active context holds one more
// until it is deactivated. Tests: PlvResetProcessState() forgets every context.

#include "platform/types.h"

#include <cstddef>
#include <string>

struct ACTCTXW
{
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    LANGID wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
};
static_assert(sizeof(ACTCTXW) == 56 && offsetof(ACTCTXW, lpSource) == 8 && offsetof(ACTCTXW, lpResourceName) == 32 &&
              offsetof(ACTCTXW, hModule) == 48);
using PACTCTXW = ACTCTXW*;
using PCACTCTXW = const ACTCTXW*;

inline constexpr DWORD ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID = 0x001;
inline constexpr DWORD ACTCTX_FLAG_LANGID_VALID = 0x002;
inline constexpr DWORD ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID = 0x004;
inline constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
inline constexpr DWORD ACTCTX_FLAG_SET_PROCESS_DEFAULT = 0x010;
inline constexpr DWORD ACTCTX_FLAG_APPLICATION_NAME_VALID = 0x020;
inline constexpr DWORD ACTCTX_FLAG_HMODULE_VALID = 0x080;
inline constexpr DWORD DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION = 0x1;

inline constexpr DWORD ERROR_SXS_CANT_GEN_ACTCTX = 14001;
inline constexpr DWORD ERROR_SXS_EARLY_DEACTIVATION = 14084;
inline constexpr DWORD ERROR_SXS_INVALID_DEACTIVATION = 14085;

// A context from a manifest resource; INVALID_HANDLE_VALUE on failure: ERROR_INVALID_PARAMETER
// for a record of the wrong size or without a source, the loader's and the resource lookup's
// errors (ERROR_MOD_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND ...),
// ERROR_SXS_CANT_GEN_ACTCTX for a resource that is no manifest (no "<assembly" element).
HANDLE CreateActCtxW(PCACTCTXW context);
void AddRefActCtx(HANDLE context);
void ReleaseActCtx(HANDLE context);
// Makes a context the calling thread's current one; *cookie identifies the activation.
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
// Ends the activation of `cookie`, which must be the thread's latest
// (ERROR_SXS_EARLY_DEACTIVATION otherwise, unless DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION
// ends the later ones with it); ERROR_SXS_INVALID_DEACTIVATION for a cookie of no activation of
// the thread.
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The calling thread's current context with a reference for the caller (null when none).
BOOL GetCurrentActCtx(HANDLE* context);

// The manifest text of a context (empty for a handle that is none).
std::string PlvActCtxManifest(HANDLE context);
