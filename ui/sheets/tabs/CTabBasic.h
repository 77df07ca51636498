#pragma once
// The Basic tab ("TAB_T013_Basic", "TAB_T013_Basic_Orsky") and the Paper/Output tab
// ("TAB_T003_PaperOutput"): tabs that, once initialised, start the printer's status link while
// the driver talks to the device of the "MN" feature set, and that on validation also check the
// settings the job type needs (a failed check posts the settings-changed notice).

#include "ui/controls/display/CDspTab.h"
#include "ui/sheets/bidi/CBidiADCInitializer.h"

namespace Zqpf {

class CTabBasic : public CDspTab
{
public:
    CTabBasic(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);

    LRESULT OnInitDialog(CMsgInfo& message) override;
    bool Validate() override;

    CBidiADCInitializer& BidiLink() { return m_bidi; }

private:
    CBidiADCInitializer m_bidi;
};

class CTabPaperOutput : public CDspTab
{
public:
    CTabPaperOutput(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);

    LRESULT OnInitDialog(CMsgInfo& message) override;
    bool Validate() override;

    CBidiADCInitializer& BidiLink() { return m_bidi; }

private:
    CBidiADCInitializer m_bidi;
};

} // namespace Zqpf
