#pragma once
// The account settings of the printer-wide settings store.
//
// An administrator's accounting settings are kept apart from the printer-wide package, in two
// printer-data values of a fixed format ("OEMJobAccountMode" and "OEMJobAccountInfo") that the
// core driver's side reads as well. CDevicePortal holds the account values by feature keyword
// (UTF-16) and stores only account keys: "AccountMode", the flag features
// "SpecifyJobOwnerName_Admin", "AccountPopup_Admin", "DisplayPreviousAccountSettings_Admin",
// "HideJobOwnerName_Admin", "HideAccountID_Admin" and the value features "JobOwnerName_Admin",
// "AccountID_Admin", "JobOwnerNamePassword_Admin", "BillingID_Admin",
// "BillingIDPassword_Admin". Values of encrypted features are held as the scrambled texts the
// store hands over. Owned by the printer-wide store; no lock.
//
// In this build Save and Load do not exchange the values with the printer's data: the values
// live as long as the portal.

#include "framework/settings/CPreservation.h"

#include "platform/types.h"

#include <string_view>

namespace Zqpf {

class CDevicePortal
{
public:
    CDevicePortal();
    CDevicePortal(const CDevicePortal&) = delete;
    CDevicePortal& operator=(const CDevicePortal&) = delete;
    // Frees the account values.
    virtual ~CDevicePortal();

    // The value of an account key; false for another keyword or one without a value.
    virtual bool Get(std::u16string_view keyword, std::u16string* value) const;
    // Replaces the value of an account key; false, nothing stored, for another keyword.
    virtual bool Set(std::u16string_view keyword, std::u16string_view value);
    // Writes the account values to the printer's data; false when nothing was written.
    virtual bool Save(HANDLE printer);
    // Reads the account values from the printer's data; false when nothing was read.
    virtual bool Load(HANDLE printer);

    // True for the keywords listed above (exact comparison).
    static bool IsAccountKey(std::u16string_view keyword);

protected:
    CValueMap m_values;
};

} // namespace Zqpf
