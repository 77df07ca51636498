#pragma once
// The colour-profile page ("CTAB_C002_ProFileSettings") of a dialog with pages; until its own
// behaviour comes it is a page as every page is.

#include "ui/controls/display/CDspTab.h"

namespace Zqpf {

class CDlgProFileSettings : public CDspPropPage
{
public:
    using CDspPropPage::CDspPropPage;
};

} // namespace Zqpf
