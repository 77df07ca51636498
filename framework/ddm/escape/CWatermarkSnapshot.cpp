/*
 * Keeps one watermark and its "wmName" safe while other work overwrites the model's "wm" settings;
 * each successful Take allows one Restore.
 */
#include "framework/ddm/escape/CWatermarkSnapshot.h"

#include "framework/model/manager/IDeviceModelMgr.h"

namespace Zqpf {

bool CWatermarkSnapshot::Take()
{
    // A failed Take also drops an earlier copy.
    m_taken = false;
    CWatermarkInfo info(m_model);
    if (!m_model || !info.GetWatermark(&m_record)) return false;
    (void)m_model->GetOptionString("wmName", m_name);
    m_taken = true;
    return true;
}

void CWatermarkSnapshot::Restore()
{
    if (!m_taken) return;
    CWatermarkInfo info(m_model);
    info.SetWatermark(m_record);
    (void)info.Save();
    (void)m_model->SetOptionString("wmName", m_name);
    m_taken = false;
}

} // namespace Zqpf
