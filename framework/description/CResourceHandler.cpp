/*
 * Turns comma-separated library lists into modules and strings by walking a list in order and
 * asking the shared CResourceAccess for each name until one serves. GetString relies on
 * LoadString, which calls FindResourceModule with one name at a time. A name that gives no module
 * is passed over, so a missing library does not end the search.
 */
#include "framework/description/CResourceHandler.h"

#include "framework/description/CResourceAccess.h"
#include "framework/description/resource_dlls.h"

#include "platform/resources.h"

#include <vector>

namespace Zqpf {

namespace {

constexpr int kStringBufferChars = 8192;

} // namespace

CResourceHandler::CResourceHandler(const std::u16string& folder)
{
    CResourceAccess::GetInstance()->SetFolder(folder);
}

CResourceHandler::~CResourceHandler() = default;

HMODULE CResourceHandler::FindResourceModule(const std::u16string& libraryList, WORD id, LPCWSTR type)
{
    CResourceAccess* access = CResourceAccess::GetInstance();
    for (const std::u16string& name : SplitLibraryList(libraryList)) {
        HMODULE module = access->GetModule(name);
        if (!module) continue;
        if (id == 0 || FindResourceW(module, MAKEINTRESOURCEW(id), type)) return module;
    }
    return nullptr;
}

void CResourceHandler::SetResourceFolder(const std::u16string& folder)
{
    CResourceAccess::GetInstance()->SetFolder(folder);
}

bool CResourceHandler::GetString(const CDeviceDescription_PlugIn* description, UINT id, std::u16string& out)
{
    if (m_libraries.empty() && !GetDefaultResourceDLLFromDescription(description, "String", m_libraries))
        return false;
    return LoadString(m_libraries, id, out);
}

bool CResourceHandler::LoadString(const std::u16string& libraryList, UINT id, std::u16string& out)
{
    std::vector<WCHAR> buffer(kStringBufferChars);
    for (const std::u16string& name : SplitLibraryList(libraryList)) {
        // One name per call: a library can load and still lack the string, and the search must
        // then go on to the next.
        HMODULE module = FindResourceModule(name, 0, nullptr);
        if (!module) continue;
        const int length = LoadStringW(module, id, buffer.data(), kStringBufferChars);
        // Zero means a missing or an empty string; either way the next library is tried and `out`
        // stays untouched.
        if (length > 0) {
            out.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
    }
    return false;
}

} // namespace Zqpf
