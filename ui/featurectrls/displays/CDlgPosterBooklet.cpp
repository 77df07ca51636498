/*
 * Mirrors the open state of a dialog and a property page into model options. On opening, the flag
 * is written before the base handler runs, so that handler already works with "True". On leaving
 * the page, the base handler decides first.
 */
#include "ui/featurectrls/displays/CDlgPosterBooklet.h"

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

CDlgPosterBooklet::~CDlgPosterBooklet()
{
    if (m_data) (void)m_data->SetOptionString("IsOpenPosterBookletDialog", "False");
}

LRESULT CDlgPosterBooklet::OnInitDialog(CMsgInfo& message)
{
    if (m_data) (void)m_data->SetOptionString("IsOpenPosterBookletDialog", "True");
    return CDspDlg::OnInitDialog(message);
}

LRESULT CPropPageEdgeErase::OnSetActive(CMsgInfo& message)
{
    if (m_data) (void)m_data->SetOptionString("IsOpenEdgeErasePropPage", "True");
    return CDspPropPage::OnSetActive(message);
}

LRESULT CPropPageEdgeErase::OnKillActive(CMsgInfo& message)
{
    if (const LRESULT stays = CDspPropPage::OnKillActive(message)) return stays;
    if (m_data) (void)m_data->SetOptionString("IsOpenEdgeErasePropPage", "False");
    return 0;
}

} // namespace Zqpf
