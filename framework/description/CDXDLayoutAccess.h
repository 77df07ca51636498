#pragma once
// The reader of the dialog layouts of the device description.
//
// CDXDLayoutAccess is a CDXDAccess (same description, same operations) with two layout
// queries, which walk the layout keywords of the type table (layout_types.h): a row qualifies
// for a level L when its level is L or, with the `deeper` flag, L or more. Like every query of
// CDXDAccess they append to what the caller gave, never throw, and answer nothing without a
// description.

#include "framework/description/CDXDAccess.h"

namespace Zqpf {

class CDXDLayoutAccess : public CDXDAccess
{
public:
    explicit CDXDLayoutAccess(const CDeviceDescription_PlugIn* description);
    ~CDXDLayoutAccess() override;

    // For each qualifying row in table order, appends the handles of the parent's entries with
    // the row's keyword (FindEntries, so one handle per distinct value). The number appended.
    virtual DWORD EnumLayoutEntries(const CDxdEntryHandle* parent, INT level, std::list<CDxdEntryHandle>& out,
                                    bool deeper) const;
    // Without `fileOrder`: for each qualifying row in table order, appends the values of the
    // parent's entries with that keyword. With it: the values of all the parent's entries are
    // taken in file order, and each that is among the qualifying names is appended (a value is
    // matched by text, so a value repeated in the block is appended for each entry that holds
    // it). True.
    virtual bool EnumLayoutNames(const CDxdEntryHandle* parent, INT level, std::list<std::string>& out,
                                 bool deeper, bool fileOrder) const;
};

} // namespace Zqpf
