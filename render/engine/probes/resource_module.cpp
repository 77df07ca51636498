/*
 * Keeps one library handle with its reference count, and a cached folder, in a single
 * CResourceState guarded by kXLLockResource. XLLoadResourceModule joins the folder from
 * XLGetModuleDirectory to the library's name and loads that path; XLReadResourceNumber then works
 * from whatever handle XLGetResourceModule finds at that moment. XLFreeResourceModuleState has to
 * come last, since it releases the state the other functions work on.
 */
#include "render/engine/probes/resource_module.h"

#include "framework/foundation/module_static.h"
#include "framework/foundation/outside_library.h"
#include "render/engine/probes/locks.h"
#include "render/shell/bridges/oem_bridges.h"

#include "platform/module.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct CResourceState
{
    HMODULE module = nullptr;
    DWORD references = 0;
    bool folderKnown = false;
    std::u16string folder;
};

Zqpf::CModuleStatic<CResourceState> g_state;

CResourceState& State()
{
    return g_state.Get();
}

constexpr UINT kResourceNumberString = 8308;

} // namespace

void XLLoadResourceModule(COemPDEVUni* pdev)
{
    const CXLLockGuard lock(kXLLockResource);
    CResourceState& state = State();
    // Once a library is loaded `pdev` is not consulted, so a second printer shares the first one's
    // library even if it names another.
    if (state.module) {
        ++state.references;
        return;
    }
    WCHAR name[kOemResourceDllChars] = {};
    if (!OemGetResourceStringDll(pdev, name) || !Zqpf::IsBareLibraryName(name)) return;
    // The renderer module's folder (lock 1 again: the lock is re-entrant), when the whole path
    // fits.
    WCHAR folder[Zqpf::kMaxModulePath] = {};
    if (!XLGetModuleDirectory(folder, Zqpf::kMaxModulePath)) return;
    const std::u16string path = std::u16string(folder) + name;
    // A folder that was cut to fit already fills kMaxModulePath - 1 characters, so adding a name
    // puts it over this limit and a wrong, shortened path is not loaded.
    if (path.size() > Zqpf::kMaxModulePath - 1) return;
    // As data: its code does not run, its references are not resolved.
    HMODULE module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return;
    state.module = module;
    // The count starts only after a successful load; the early returns above leave it at 0.
    state.references = 1;
}

void XLReleaseResourceModule()
{
    const CXLLockGuard lock(kXLLockResource);
    CResourceState& state = State();
    if (state.references == 1 && state.module) {
        FreeLibrary(state.module);
        state.module = nullptr;
    }
    // The test keeps a surplus release from wrapping the unsigned count below 0.
    if (state.references > 0) --state.references;
}

void XLFreeResourceModuleState()
{
    {
        const CXLLockGuard lock(kXLLockResource);
        CResourceState& state = State();
        // A PDEV left enabled keeps its reference; the library goes with the module all the same.
        if (state.module) FreeLibrary(state.module);
        state.module = nullptr;
        state.references = 0;
    }
    g_state.Release();
}

HMODULE XLGetResourceModule()
{
    CResourceState& state = State();
    const CXLLockGuard lock(kXLLockResource);
    return state.module;
}

std::u16string XLLoadResourceText(HMODULE module, UINT id)
{
    if (!module) return {};
    WCHAR text[257] = {};
    const int n = LoadStringW(module, id, text, 257);
    // LoadStringW returns the length without the terminator, and 0 for a missing string.
    return n > 0 ? std::u16string(text, static_cast<size_t>(n)) : std::u16string();
}

int XLGetModuleDirectory(WCHAR* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    const CXLLockGuard lock(kXLLockResource);
    CResourceState& state = State();
    // Only a folder that was found is cached, so a failed lookup is tried again at the next call.
    if (!state.folderKnown) {
        std::u16string folder = Zqpf::PlugInFolder();
        if (folder.empty()) return 0;
        state.folder = std::move(folder);
        state.folderKnown = true;
    }
    const size_t n = std::min<size_t>(state.folder.size(), size - 1);
    std::memcpy(buffer, state.folder.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return 1;
}

int XLReadResourceNumber(DWORD* value)
{
    if (value) *value = 0;
    HMODULE module = XLGetResourceModule();
    if (!module || !value) return 0;
    WCHAR text[5] = {};
    if (LoadStringW(module, kResourceNumberString, text, 5) <= 0) return 0;
    DWORD number = 0;
    bool digits = false;
    // Reads leading digits and stops at the first other character or the terminator: "12ab" gives
    // 12, "x1" fails. Four characters give at most 9999, so the sum cannot overflow.
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p) {
        number = number * 10 + static_cast<DWORD>(*p - u'0');
        digits = true;
    }
    if (!digits) return 0;
    *value = number;
    return 1;
}
