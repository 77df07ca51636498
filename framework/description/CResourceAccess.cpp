#include "framework/description/CResourceAccess.h"

#include "framework/foundation/CCriticalSection2.h"
#include "framework/foundation/outside_library.h"

#include "platform/module.h"
#include "platform/reset.h"

#include <memory>

namespace Zqpf {

namespace {

CCriticalSection2 g_lock;

// Holds the instance from its first use to process exit. Made at run time (after the platform's
// loader state), so it is destroyed, and frees its libraries, while the loader still stands.
std::unique_ptr<CResourceAccess>& Instance()
{
    static std::unique_ptr<CResourceAccess> instance;
    return instance;
}

class CLock : public CCriticalSection2Guard
{
public:
    CLock() : CCriticalSection2Guard(g_lock) {}
};

void ResetResourceAccess()
{
    std::unique_ptr<CResourceAccess> old;
    {
        CLock lock;
        old = std::move(Instance());
    }
}

const bool kRegistered = (PlvAddResetHook(&ResetResourceAccess), true);

} // namespace

CResourceAccess* CResourceAccess::GetInstance()
{
    CLock lock;
    std::unique_ptr<CResourceAccess>& instance = Instance();
    if (!instance) instance.reset(new CResourceAccess());
    return instance.get();
}

CResourceAccess::CResourceAccess() = default;

CResourceAccess::~CResourceAccess()
{
    CLock lock;
    for (const auto& [name, module] : m_modules)
        if (module) FreeLibrary(module);
    m_modules.clear();
}

HMODULE CResourceAccess::GetModule(const std::u16string& name)
{
    CLock lock;
    if (const auto found = m_modules.find(name); found != m_modules.end()) return found->second;
    // Without a folder there is nowhere to load from; a bare name would go through the search
    // path. Nothing is remembered, so the library is found once a folder is set.
    if (m_folder.empty()) return nullptr;
    HMODULE module = nullptr;
    if (IsAcceptedLibraryName(name)) {
        std::u16string path = m_folder;
        if (path.back() != u'\\') path += u'\\';
        path += name;
        module = LoadLibraryExW(path.c_str(), nullptr,
                                DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    m_modules.emplace(name, module);
    return module;
}

void CResourceAccess::SetFolder(const std::u16string& folder)
{
    CLock lock;
    m_folder = folder;
}

std::u16string CResourceAccess::GetFolder() const
{
    CLock lock;
    return m_folder;
}

bool CResourceAccess::IsAcceptedLibraryName(std::u16string_view name)
{
    return IsBareLibraryName(name);
}

} // namespace Zqpf
