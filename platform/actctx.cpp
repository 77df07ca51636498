/*
 * Builds activation contexts from module manifests and tracks which one each thread has active.
 * Creation copies the manifest text into a shared table keyed by a made-up handle, and the other
 * calls look handles up there under one lock. Activation adds a reference and pushes an entry with
 * a fresh cookie on the calling thread's own stack; deactivation finds the cookie, cuts the stack
 * there and drops the references. An entry leaves the table when its count reaches zero.
 */
#include "platform/actctx.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/reset.h"
#include "platform/resources.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct CContext
{
    std::string manifest;
    int references = 1;
};

// The lock covers the table and both counters. The activation stacks are thread-local and need no
// lock.
struct CContexts
{
    std::mutex lock;
    std::map<ULONG_PTR, CContext> live;
    // Handles are plain numbers, not pointers: the first is 0xAC7C0010, the next 0xAC7C0018.
    // Numbers are not reused after a release, so a stale handle is simply not found.
    ULONG_PTR nextHandle = 0xAC7C0010;
    ULONG_PTR nextCookie = 0x1000;
};

CContexts& Contexts()
{
    static CContexts* c = new CContexts;
    return *c;
}

struct CActivation
{
    ULONG_PTR context;
    ULONG_PTR cookie;
};

thread_local std::vector<CActivation> tActivations;

// The comma expression registers the hook during static initialization. The hook leaves both
// counters running, so handles from before a reset stay unknown, and it clears the stack of the
// thread that runs it.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CContexts& c = Contexts();
                                   std::lock_guard guard(c.lock);
                                   c.live.clear();
                                   tActivations.clear();
                               }),
                               true);

ULONG_PTR Key(HANDLE h)
{
    return reinterpret_cast<ULONG_PTR>(h);
}

// Takes the lock itself, and std::mutex is not recursive, so callers must not hold it. An unknown
// key is ignored.
void Release(ULONG_PTR key)
{
    CContexts& c = Contexts();
    std::lock_guard guard(c.lock);
    auto it = c.live.find(key);
    if (it != c.live.end() && --it->second.references <= 0) c.live.erase(it);
}

} // namespace

HANDLE CreateActCtxW(PCACTCTXW context)
{
    try {
        if (!context || context->cbSize != sizeof(ACTCTXW) ||
            (!context->lpSource && !(context->dwFlags & ACTCTX_FLAG_HMODULE_VALID))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        HMODULE module = nullptr;
        bool loaded = false;
        if (context->dwFlags & ACTCTX_FLAG_HMODULE_VALID) {
            module = context->hModule;
        } else {
            module = LoadLibraryExW(context->lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (!module) return INVALID_HANDLE_VALUE;
            loaded = true;
        }
        const LPCWSTR name =
            (context->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) ? context->lpResourceName : MAKEINTRESOURCEW(1);
        std::string manifest;
        // Kept in a local so that FreeLibrary below cannot disturb the code that is finally
        // reported.
        DWORD error = ERROR_SUCCESS;
        if (HRSRC res = FindResourceW(module, name, RT_MANIFEST)) {
            HGLOBAL data = LoadResource(module, res);
            const void* p = data ? LockResource(data) : nullptr;
            const DWORD size = SizeofResource(module, res);
            // The text must be copied before the module is freed, as p points into it. With a null
            // p the manifest stays empty and fails the next check.
            if (p) manifest.assign(static_cast<const char*>(p), size);
            if (manifest.find("<assembly") == std::string::npos) error = ERROR_SXS_CANT_GEN_ACTCTX;
        } else {
            error = GetLastError();
        }
        // Only a module opened here is closed; one passed in hModule stays the caller's.
        if (loaded) FreeLibrary(module);
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        CContexts& c = Contexts();
        std::lock_guard guard(c.lock);
        const ULONG_PTR handle = c.nextHandle;
        c.nextHandle += 8;
        c.live.emplace(handle, CContext{std::move(manifest), 1});
        return reinterpret_cast<HANDLE>(handle);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

void AddRefActCtx(HANDLE context)
{
    CContexts& c = Contexts();
    std::lock_guard guard(c.lock);
    auto it = c.live.find(Key(context));
    if (it != c.live.end()) ++it->second.references;
}

void ReleaseActCtx(HANDLE context)
{
    Release(Key(context));
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie)
{
    if (!cookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CContexts& c = Contexts();
    std::lock_guard guard(c.lock);
    auto it = c.live.find(Key(context));
    if (it == c.live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // This reference belongs to the stack entry, and DeactivateActCtx gives it back.
    ++it->second.references;
    *cookie = c.nextCookie++;
    tActivations.push_back(CActivation{Key(context), *cookie});
    return TRUE;
}

// With cookies 0x1000, 0x1001 and 0x1002 on the stack, ending 0x1001 fails without the force flag;
// with it, 0x1001 and 0x1002 both go and 0x1000 becomes current.
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie)
{
    const auto it = std::find_if(tActivations.begin(), tActivations.end(),
                                 [&](const CActivation& a) { return a.cookie == cookie; });
    if (it == tActivations.end()) {
        SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
        return FALSE;
    }
    if (it + 1 != tActivations.end() && !(flags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
        SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
        return FALSE;
    }
    // Copied first because erase invalidates the entries whose references are still to be dropped.
    std::vector<CActivation> ended(it, tActivations.end());
    tActivations.erase(it, tActivations.end());
    for (const CActivation& a : ended) Release(a.context);
    return TRUE;
}

BOOL GetCurrentActCtx(HANDLE* context)
{
    if (!context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *context = nullptr;
    // Having no active context is a success with a null handle, not an error.
    if (tActivations.empty()) return TRUE;
    *context = reinterpret_cast<HANDLE>(tActivations.back().context);
    AddRefActCtx(*context);
    return TRUE;
}

// Returns a copy made under the lock, so the text outlives the context.
std::string PlvActCtxManifest(HANDLE context)
{
    CContexts& c = Contexts();
    std::lock_guard guard(c.lock);
    auto it = c.live.find(Key(context));
    return it == c.live.end() ? std::string() : it->second.manifest;
}
