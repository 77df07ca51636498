#pragma once
// The booklet dialogs' limit on a folded and stapled subset: a subset may hold at most the
// device's "MaxBookletNumber" sheets (GetMaxBookletNumber). The divide and finishing groups and
// the folding dialog's fold types are bound through constraint handlers of their own that keep
// "SheetsPerSubsets" within that limit when a choice would exceed it:
//   CCstHandler_Divide         choosing "CustomSubsets" while a booklet is folded and stapled:
//                              for "KVL" a selection change naming its four causes, for every
//                              other page language a silent one; the subset size lowered
//   CCstHandler_BookletFinishing
//                              choosing "FoldAndStaple" for a "PS" booklet of custom subsets:
//                              silently lowered
//   CCstHandler_FoldingType    choosing "BiFoldAndStapleMultiple" for a "PS" booklet of custom
//                              subsets: silently lowered; and a fold group's title dimmed when
//                              both of its fold types are
// A limit of 0 or below (the device did not say, or its option carries no number) is no limit:
// nothing is lowered.

#include "framework/constraints/CCstHandler_Override.h"

#include <string>

namespace Zqpf {

class IDataMgr;

// The limit, when there is one (above 0); false otherwise.
bool GetBookletSubsetLimit(IDataMgr* data, int& limit);

// The wrapping of the booklet rules: the wrapped handler's answers, with the over-limit case
// added by `OverLimit`.
class CCstHandler_BookletLimit : public CCstHandler_Override
{
public:
    CCstHandler_BookletLimit(ICstHandler* handler, IDataMgr* data) : CCstHandler_Override(handler), m_data(data) {}

    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override;
    // The wrapped change; in the over-limit case "SheetsPerSubsets" = the limit added.
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;

protected:
    // Whether changing `feature` to `option` would put more sheets than the limit into a folded
    // and stapled subset.
    virtual bool OverLimit(const std::string& feature, const std::string& option) = 0;
    // The explanation of the over-limit case: a silent change.
    virtual void Explain(CWhyCstInfo& why);
    // "SheetsPerSubsets" above the limit (which exists).
    bool SheetsOverLimit(int& limit);

    IDataMgr* m_data;
};

class CCstHandler_Divide : public CCstHandler_BookletLimit
{
public:
    using CCstHandler_BookletLimit::CCstHandler_BookletLimit;

protected:
    bool OverLimit(const std::string& feature, const std::string& option) override;
    void Explain(CWhyCstInfo& why) override;
};

class CCstHandler_BookletFinishing : public CCstHandler_BookletLimit
{
public:
    using CCstHandler_BookletLimit::CCstHandler_BookletLimit;

protected:
    bool OverLimit(const std::string& feature, const std::string& option) override;
};

class CCstHandler_FoldingType : public CCstHandler_BookletLimit
{
public:
    using CCstHandler_BookletLimit::CCstHandler_BookletLimit;

    // For a fold group's title key (the table in the .cpp): 9 (dimmed) when the wrapped handler
    // dims both of the group's fold types, else 0; any other feature the wrapped answer.
    INT GetFeatureConstraintLevel(const char* feature) override;

protected:
    bool OverLimit(const std::string& feature, const std::string& option) override;
};

} // namespace Zqpf
