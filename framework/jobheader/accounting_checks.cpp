/*
 * Answers two yes-or-no questions from the printer model's settings, which are read by name on
 * every call.
 */
#include "framework/jobheader/accounting_checks.h"

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

std::string Option(IDeviceModelMgr* model, const char* feature)
{
    std::string value;
    // A failed read gives an empty string, which equals none of the words compared below.
    if (model->GetOptionString(feature, value) != S_OK) value.clear();
    return value;
}

} // namespace

bool IsCapSupport(IDeviceModelMgr* model, const std::string& name)
{
    std::string value;
    return model && model->GetGlobalAttributeString("*" + name + ":", value) == S_OK && value == "True";
}

bool IsAccountPopupRequired(IDeviceModelMgr* model, const std::string& jobType)
{
    if (!model) return false;
    std::string mode;
    // Without this exit an unreadable mode would fall through to the user setting.
    if (model->GetOptionString("AccountMode", mode) != S_OK) return false;
    const char* popup = mode == "Administrator" ? "AccountPopup_Admin" : "AccountPopup_User";
    if (Option(model, popup) != "On") return false;
    const std::string selection = Option(model, "AccountIDSelection");
    const std::string accounting = Option(model, "SelectAccountingID");
    if (selection == "UserID_AccountID" && accounting == "None") return false;
    // An unreadable "SelectAccountingID" is empty and so not "None": a fax then still asks, unless
    // the selection is "BillingID".
    if (jobType == "Fax") return selection != "BillingID" && accounting != "None";
    return true;
}

} // namespace Zqpf
