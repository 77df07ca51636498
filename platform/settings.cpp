/*
 * Answers a named setting from a map of overrides first and from the process environment second,
 * and runs registered hooks that put process state back to its start. Overrides and hooks are two
 * separate shared stores, each reached through a function that returns a static and each guarded
 * by its own mutex. The overrides take part in the reset like other state, through a hook
 * registered here.
 */
#include "platform/settings.h"

#include "platform/reset.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex& SettingsLock()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::string, std::less<>>& Overrides()
{
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}

// A reset hook and the object (program or shared object) whose code it is.
struct CResetHook
{
    void (*hook)();
    const void* module;
};

std::vector<CResetHook>& Hooks()
{
    static std::vector<CResetHook> hooks;
    return hooks;
}

std::mutex& HooksLock()
{
    static std::mutex m;
    return m;
}

std::string EnvName(std::string_view name)
{
    std::string env = "PLV_";
    // The shift by 32 touches ASCII a to z only and ignores the locale; digits and other
    // characters pass unchanged.
    for (char c : name) env.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
    return env;
}

void ClearOverrides()
{
    std::lock_guard lock(SettingsLock());
    Overrides().clear();
}

// Runs during static initialization, so the hook list and its mutex are function-local statics,
// built on first use whatever the initialization order.
const bool kRegistered = (PlvAddResetHook(&ClearOverrides), true);

} // namespace

std::optional<std::string> PlvGetSetting(std::string_view name)
{
    {
        std::lock_guard lock(SettingsLock());
        auto it = Overrides().find(name);
        // An override set to an empty string still counts as found and hides the environment.
        if (it != Overrides().end()) return it->second;
    }
    if (const char* v = std::getenv(EnvName(name).c_str())) return std::string(v);
    return std::nullopt;
}

std::string PlvGetSettingOr(std::string_view name, std::string_view fallback)
{
    auto v = PlvGetSetting(name);
    return v ? *v : std::string(fallback);
}

DWORD PlvGetSettingDword(std::string_view name, DWORD fallback)
{
    auto v = PlvGetSetting(name);
    if (!v || v->empty()) return fallback;
    const char* s = v->c_str();
    int base = 10;
    // "0x1F" gives 31. A bare "0x" stays decimal, stops at the x and yields the fallback; "010" is
    // ten, not octal.
    if (v->size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(s, &end, base);
    // On overflow strtoull returns its largest value, which the range test turns into the
    // fallback.
    if (end == s || *end != '\0' || n > 0xFFFFFFFFull) return fallback;
    return static_cast<DWORD>(n);
}

void PlvSetSetting(std::string_view name, std::string_view value)
{
    std::lock_guard lock(SettingsLock());
    Overrides().insert_or_assign(std::string(name), std::string(value));
}

void PlvClearSetting(std::string_view name)
{
    std::lock_guard lock(SettingsLock());
    auto it = Overrides().find(name);
    if (it != Overrides().end()) Overrides().erase(it);
}

void PlvAddResetHook(void (*hook)())
{
    Dl_info info{};
    // A hook that dladdr cannot place gets a null module, which PlvForgetResetHooksOf never
    // matches.
    const void* module = ::dladdr(reinterpret_cast<void*>(hook), &info) ? info.dli_fbase : nullptr;
    std::lock_guard lock(HooksLock());
    Hooks().push_back({hook, module});
}

void PlvForgetResetHooksOf(const void* module)
{
    if (!module) return;
    std::lock_guard lock(HooksLock());
    std::erase_if(Hooks(), [module](const CResetHook& h) { return h.module == module; });
}

void PlvResetProcessState()
{
    // Hooks run from a copy with the mutex released, so a hook may add or forget hooks without
    // deadlock. One added meanwhile waits for the next reset.
    std::vector<CResetHook> hooks;
    {
        std::lock_guard lock(HooksLock());
        hooks = Hooks();
    }
    for (const CResetHook& h : hooks) {
        // A hook of a shared object that an earlier hook unloaded is gone.
        {
            std::lock_guard lock(HooksLock());
            const auto& now = Hooks();
            if (std::none_of(now.begin(), now.end(),
                             [&h](const CResetHook& other) { return other.hook == h.hook && other.module == h.module; }))
                continue;
        }
        h.hook();
    }
}
