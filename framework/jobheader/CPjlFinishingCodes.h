#pragma once
// CPjlFinishingCodes: the staple and punch settings of a job as the printer's position and hole
// words, so that the staple and punch items of the PCL XL and KVL header and the extension lines
// of the PostScript job-information block give the same answer for the same settings.
//
// Words: holes "TWO", "THREE", "FOUR", "COIL"; punch positions "NONE", "LEFT", "TOP", "BOTTOM",
// "RIGHT"; staple positions "NONE", the corners "TOPLEFT", "BOTTOMLEFT", "TOPRIGHT",
// "BOTTOMRIGHT", and "LEFT", "TOP", "BOTTOM", "RIGHT" each followed by "DUAL" or "QUAD".
//
// It decides only the words; the items decide what they write. Every answer reads the options
// afresh from the borrowed manager; a setting that cannot be read (or reads empty) is never an
// error: it ends the rule that needed it, and the method answers false when no word was found.
// An option that no rule names gives no word. One thread at a time.

#include <string>
#include <string_view>

namespace Zqpf {

class IDeviceModelMgr;

class CPjlFinishingCodes
{
public:
    explicit CPjlFinishingCodes(IDeviceModelMgr* model);
    virtual ~CPjlFinishingCodes();

    // The hole word of "PunchHoleInMenu"; false (and an empty word) for "None" and every
    // option without holes.
    bool GetPunchHoles(std::string& word) const;
    // The punch position: "NONE" for no punching; with mixed paper sizes by the largest size,
    // the fitted orientation or the orientation; else by the position of "2Staple".
    bool GetPunchPosition(std::string& word) const;
    // The staple position: "NONE" for no stapling; else by "StapleInMenu" (one, two or four
    // staples) and the position settings, which mixed paper sizes replace by the orientation.
    bool GetStaplePosition(std::string& word) const;

private:
    bool Read(const char* feature, std::string& value) const;
    bool Is(const char* feature, std::string_view keyword) const;
    bool IsMixedSizePrint() const;
    bool IsLargeMixedSize() const;
    // Mixed sizes fitted to one orientation: "pfsst_MixSizeSettingPattern" "Second" and
    // "FitToOrientation" "On".
    bool IsFittedMixedSize() const;
    // Whether the printed sheet stands upright: "Orientation", turned by the N-up counts that
    // turn the sheet (2, 6, 8 and 32 up).
    bool IsSheetPortrait() const;
    bool GetStaple1Position(std::string& word) const;
    bool GetStaple2Position(std::string& word) const;
    bool GetStaple4Position(std::string& word) const;
    bool GetMixedStaple1Position(std::string& word) const;
    bool GetMixedStaple2Position(std::string& word) const;
    bool GetMixedStaple4Position(std::string& word) const;
    bool GetFittedMixedStaplePosition(const std::string& staple, std::string& word) const;

    IDeviceModelMgr* m_model;
};

} // namespace Zqpf
