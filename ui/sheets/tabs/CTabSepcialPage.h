#pragma once
// The special-pages tab ("TAB_T010_SpecialPages") and the fax tab ("TAB_T012_Fax").
//
// CTabSepcialPage: each activation first runs the special-page rules with the covers, inserts
// and exceptions dialogs counted as open (so that the options those dialogs would dim are
// known) and reloads the sheet's special-pages list from "SpecialPagesSummary" and
// "NumberInSequence"; each time it is left, the special-page rules run over the list with the
// capability lists of the model, before the tab's own leaving.
//
// CTabFax: "IsOpenFaxTab" is "True" from its activation for as long as the page stays shown:
// a page that refuses to be left keeps it, a page that is left sets it to "False", so that the
// description's rules for the open fax tab apply exactly while it is in front.

#include "ui/controls/display/CDspTab.h"

namespace Zqpf {

class CTabSepcialPage : public CDspTab
{
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& message) override;
    LRESULT OnKillActive(CMsgInfo& message) override;
};

class CTabFax : public CDspTab
{
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& message) override;
    LRESULT OnKillActive(CMsgInfo& message) override;
};

} // namespace Zqpf
