#pragma once
// The controls bound through the poster handler (CCstHandler_Poster): the KVL page layout
// ("RBN_D061_PageLayout") and the poster mode ("CMB_D061_PosterMode"); the KVL paper-size boxes
// of the Basic tab are the paper controls' CComboBox_PaperSizeKVL. Each makes its handler when it
// is bound and keeps it until it goes.

#include "ui/featurectrls/poster/CCstHandler_Poster.h"

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/radios/CRadioButtons.h"

#include <memory>

namespace Zqpf {

class CCtrlBase;

// Binds `control`'s entry feature through a new poster handler kept in `handler`; `bound` is the
// base binding's answer, which it answers.
bool BindThroughPoster(CCtrlBase& control, IDataMgr* data, std::unique_ptr<CCstHandler_Poster>& handler,
                       bool bound);

class CRadioButtons_PageLayoutKVL : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    ~CRadioButtons_PageLayoutKVL() override;

    bool InitControl(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_Poster> m_handler;
};

class CIconicComboBox_PosterMode : public CIconicComboBox
{
public:
    using CIconicComboBox::CIconicComboBox;
    ~CIconicComboBox_PosterMode() override;

    bool InitControl(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_Poster> m_handler;
};

} // namespace Zqpf
