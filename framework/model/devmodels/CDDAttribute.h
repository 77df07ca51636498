#pragma once
// An attribute accessor positioned on one description entry.

#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <list>
#include <memory>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CResourceHandler;

// Reads the attributes in the block of one entry of the description and turns resource
// references among their values into the texts of the resource libraries. The plug-in device
// model attaches it to an entry (a feature, an option, a device font's block); GetChildAttribute
// attaches another accessor to a child entry. It owns a resource handler over the description
// folder, made anew at each Attach. The description is borrowed and must outlive the accessor.
// One thread at a time.
//
// Every operation answers an HRESULT: E_FAIL for a missing argument or an accessor that is not
// attached; otherwise the answer of the description query (E_INVALIDARG, for instance, when the
// keyword is not in the block). Outputs change only on success.
//
// The virtual operations keep their declaration order (destructor, GetChildAttribute,
// GetAttributeValue, GetResourceStringsUtf8, GetResourceStrings).
class CDDAttribute
{
public:
    // Not attached.
    CDDAttribute();
    CDDAttribute(const CDDAttribute&) = delete;
    CDDAttribute& operator=(const CDDAttribute&) = delete;
    // Destroys the resource handler.
    virtual ~CDDAttribute();

    // Positions the accessor on `entry` of `description` and replaces the resource handler by a
    // new one over the description's folder. A null description leaves it not attached.
    void Attach(const CDeviceDescription_PlugIn* description, const CDxdEntryHandle& entry);

    // Attaches `out` to the first entry with `keyword` in the block of the position.
    virtual HRESULT GetChildAttribute(const char* keyword, CDDAttribute* out) const;
    // The value of the first entry with `keyword` in the block into *out.
    virtual HRESULT GetAttributeValue(const char* keyword, std::string* out) const;
    // As GetResourceStrings, each text converted to UTF-8.
    virtual HRESULT GetResourceStringsUtf8(const char* keyword, std::list<std::string>* out);
    // For every value of `keyword` in the block, in order: when the value is a resource
    // reference (ResolveResourceReference) whose string loads from its library list, the string
    // is appended to *out. Values that are no reference, and strings that do not load, add
    // nothing; so plain words give an empty list and S_OK.
    virtual HRESULT GetResourceStrings(const char* keyword, std::list<std::u16string>* out);

    // The position, and whether the accessor is attached.
    const CDxdEntryHandle& GetPosition() const { return m_position; }
    bool IsAttached() const { return m_description != nullptr; }

private:
    const CDeviceDescription_PlugIn* m_description = nullptr;
    CDxdEntryHandle m_position;
    std::unique_ptr<CResourceHandler> m_resources;
};

} // namespace Zqpf
