#pragma once
// CCstHandler_OutputBin: the handler that re-chooses the output bin. Its ChangeOption follows
// no rule: it reads the output configuration of the settings (the installed finisher, the
// output method, stapling, punching, folding, covers and separators from the interposer, perfect
// binding ...), chooses the default bin for it and proposes ("OutputBin", bin) as the only
// final solution when that differs from the current "OutputBin". Every other operation is the
// wrapped handler's.
//
// The sheet's confirmation and the print preparation build one around their handler when the
// settings are applied, call ChangeOption with empty texts and write the one proposed pair.
// Both the wrapped handler and the device model manager are borrowed. One thread at a time.

#include "framework/constraints/CCstHandler_Override.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDeviceModelMgr;

// The output configuration of the settings, as the bin choice reads it.
struct COutputConfiguration
{
    // "Finisher": None 0, Light 1, BFinisher 2, CFinisher 3, DFinisher 4, CFinisherBooklet 5,
    // DFinisherFold 6, SBFinisher 7, AFinisher 10, C3Finisher 16, any other 15.
    BYTE finisher = 0;
    BYTE stacker = 0;             // "Stacker" is not "False" (a model without the feature has one)
    BYTE outputMethod = 0;        // "OutputMethod": None 0, LargeStack 1, FaceUp 2, MailBin1..10 3..12,
                                  // FaceDown 13, Top 14, HCStack 18; any other 0
    BOOL offsetCatchTray = FALSE; // "OffsetCatchTray" is "True"
    BYTE offsetStacking = 0;      // "OffsetStacking" is not "None"
    BYTE stapleCode = 0;          // GetStapleCode: 0 none, 11 fold and staple
    BYTE pageLayout = 0;          // "PageLayout": None 0, Poster 1, any other 2
    BOOL foldAndStaple = FALSE;   // "BookletFinishing" is "FoldAndStaple"
    BYTE punchCode = 0;           // GetPunchCode: 0 none
    BYTE foldingCode = 0;         // GetFoldingCode
    BOOL innerOutputTray = FALSE; // "InnerOutputTray" is "True"
    BOOL interposerUsed = FALSE;  // a cover or separator from the interposer
    BOOL coilPunch = FALSE;       // "PunchHoleInMenu" is "CoilPunch" or "CoilPunchTab"
    BOOL perfectBinding = FALSE;  // "EnablePerfectBinding" is "True"
};

class CCstHandler_OutputBin : public CCstHandler_Override
{
public:
    CCstHandler_OutputBin(ICstHandler* handler, IDeviceModelMgr* manager);
    ~CCstHandler_OutputBin() override;

    // Proposes ("OutputBin", the default bin) in *solutions when that differs from the current
    // "OutputBin"; true. The feature and the option are not read.
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;

    // The configuration of the current settings (options that cannot be read read as empty).
    void CollectOutputConfiguration(COutputConfiguration& record);
    // The default bin for `record`; true.
    bool ChooseDefaultOutputBin(const COutputConfiguration& record, std::string& bin);

private:
    // The current option, empty when it cannot be read.
    std::string Read(const char* feature);
    // The current option; false when it cannot be read.
    bool TryRead(const char* feature, std::string& option);

    IDeviceModelMgr* m_manager;
};

} // namespace Zqpf
