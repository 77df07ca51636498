/*
 * Reads values relative to one entry of a device description and turns resource references among
 * them into text. Attach sets description, position and resource handler together, and the query
 * methods answer E_FAIL until it has received a non-null description. Each query starts from the
 * stored position, so going deeper means attaching a second accessor to the child that was found.
 */
#include "framework/model/devmodels/CDDAttribute.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/description/resource_dlls.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"

namespace Zqpf {

CDDAttribute::CDDAttribute() = default;

// Defined here because the header only forward-declares CResourceHandler, and unique_ptr needs the
// complete type to delete it.
CDDAttribute::~CDDAttribute() = default;

void CDDAttribute::Attach(const CDeviceDescription_PlugIn* description, const CDxdEntryHandle& entry)
{
    m_description = description;
    m_position = entry;
    m_resources =
        description ? std::make_unique<CResourceHandler>(description->GetDescriptionFolder()) : nullptr;
}

HRESULT CDDAttribute::GetChildAttribute(const char* keyword, CDDAttribute* out) const
{
    if (!keyword || !out || !m_description) return E_FAIL;
    CDxdEntryHandle child;
    const HRESULT hr = m_description->FindEntry(&m_position, &child, keyword, 0);
    // The child accessor gets its own resource handler, so it does not depend on this accessor
    // staying alive, only on the description.
    if (hr == S_OK) out->Attach(m_description, child);
    return hr;
}

HRESULT CDDAttribute::GetAttributeValue(const char* keyword, std::string* out) const
{
    if (!keyword || !out || !m_description) return E_FAIL;
    const char* value = nullptr;
    DWORD length = 0;
    const HRESULT hr = m_description->GetNthValue(&m_position, &value, &length, keyword, 0);
    if (hr == S_OK) out->assign(value);
    return hr;
}

HRESULT CDDAttribute::GetResourceStringsUtf8(const char* keyword, std::list<std::string>* out)
{
    if (!out) return E_FAIL;
    // Collecting into a local list first leaves *out untouched when the query fails.
    std::list<std::u16string> wide;
    const HRESULT hr = GetResourceStrings(keyword, &wide);
    if (hr != S_OK) return hr;
    for (const std::u16string& text : wide) out->push_back(WStringToUtf8(text));
    return hr;
}

HRESULT CDDAttribute::GetResourceStrings(const char* keyword, std::list<std::u16string>* out)
{
    if (!keyword || !out || !m_description) return E_FAIL;
    CDeviceDescription_PlugIn::ValueList values = nullptr;
    DWORD count = 0;
    const HRESULT hr = m_description->GetValuesCached(&m_position, &values, &count, keyword, false);
    if (hr != S_OK) return hr;
    const CDXDAccess access(m_description);
    for (DWORD i = 0; i < count; ++i) {
        std::u16string libraries, text;
        UINT32 id = 0;
        // The order matters: LoadString needs the library list and id that a successful resolve
        // fills in. m_resources needs no check of its own, because Attach creates it whenever the
        // description is non-null.
        if (ResolveResourceReference(access, values[i], libraries, id) &&
            m_resources->LoadString(libraries, id, text))
            out->push_back(std::move(text));
    }
    return hr;
}

} // namespace Zqpf
