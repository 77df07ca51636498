#pragma once
// The Basic tab ("TAB_T013_Basic", "TAB_T013_Basic_Orsky") and the Paper/Output tab
// ("TAB_T003_PaperOutput"): tabs that, once initialised, start the printer's status link while
// the driver talks to the device of the "MN" feature set, and that on validation also check the
// settings the job type needs (a failed check posts the settings-changed notice). An apply that
// went through keeps the applied settings as the favourite "Previous".

#include "ui/controls/display/CDspTab.h"
#include "ui/sheets/bidi/CBidiADCInitializer.h"

namespace Zqpf {

// Keeps the current settings as the favourite "Previous" through the favourites command (its
// settings cleared, then every feature of the command's list written; secrets are never in that
// list). Nothing for a "PS" printer or in a protected browser process. Write failures are not
// reported: the apply stands without its favourite.
void SavePreviousFavorite(IDataMgr* data);

class CTabBasic : public CDspTab
{
public:
    CTabBasic(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);

    LRESULT OnInitDialog(CMsgInfo& message) override;
    bool Validate() override;
    // The base apply; when it went through, the favourite "Previous".
    LRESULT OnApply(CMsgInfo& message) override;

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
    // The base apply; when it went through, the favourite "Previous".
    LRESULT OnApply(CMsgInfo& message) override;

    CBidiADCInitializer& BidiLink() { return m_bidi; }

private:
    CBidiADCInitializer m_bidi;
};

} // namespace Zqpf
