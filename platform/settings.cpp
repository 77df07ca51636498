#include "platform/settings.h"

#include "platform/reset.h"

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

std::vector<void (*)()>& Hooks()
{
    static std::vector<void (*)()> hooks;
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
    for (char c : name) env.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
    return env;
}

void ClearOverrides()
{
    std::lock_guard lock(SettingsLock());
    Overrides().clear();
}

const bool kRegistered = (PlvAddResetHook(&ClearOverrides), true);

} // namespace

std::optional<std::string> PlvGetSetting(std::string_view name)
{
    {
        std::lock_guard lock(SettingsLock());
        auto it = Overrides().find(name);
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
    if (v->size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(s, &end, base);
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
    std::lock_guard lock(HooksLock());
    Hooks().push_back(hook);
}

void PlvResetProcessState()
{
    std::vector<void (*)()> hooks;
    {
        std::lock_guard lock(HooksLock());
        hooks = Hooks();
    }
    for (auto* h : hooks) h();
}
