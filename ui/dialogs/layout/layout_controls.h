#pragma once
// The display information of the layout tab's page-layout group and image-order boxes, and the
// rules those controls and the layout tab's Defaults share.
//
// The page-layout group lists every option of its feature but "Booklet": a booklet is chosen by
// the booklet settings ("BookletLayout" "On"), and while it is chosen applying the group keeps
// "Booklet", whatever button is picked. With "PageLayout" "Booklet" the group selects its first
// button.
//
// With two pages a sheet the page order is said in words of its own (plug-in texts 13423 for
// "Regular_Horz" and 13424 for "Converse_Horz"); with any other count each order shows its own
// name.

#include "ui/controls/info/CDspInfo.h"

#include <string>

namespace Zqpf {

class CButton;
class CComboBox;
class CToolTip;

class CDspInfo_ImageOrder : public CDspInfo_Select
{
public:
    CDspInfo_ImageOrder(IDataMgr* data, std::u16string regularHorz, std::u16string converseHorz);
    ~CDspInfo_ImageOrder() override;

    const std::u16string& GetOptionDisplayName(INT index) const override;

private:
    std::u16string m_regularHorz;
    std::u16string m_converseHorz;
};

class CDspInfo_PageLayout : public CDspInfo_Select
{
public:
    using CDspInfo_Select::CDspInfo_Select;

    // The binding; when it changed, the feature's options but "Booklet", in the model's order.
    bool SetFeature(const std::string& name) override;
    // The current option's entry, the first one when it is not listed; whether it changed.
    bool ReloadValue() override;
    // "Booklet" while "BookletLayout" is "On" (true also when it stands already); otherwise the
    // selected entry, when the model holds another option.
    bool ApplyValue() override;
};

// The image-order boxes' binding (the plain and the iconic box): their own display information
// with texts 13423 and 13424, the tool tip, and the box hidden when its feature is not in the
// model (false then).
bool BindImageOrderBox(CComboBox& box, IDataMgr* data, CToolTip* toolTip);

// The Defaults of the layout tab: for the page languages "PS" and "PCL" the features whose
// "*OEMDataType:" is "EXTERNAL" keep their values, for every other the button's plain defaults.
// The favourite's name is left as it is.
void ExecuteLayoutDefaults(CButton& button, IDataMgr* data);

} // namespace Zqpf
