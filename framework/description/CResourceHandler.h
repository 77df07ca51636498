#pragma once
// The resource handler over the process-wide library cache.

#include "framework/description/IResourceHandler.h"

#include <string>

namespace Zqpf {

// Finds resources and loads strings from the libraries of the description folder. Every
// handler of the process shares one CResourceAccess (the libraries loaded so far and the
// folder, which is that of the last handler made or set); a handler adds its own library list,
// the default string libraries, filled on the first GetString and kept for its life.
// A handler may be used by one thread at a time; the shared cache guards itself.
class CResourceHandler : public IResourceHandler
{
public:
    // Makes the shared cache on first use and sets its folder to `folder` (the description
    // folder). The handler's own library list starts empty.
    explicit CResourceHandler(const std::u16string& folder);
    CResourceHandler(const CResourceHandler&) = delete;
    CResourceHandler& operator=(const CResourceHandler&) = delete;
    ~CResourceHandler() override;

    HMODULE FindResourceModule(const std::u16string& libraryList, WORD id, LPCWSTR type) override;
    void SetResourceFolder(const std::u16string& folder) override;
    // Fills the handler's own list with the default string libraries when it is empty (false
    // when that fails), then LoadString over that list.
    bool GetString(const CDeviceDescription_PlugIn* description, UINT id, std::u16string& out) override;
    // Reads the string with LoadStringW into an 8,192-character buffer, so a longer string comes
    // back cut to 8,191 characters.
    bool LoadString(const std::u16string& libraryList, UINT id, std::u16string& out) override;

    // The handler's own library list (empty until the first successful GetString).
    const std::u16string& GetLibraryList() const { return m_libraries; }

private:
    std::u16string m_libraries;
};

} // namespace Zqpf
