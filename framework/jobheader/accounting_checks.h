#pragma once
// Two questions a print job asks of the settings before it starts: whether the printer model
// supports a capability, and whether the user must be asked for account details.
//
// Both only read the model; a feature or attribute that cannot be read counts as not set. No
// state; thread safety is that of the model.

#include <string>

namespace Zqpf {

class IDeviceModelMgr;

// True when the description's global attribute "*" + name + ":" reads "True" (exactly).
// False for a null model.
bool IsCapSupport(IDeviceModelMgr* model, const std::string& name);

// True when the account pop-up must be shown for a job of `jobType`:
//   - the pop-up setting ("AccountPopup_Admin" when "AccountMode" is "Administrator", else
//     "AccountPopup_User") reads "On" (an unreadable "AccountMode" or setting: false);
//   - not when "AccountIDSelection" is "UserID_AccountID" and "SelectAccountingID" is "None";
//   - a fax job: not when "AccountIDSelection" is "BillingID", and otherwise only when
//     "SelectAccountingID" is not "None";
//   - every other job: true.
bool IsAccountPopupRequired(IDeviceModelMgr* model, const std::string& jobType);

} // namespace Zqpf
