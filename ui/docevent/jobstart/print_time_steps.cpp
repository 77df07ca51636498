// The print-time steps of an application's STARTDOCPRE: the job type, the job-start dialogs and
// the checks of the settings. Until the print-time pop-ups are built these are their least
// forms: the job type is the current "JobType" option, no dialog or message is shown and every
// job goes on.

#include "ui/docevent/object/CDocEvent.h"

namespace Zqpf {

bool CDocEvent::ResolveJobType()
{
    std::string jobType;
    if (!GetJobType(jobType)) jobType = "NormalPrint";
    (void)m_jobInfo.SetItemString(CJobInfo::JobType, jobType);
    return true;
}

bool CDocEvent::GetJobType(std::string& jobType)
{
    m_jobTypeFixed = false;
    return m_model.GetOptionString("JobType", jobType) == S_OK;
}

INT CDocEvent::RunJobStartDialogs()
{
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::CheckPrintTimeSettings()
{
    return DOCUMENTEVENT_SUCCESS;
}

} // namespace Zqpf
