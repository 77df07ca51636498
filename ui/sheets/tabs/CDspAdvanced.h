#pragma once
// The Advanced tab of the printing preferences ("TAB_T007_Advanced") and the advanced
// configuration tab of the printer properties ("TAB_T008_AdvancedConfiguration"): tree tabs
// whose items are those of their layout's tree. Both check their items with the data manager's
// constraint handler and keep a plain subclass on their page window; the sheet's factory runs
// LoadTabName right after it makes them.

#include "ui/controls/tree/CDspTreeTab.h"

namespace Zqpf {

class CDspAdvanced : public CDspTreeTab
{
public:
    using CDspTreeTab::CDspTreeTab;
};

class CDspAdvancedConfiguration : public CDspTreeTab
{
public:
    using CDspTreeTab::CDspTreeTab;
};

} // namespace Zqpf
