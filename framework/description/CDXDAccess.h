#pragma once
// The framework's everyday reader of the device description.
//
// CDXDAccess is a thin adapter over a description object (CDeviceDescription_PlugIn): it takes
// standard strings, passes their texts to the description, copies the answers into standard
// strings and handle containers, and answers booleans and counts. The description is borrowed,
// never deleted, and must outlive the adapter; without a description every operation answers
// false or 0. Outputs are appended to (containers) or assigned (single values) only on success;
// nothing is cleared first. An adapter holds no state of its own, so any number of threads may
// use one; the description guards itself.
//
// A null parent means the top level of the description. The virtual operations keep their
// declaration order.

#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <list>
#include <string>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;

class CDXDAccess
{
public:
    explicit CDXDAccess(const CDeviceDescription_PlugIn* description);
    CDXDAccess(const CDXDAccess&) = delete;
    CDXDAccess& operator=(const CDXDAccess&) = delete;

    // The description is not owned.
    virtual ~CDXDAccess();

    // Appends a handle for each value of the parent's entries with `keyword` (GetValues), found
    // again by FindEntryByValue; a value repeated in the list gives its first entry's handle
    // again, and a value that FindEntryByValue does not find adds nothing. Through the
    // "*Feature:" rule of the description, feature handles are those of the top level whatever
    // the parent. The number of handles appended.
    virtual DWORD FindEntries(const CDxdEntryHandle* parent, const std::string& keyword,
                              std::vector<CDxdEntryHandle>& out) const;
    virtual DWORD FindEntries(const CDxdEntryHandle* parent, const std::string& keyword,
                              std::list<CDxdEntryHandle>& out) const;
    // Appends the values of the parent's entries whose keyword is `keyword` (or, with `prefix`,
    // begins with it), in list order, from the description's cached list. False when the
    // description's GetValuesCached fails (no description); true, also when nothing matches.
    virtual bool GetValues(const CDxdEntryHandle* parent, const std::string& keyword,
                           std::vector<std::string>& out, bool prefix) const;
    virtual bool GetValues(const CDxdEntryHandle* parent, const std::string& keyword,
                           std::list<std::string>& out, bool prefix) const;
    // The first entry of the parent's list with `keyword` and `value` into `out` (for
    // "*Feature:" the top-level feature of that name); true when the description answered S_OK.
    virtual bool FindEntryByValue(const CDxdEntryHandle* parent, const std::string& keyword,
                                  const std::string& value, CDxdEntryHandle& out) const;
    // The n-th (from 0) entry of the parent's list with `keyword` into `out`; true on S_OK.
    virtual bool FindEntry(const CDxdEntryHandle* parent, const std::string& keyword, DWORD n,
                           CDxdEntryHandle& out) const;
    // The value text of `entry` into `out`; false when the description gives none (index 0 or
    // beyond the description).
    virtual bool GetEntryValue(const CDxdEntryHandle& entry, std::string& out) const;
    // The value text of the n-th entry of the parent's list with `keyword` into `out`; true on
    // S_OK.
    virtual bool GetValue(const CDxdEntryHandle* parent, const std::string& keyword, DWORD n,
                          std::string& out) const;

protected:
    const CDeviceDescription_PlugIn* m_description;
};

} // namespace Zqpf
