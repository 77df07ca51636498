#pragma once
// The account settings of the printer-wide settings store.
//
// An administrator's accounting settings are kept apart from the printer-wide package, in two
// values at the root of the printer's data whose format the core driver's side reads as well:
//   "OEMJobAccountMode"  REG_DWORD     1 when "AccountMode" is "User", 0 otherwise
//   "OEMJobAccountInfo"  REG_MULTI_SZ  "Flags=<flags word in decimal>", then one line
//                                      "<stored name>=<value>" per value feature that has a
//                                      value, in the order of the table below
// CDevicePortal holds the account values by feature keyword (UTF-16) and stores only account
// keys: "AccountMode" ("User" or "Administrator") and
//   flag features (bit, on / off value)          value features (stored as)
//   "SpecifyJobOwnerName_Admin"    0x01 EnterName / LoginName   "JobOwnerName_Admin"         "UserId"
//   "AccountPopup_Admin"           0x02 On / Off                "AccountID_Admin"            "AccountId"
//   "DisplayPreviousAccountSettings_Admin" 0x04 True / False    "JobOwnerNamePassword_Admin" "Password"
//   "HideJobOwnerName_Admin"       0x08 True / False            "BillingID_Admin"            "ChargeUserId"
//   "HideAccountID_Admin"          0x10 True / False            "BillingIDPassword_Admin"    "ChargePassword"
// The values are the texts the store hands over: the two passwords ("Password",
// "ChargePassword") and every value of an encrypted feature arrive scrambled (EncryptString)
// and are stored and handed back as they are; the portal never logs or shows a value. Owned by
// the printer-wide store; no lock.

#include "framework/settings/CPreservation.h"

#include "platform/types.h"

#include <string_view>

namespace Zqpf {

class CDevicePortal
{
public:
    static constexpr const WCHAR* kAccountModeValue = u"OEMJobAccountMode";
    static constexpr const WCHAR* kAccountInfoValue = u"OEMJobAccountInfo";

    CDevicePortal();
    CDevicePortal(const CDevicePortal&) = delete;
    CDevicePortal& operator=(const CDevicePortal&) = delete;
    // Frees the account values.
    virtual ~CDevicePortal();

    // The value of an account key; false for another keyword or one without a value.
    virtual bool Get(std::u16string_view keyword, std::u16string* value) const;
    // Replaces the value of an account key; false, nothing stored, for another keyword.
    virtual bool Set(std::u16string_view keyword, std::u16string_view value);
    // Writes "OEMJobAccountMode", then, when that succeeded, "OEMJobAccountInfo" at the root of
    // the printer's data. False when either write fails (a handle without the administer right
    // writes neither).
    virtual bool Save(HANDLE printer);
    // Reads both values into the account values: "AccountMode" from the mode word (1 "User",
    // else "Administrator"); from the lines, each split at its first "=" (lines without one
    // and unknown names are skipped), "Flags" read as a signed decimal from its leading digits
    // (0 without any; wrapping modulo 2^32) and every known stored name set under its feature;
    // when a "Flags" line was seen, every flag feature set to its on or off value. Values
    // that are not stored keep what they had. False when neither value could be read.
    virtual bool Load(HANDLE printer);

    // True for the eleven keywords above (exact comparison).
    static bool IsAccountKey(std::u16string_view keyword);
    // True for the two password features, "JobOwnerNamePassword_Admin" and
    // "BillingIDPassword_Admin", whose values the portal keeps only scrambled.
    static bool IsAccountSecret(std::u16string_view keyword);

protected:
    CValueMap m_values;
};

} // namespace Zqpf
