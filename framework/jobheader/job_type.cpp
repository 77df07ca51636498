/*
 * Settles the job type in falling order of authority: an enforced preset ends the search, then a
 * feature not to be changed, and only a freely chosen value is weighed against the installed
 * options. A fixed type therefore skips those checks: an enforced "Fax" stays "Fax" whatever
 * "FaxModule" says.
 */
#include "framework/jobheader/job_type.h"

#include "framework/description/CPreConfigInfo.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

namespace Zqpf {

namespace {

// An option that cannot be read counts as not installed, and so does any text but exactly "True".
bool IsTrue(IDeviceModelMgr& model, const char* setting)
{
    std::string text;
    return model.GetOptionString(setting, text) == S_OK && text == "True";
}

} // namespace

bool ChooseJobType(IDeviceModelMgr& model, HANDLE printer, CJobTypeChoice& choice)
{
    choice = CJobTypeChoice{};
    std::string enforced;
    if (CPreConfigInfo(printer, nullptr).GetEnforcedOption("JobType", enforced)) {
        choice.jobType = enforced;
        choice.fixed = true;
        return true;
    }
    std::string value;
    if (model.GetOptionString("JobType", value) != S_OK) return false;
    if (CCustomizeInfo(&model).IsNotChange("JobType")) {
        choice.jobType = value;
        choice.fixed = true;
        return true;
    }
    const bool hardDisk = IsTrue(model, "HardDisk");
    // With only "RamDisk" at "True", "SecurePrint" stays as chosen, while "SaveToMailBox" becomes
    // "NormalPrint".
    if ((value == "SaveToMailBox" && !hardDisk) ||
        ((value == "DelayedPrint" || value == "SamplePrint" || value == "SecurePrint") && !hardDisk &&
         !IsTrue(model, "RamDisk"))) {
        value = "NormalPrint";
        choice.storedPrintedNormally = true;
    }
    if (value == "Fax" && !IsTrue(model, "FaxModule") && !IsTrue(model, "FaxKit2")) {
        value = "NormalPrint";
        choice.faxPrintedNormally = true;
    }
    choice.jobType = value;
    return true;
}

} // namespace Zqpf
