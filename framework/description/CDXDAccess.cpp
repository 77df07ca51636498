/*
 * Translates between standard C++ types and the description's C-style interface of raw pointers,
 * counts and result codes. Lookups go straight to the description and turn S_OK into true, while
 * the value readers copy the texts they are given. Collecting handles takes two steps: read the
 * matching values, then look up each value again to get its entry.
 */
#include "framework/description/CDXDAccess.h"

#include "framework/description/CDeviceDescription_PlugIn.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// Appends the handles of the values of `keyword` under `parent` to any container of handles.
template <typename Container>
DWORD AppendEntries(const CDXDAccess& access, const CDxdEntryHandle* parent, const std::string& keyword,
                    Container& out)
{
    // The texts are copied before the lookups begin, so the loop does not depend on the
    // description's own list while it calls back into the description.
    std::vector<std::string> values;
    if (!access.GetValues(parent, keyword, values, false)) return 0;
    DWORD added = 0;
    for (const std::string& value : values) {
        CDxdEntryHandle entry;
        // A listed value need not lead to an entry. Under a parent with the features "Duplex" and
        // "Nested", of which only "Duplex" exists at the top level, one handle is added and the
        // result is 1.
        if (!access.FindEntryByValue(parent, keyword, value, entry)) continue;
        out.push_back(entry);
        ++added;
    }
    return added;
}

} // namespace

CDXDAccess::CDXDAccess(const CDeviceDescription_PlugIn* description) : m_description(description) {}

CDXDAccess::~CDXDAccess() = default;

DWORD CDXDAccess::FindEntries(const CDxdEntryHandle* parent, const std::string& keyword,
                              std::vector<CDxdEntryHandle>& out) const
{
    return AppendEntries(*this, parent, keyword, out);
}

DWORD CDXDAccess::FindEntries(const CDxdEntryHandle* parent, const std::string& keyword,
                              std::list<CDxdEntryHandle>& out) const
{
    return AppendEntries(*this, parent, keyword, out);
}

bool CDXDAccess::GetValues(const CDxdEntryHandle* parent, const std::string& keyword,
                           std::vector<std::string>& out, bool prefix) const
{
    if (!m_description) return false;
    // This points at the description's cached texts and is not freed here; the caller receives
    // copies.
    CDeviceDescription_PlugIn::ValueList values = nullptr;
    DWORD count = 0;
    if (m_description->GetValuesCached(parent, &values, &count, keyword.c_str(), prefix) != S_OK)
        return false;
    // The values are appended, so room is needed for those already in the container as well as the
    // new ones.
    out.reserve(out.size() + count);
    for (DWORD i = 0; i < count; ++i) out.emplace_back(values[i]);
    return true;
}

bool CDXDAccess::GetValues(const CDxdEntryHandle* parent, const std::string& keyword,
                           std::list<std::string>& out, bool prefix) const
{
    if (!m_description) return false;
    CDeviceDescription_PlugIn::ValueList values = nullptr;
    DWORD count = 0;
    if (m_description->GetValuesCached(parent, &values, &count, keyword.c_str(), prefix) != S_OK)
        return false;
    for (DWORD i = 0; i < count; ++i) out.emplace_back(values[i]);
    return true;
}

bool CDXDAccess::FindEntryByValue(const CDxdEntryHandle* parent, const std::string& keyword,
                                  const std::string& value, CDxdEntryHandle& out) const
{
    // The null test comes first and short-circuits, so a missing description gives false without a
    // call.
    return m_description &&
           m_description->FindEntryByValue(parent, &out, keyword.c_str(), value.c_str()) == S_OK;
}

bool CDXDAccess::FindEntry(const CDxdEntryHandle* parent, const std::string& keyword, DWORD n,
                           CDxdEntryHandle& out) const
{
    return m_description && m_description->FindEntry(parent, &out, keyword.c_str(), n) == S_OK;
}

bool CDXDAccess::GetEntryValue(const CDxdEntryHandle& entry, std::string& out) const
{
    if (!m_description) return false;
    const char* value = m_description->GetEntryValue(&entry);
    // A std::string must not be assigned from a null pointer, so this test has to precede the
    // copy.
    if (!value) return false;
    out = value;
    return true;
}

bool CDXDAccess::GetValue(const CDxdEntryHandle* parent, const std::string& keyword, DWORD n,
                          std::string& out) const
{
    if (!m_description) return false;
    const char* value = nullptr;
    DWORD length = 0;
    if (m_description->GetNthValue(parent, &value, &length, keyword.c_str(), n) != S_OK) return false;
    // The length reported includes the terminator: "None" is reported as 5 and copied as 4
    // characters.
    out.assign(value, length - 1);
    return true;
}

} // namespace Zqpf
