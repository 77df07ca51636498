/*
 * Lets a control answer through a poster handler of its own: the base class binds first, then the
 * attached information is replaced by one that borrows the new handler. Because of that loan, the
 * information has to be detached before its handler is replaced or destroyed.
 */
#include "ui/featurectrls/poster/poster_controls.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

bool BindThroughPoster(CCtrlBase& control, IDataMgr* data, std::unique_ptr<CCstHandler_Poster>& handler,
                       bool bound)
{
    // Without data or a base binding, the control keeps what the base left and no handler is made.
    if (!bound || !data) return bound;
    // The information that borrows the previous handler goes before it.
    control.SetAttachedObject(nullptr);
    handler = std::make_unique<CCstHandler_Poster>(data->GetCstHandler(), data, control.GetControlWindow());
    std::string feature;
    if (!data->GetFeature(control.GetName(), feature)) feature.clear();
    control.SetAttachedObject(CDspInfo::Create(data, feature, handler.get()));
    return true;
}

CRadioButtons_PageLayoutKVL::~CRadioButtons_PageLayoutKVL()
{
    // The handler member is destroyed before the base class part, which would otherwise still hold
    // information that points to it.
    SetAttachedObject(nullptr);
}

bool CRadioButtons_PageLayoutKVL::InitControl(CToolTip* toolTip)
{
    // A control that is already bound keeps its handler and information.
    if (GetAttachedObject() && m_handler) return true;
    return BindThroughPoster(*this, m_data, m_handler, CRadioButtons::InitControl(toolTip));
}

CIconicComboBox_PosterMode::~CIconicComboBox_PosterMode()
{
    SetAttachedObject(nullptr);
}

bool CIconicComboBox_PosterMode::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_handler) return true;
    return BindThroughPoster(*this, m_data, m_handler, CIconicComboBox::InitControl(toolTip));
}

} // namespace Zqpf
