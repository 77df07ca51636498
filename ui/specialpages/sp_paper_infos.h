#pragma once
// What the paper controls of the special pages share: the option lists of the paper menus and
// combos (the text of a custom size filled into "SpecifySize", and in the no-change form a
// leading "NoChange" entry backed by the flag feature "<feature>NoChange"), and the constraint
// handler of the cover options, which puts the back cover on the front cover's paper when both
// covers are to be the same.

#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>
#include <string>

namespace Zqpf {

class IDataMgr;

// The first paper's features and their second-paper partners, in the order of every copy
// between them: size, type, colour, inserter, advanced-selection flag.
struct CSPPaperPair
{
    const char* first;
    const char* second;
};
inline constexpr CSPPaperPair kSPPaperPairs[] = {
    {"SPPaperSize", "SPPaperSize2nd"},
    {"SPPaperType", "SPPaperType2nd"},
    {"SPPaperColor", "SPPaperColor2nd"},
    {"SPTray8Inserter", "SPTray8Inserter2nd"},
    {"OpenSPAdvancedPaperSelection", "OpenSPAdvancedPaperSelection2nd"},
};

// The option list of a special page's paper feature.
class CDspInfo_SPPaper : public CDspInfo_Select
{
public:
    using CDspInfo_Select::CDspInfo_Select;

    // "SpecifySize" shows the stored custom width and length (tenths dropped) in its display
    // text's two text places, width first; every other entry its own display name.
    const std::u16string& GetOptionDisplayName(INT index) const override;

private:
    mutable std::u16string m_sizeText;
};

// The option list with the entry "NoChange" (plug-in string 54210) in front, current while the
// flag feature reads "On". The flag is written straight into the model; "NoChange" is never
// written as an option of the paper feature.
class CDspInfo_NoChange : public CDspInfo_Select
{
public:
    using CDspInfo_Select::CDspInfo_Select;

    // The base binding; a new binding names the flag feature.
    bool SetFeature(const std::string& name) override;
    // Entry 0 while the flag reads "On", else the model's option.
    bool ReloadValue() override;
    bool ApplyValue() override;
    bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex) override;
    const std::u16string& GetOptionDisplayName(INT index) const override;
    // The feature's options behind the entry "NoChange".
    bool BuildOptionList(std::vector<CDspOption>& list) override;

    virtual const std::string& GetNoChangeFeatureName() const;

private:
    bool IsFlagOn() const;
    void SetFlag(const char* value);

    std::string m_noChangeFeature;
    mutable std::u16string m_sizeText;
};

// The caller owns the result; no constraint handler of their own.
std::unique_ptr<CDspInfo> CreateSPPaperDisplayInfo(IDataMgr* data);
std::unique_ptr<CDspInfo> CreateNoChangeDisplayInfo(IDataMgr* data);

// Whether changing `feature` to `option` makes both covers one ("CoverOptions" from "FrontOnly"
// or "BothDifferent" to "Both").
bool IsCoverChangeToBoth(IDataMgr* data, const char* feature, const char* option);

// The handler of the cover-options combo: a change to "Both" from a front-only or two-paper
// choice is carried out silently, with the front cover's paper copied to the back cover in the
// same change.
class CCstHandler_CoverOptions : public CCstHandler_Override
{
public:
    CCstHandler_CoverOptions(ICstHandler* handler, IDataMgr* data) : CCstHandler_Override(handler), m_data(data) {}

    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override;
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;

private:
    IDataMgr* m_data;
};

// The handler of the insert options and the page lists: disabled (DIMOUT) while several pages
// are edited together, else as the wrapped handler says.
class CCstHandler_InsertOptions : public CCstHandler_Override
{
public:
    CCstHandler_InsertOptions(ICstHandler* handler, IDataMgr* data) : CCstHandler_Override(handler), m_data(data) {}

    INT GetFeatureConstraintLevel(const char* feature) override;

private:
    IDataMgr* m_data;
};

} // namespace Zqpf
