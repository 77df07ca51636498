#pragma once
// The defaults commands: a Defaults button puts the features of its tab or dialog back to their
// "DefaultOption" (CUICmd_Default and its variants), or every feature of the sheet
// (CUICmd_DefaultAll).
//
// Which features a reset may touch: only those of this sheet's kind (the printer-properties sheet
// resets printer properties only, the document sheet the others); only those whose value is kept
// somewhere (a keyword map, or an "*OEMDataType:" other than "NODATA"); never the header and
// footer features while the administrator keeps them ("IsEnableChangeHF" "True").
//
// CUICmd_Default collects the features shown by the item, by the display items below it when the
// item is a tab of a sheet, and by the few dialogs and menus that belong with it; then it resets
// those that differ from their default through the rules, in at most two passes (the second
// catches what the first pass's rules moved away again). CUICmd_DefaultAll resets a few features
// through the rules, then every other feature directly, and lets the document sheet's opening
// rules run again.
//
// The tab names of both sheets are gathered once per description and kept for the process: sheets
// of several printers may run on several UI threads of one application, so they are gathered
// under a lock. Otherwise one UI thread.

#include "ui/controls/commands/CUICommand.h"

#include <list>
#include <string>
#include <vector>

namespace Zqpf {

using CFeatureList = std::vector<std::string>;

class CUICmd_DefaultBase : public CUICommand
{
public:
    // `sheetKind`: the owner's (1 the document sheet); `all`: 1 for CUICmd_DefaultAll.
    CUICmd_DefaultBase(IDataMgr* data, INT sheetKind, INT all, std::string item);
    ~CUICmd_DefaultBase() override;

    // 1.
    INT64 Execute() override = 0;
    virtual void RemoveInvocationFeatures(CFeatureList& features);
    virtual void RemoveFeaturesWithoutData(CFeatureList& features);
    virtual void RemoveTemporaryFeatures(CFeatureList& features);
    // A keyword map, or an "*OEMDataType:" other than "TEMPORARY".
    virtual bool IsResettable(const std::string& feature);
    // Each feature to its default: through the rules (silently) with `throughRules`, else directly.
    virtual void ResetFeatures(const CFeatureList& features, bool throughRules);
    virtual bool IsStringListType(const std::string& feature);
    virtual bool IsByteListType(const std::string& feature);
    virtual void ResetTextFeature(const std::string& feature);
    virtual void ResetOptionFeature(const std::string& feature, bool throughRules);
    // A keyword map, or an "*OEMDataType:" other than "NODATA".
    virtual bool HasData(const std::string& feature);
    virtual bool IsInvocationFeature(const std::string& feature);

    // The features of this sheet's kind only.
    void FilterPrinterPropertyFeatures(CFeatureList& features);
    // Drops the features whose value lies outside the driver ("*OEMDataType:" "EXTERNAL").
    void FilterExternalFeatures(CFeatureList& features);
    // Drops the header and footer features while "IsEnableChangeHF" is "True".
    void ExcludeHeaderFooterFeatures(CFeatureList& features);

protected:
    bool FirstAttribute(const std::string& feature, const std::string& attribute, std::string& value);
    bool IsListType(const std::string& feature, const char* base);

    IDataMgr* m_data;
    INT m_sheetKind;
    INT m_all;
    std::string m_item;
};

class CUICmd_Default : public CUICmd_DefaultBase
{
public:
    CUICmd_Default(IDataMgr* data, INT sheetKind, std::string item);
    // As the special-page and watermark commands are built: with the flag, 0.
    CUICmd_Default(IDataMgr* data, INT sheetKind, INT flag, std::string item);

    INT64 Execute() override;
    // The item, the display items below it when it is a sheet's tab, and the dialogs and menus
    // that belong with it; new names go in front.
    virtual void CollectItems(const std::string& item, std::list<std::string>& items);
    // The features bound to the entries below the item (menus and trees searched too) and the
    // item's fixed extras.
    virtual void CollectItemFeatures(const std::string& item, CFeatureList& features);
    // Appends the features whose current option differs from their default; their count.
    virtual size_t CollectChangedFeatures(const CFeatureList& features, CFeatureList& changed);
    virtual void BuildResetList(CFeatureList& features);

protected:
    // The changed features back to their defaults through the rules, in at most two passes.
    void ResetInTwoPasses(const CFeatureList& features);
};

class CUICmd_DefaultAll : public CUICmd_DefaultBase
{
public:
    CUICmd_DefaultAll(IDataMgr* data, INT sheetKind);

    INT64 Execute() override;
    virtual void CollectAllFeatures(CFeatureList& features);
    // The document sheet's opening rules ("DocProp", "OPEN") set again.
    virtual void ApplyOpenRules();
};

class CUICmd_Default_PrintPosition : public CUICmd_Default
{
public:
    using CUICmd_Default::CUICmd_Default;
    void BuildResetList(CFeatureList& features) override;
};

class CUICmd_Default_TransparencySeparators : public CUICmd_Default
{
public:
    using CUICmd_Default::CUICmd_Default;
    void BuildResetList(CFeatureList& features) override;
};

class CUICmd_Default_FuncID1646 : public CUICmd_Default
{
public:
    using CUICmd_Default::CUICmd_Default;
    void BuildResetList(CFeatureList& features) override;
};

// The special-page dialogs' defaults: their features (outside ones dropped for a sheet's tab),
// without the advanced paper-selection switches, in two passes; the header and footer features
// are no concern of theirs. While several inserts or exceptions are edited together their page
// lists ("InsertPages", "ExceptionPages") are kept.
class CUICmd_Default_SP : public CUICmd_Default
{
public:
    using CUICmd_Default::CUICmd_Default;
    INT64 Execute() override;
};

// The watermark and form tab's defaults: the item and every display item below it, whatever the
// printer's page language.
class CUICmd_Default_T014 : public CUICmd_Default
{
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectItems(const std::string& item, std::list<std::string>& items) override;
};

} // namespace Zqpf
