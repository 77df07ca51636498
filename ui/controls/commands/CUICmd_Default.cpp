/*
 * Puts print settings back to the `DefaultOption` of their features, for a tab, a dialog or the
 * whole sheet. The tab and dialog commands gather the layout items below their own, collect the
 * features bound to them, filter that list and reset what differs in at most two passes through
 * the constraint rules. CUICmd_DefaultAll starts from the model's full list of names instead,
 * writes defaults directly and lets the opening rules correct them afterwards. The Execute methods
 * return 1 even without a data manager, so the result does not tell whether anything was reset.
 */
#include "ui/controls/commands/CUICmd_Default.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/splist/page_list.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/layout_types.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace Zqpf {

namespace {

// Keeps the list free of duplicates and in order of first appearance, so a feature bound to
// several controls is reset once in a pass.
void Add(CFeatureList& features, const std::string& feature)
{
    if (std::find(features.begin(), features.end(), feature) == features.end()) features.push_back(feature);
}

void Remove(CFeatureList& features, const std::string& feature)
{
    features.erase(std::remove(features.begin(), features.end(), feature), features.end());
}

template <typename Test> void RemoveIf(CFeatureList& features, Test test)
{
    features.erase(std::remove_if(features.begin(), features.end(), test), features.end());
}

// The layout kind of a tree's node, whose entries a reset searches as a menu's or a tree's.
constexpr INT kLayoutNode = 30;

// The header and footer features that the administrator may keep out of the user's reach.
constexpr const char* kHeaderFooterFeatures[] = {"HFUserNameToPrint",
                                                 "HFUserIDToPrint",
                                                 "HFDocNameToPrint",
                                                 "HFPageNumberToPrint",
                                                 "HFDateToPrint",
                                                 "HFTimeToPrint",
                                                 "HFUserNamePosition",
                                                 "HFUserIDPosition",
                                                 "HFDocNamePosition",
                                                 "HFPageNumberPosition",
                                                 "HFDatePosition",
                                                 "HFTimePosition",
                                                 "HFFont",
                                                 "HFFontSize",
                                                 "HFFontBold",
                                                 "HFFontItalic",
                                                 "HFFontColor"};

// Variables of the session that no defaults reset touches.
constexpr const char* kSessionVariables[] = {
    "DecimalComma",         "IsEnableChangeHF",  "IsIEProtectedProcess", "CapsPapersChanged",
    "CapsInputBinsChanged", "CapsExtentChanged", "CapsOtherChanged",     "CapsbilitiesNotDefault"};

// The tab names of both sheets of a description, gathered once under the lock: sheets of several
// printers may reach it from their own UI threads at once.
std::vector<std::string> SheetTabs(IDataMgr* data)
{
    // Keyed by the description's address, with null as a key of its own, shared by managers
    // without a description. The lock is held while the names are gathered, so another thread
    // cannot meet a half-filled entry, and the returned copy is made before it is released.
    static std::mutex lock;
    static std::map<const CDeviceDescription_PlugIn*, std::vector<std::string>> tabs;
    IDeviceModelMgr* model = data->GetDeviceModelMgr();
    const CDeviceDescription_PlugIn* description = model ? model->GetPlugInDescription() : nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = tabs.find(description);
    if (found != tabs.end()) return found->second;
    std::vector<std::string>& names = tabs[description];
    for (const char* sheet : {"DOCPROP", "DEVPROP"}) {
        std::list<std::string> list;
        data->EnumTabs(sheet, list);
        names.insert(names.end(), list.begin(), list.end());
    }
    return names;
}

// The entries directly below `item` in file order; none for a name the layout does not hold (the
// fixed companions of a dialog may be missing from a printer's layout).
std::list<std::string> EntriesBelow(IDataMgr* data, const std::string& item)
{
    std::list<std::string> entries;
    try {
        data->EnumLayout(item, entries, true);
    } catch (const std::invalid_argument&) {
        entries.clear();
    }
    return entries;
}

} // namespace

// --- the base ----------------------------------------------------------------------------------

CUICmd_DefaultBase::CUICmd_DefaultBase(IDataMgr* data, INT sheetKind, INT all, std::string item)
    : m_data(data), m_sheetKind(sheetKind), m_all(all), m_item(std::move(item))
{
}

CUICmd_DefaultBase::~CUICmd_DefaultBase() = default;

// True means the attribute could be read, even with an empty list, which gives an empty value; a
// bare attribute thus counts as present. On failure `value` is left as it was, so callers look at
// the result first.
bool CUICmd_DefaultBase::FirstAttribute(const std::string& feature, const std::string& attribute,
                                        std::string& value)
{
    std::list<std::string> values;
    if (!m_data || FAILED(m_data->GetFeatureAttributeString(feature, attribute, values))) return false;
    value = values.empty() ? std::string() : values.front();
    return true;
}

void CUICmd_DefaultBase::RemoveInvocationFeatures(CFeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return IsInvocationFeature(feature); });
}

void CUICmd_DefaultBase::RemoveFeaturesWithoutData(CFeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return !HasData(feature); });
}

void CUICmd_DefaultBase::RemoveTemporaryFeatures(CFeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return !IsResettable(feature); });
}

bool CUICmd_DefaultBase::IsResettable(const std::string& feature)
{
    std::string value;
    if (FirstAttribute(feature, "*GPDKeywordMap:", value) ||
        FirstAttribute(feature, "*PPDKeywordMap:", value))
        return true;
    return FirstAttribute(feature, "*OEMDataType:", value) && value != "TEMPORARY";
}

// A keyword map is enough. Without one the feature needs an `*OEMDataType:` other than NODATA, so
// a feature with neither attribute counts as having no data and drops out of the reset.
bool CUICmd_DefaultBase::HasData(const std::string& feature)
{
    std::string value;
    if (FirstAttribute(feature, "*GPDKeywordMap:", value) ||
        FirstAttribute(feature, "*PPDKeywordMap:", value))
        return true;
    return FirstAttribute(feature, "*OEMDataType:", value) && value != "NODATA";
}

bool CUICmd_DefaultBase::IsInvocationFeature(const std::string& feature)
{
    std::string value;
    return FirstAttribute(feature, "*InvocationFeature:", value) && value == "True";
}

// Tests for a base type with a count: `STR(64)` splits into `STR` and `64` and matches `STR`,
// while a bare `STR` gives one part and does not. `m_data` needs no check after FirstAttribute,
// which fails without it.
bool CUICmd_DefaultBase::IsListType(const std::string& feature, const char* base)
{
    std::string type;
    if (!FirstAttribute(feature, "*DataType:", type)) return false;
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    const CDeviceDescription_PlugIn* description = model ? model->GetPlugInDescription() : nullptr;
    std::list<std::string> parts;
    // "STR(64)": the base type and its count.
    if (!description || !description->SplitList(type.c_str(), &parts)) return false;
    return parts.size() > 1 && parts.front() == base;
}

bool CUICmd_DefaultBase::IsStringListType(const std::string& feature)
{
    return IsListType(feature, "STR");
}

bool CUICmd_DefaultBase::IsByteListType(const std::string& feature)
{
    return IsListType(feature, "BYTE");
}

// A text without a `DefaultOption` is emptied, whereas ResetOptionFeature leaves an option without
// one as it is.
void CUICmd_DefaultBase::ResetTextFeature(const std::string& feature)
{
    std::string value;
    if (!FirstAttribute(feature, "DefaultOption", value)) value.clear();
    m_data->SetOptionW(feature, Utf8ToWString(value));
}

void CUICmd_DefaultBase::ResetOptionFeature(const std::string& feature, bool throughRules)
{
    std::string value;
    std::string current;
    if (!FirstAttribute(feature, "DefaultOption", value)) return;
    m_data->GetOptionString(feature, current);
    if (current == value) return;
    // With `throughRules` the change goes through the constraint handler, which may move other
    // features too. The direct write does not involve that handler here.
    if (throughRules)
        m_data->ApplyOptionChangeQuietly(feature, value, m_data->GetCstHandler());
    else
        m_data->SetOptionString(feature, value);
}

void CUICmd_DefaultBase::ResetFeatures(const CFeatureList& features, bool throughRules)
{
    if (!m_data) return;
    for (const std::string& feature : features) {
        if (feature == "SpecialPagesSummary") {
            CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
            // If the list cannot be emptied, the stored summary stays as it is. Otherwise the
            // summary is packed last, after the pages are gone and the action is noted, so the
            // stored data matches the emptied list.
            if (!list->DeleteAllAndSync(m_data)) continue;
            const INT action = CSP_ListViewDisplayInfo::kOpDeleteAll;
            list->SetLastAction(&action);
            UINT32 size = 0;
            const BYTE* packed = list->GetSummaryData(&size);
            m_data->SetFeatureData(feature, packed, size);
        } else if (IsStringListType(feature)) {
            ResetTextFeature(feature);
        } else {
            ResetOptionFeature(feature, throughRules);
        }
    }
}

// Sheet kind 1 drops the printer properties, and other kinds keep nothing else. A feature without
// `*Featuretype:` counts as no printer property: it stays on sheet 1 and is dropped on the others.
void CUICmd_DefaultBase::FilterPrinterPropertyFeatures(CFeatureList& features)
{
    const bool documentSheet = m_sheetKind == 1;
    RemoveIf(features, [&](const std::string& feature) {
        std::string type;
        const bool printerProperty =
            FirstAttribute(feature, "*Featuretype:", type) && type == "PRINTER_PROPERTY";
        return documentSheet ? printerProperty : !printerProperty;
    });
}

void CUICmd_DefaultBase::FilterExternalFeatures(CFeatureList& features)
{
    RemoveIf(features, [&](const std::string& feature) {
        std::string type;
        return FirstAttribute(feature, "*OEMDataType:", type) && type == "EXTERNAL";
    });
}

void CUICmd_DefaultBase::ExcludeHeaderFooterFeatures(CFeatureList& features)
{
    std::string value;
    // The names leave the list when the option reads exactly `True`. With another value, or when
    // it cannot be read, they stay and are reset like the rest.
    if (!m_data || FAILED(m_data->GetOptionString("IsEnableChangeHF", value)) || value != "True") return;
    for (const char* feature : kHeaderFooterFeatures) Remove(features, feature);
}

// --- a tab's or a dialog's defaults ------------------------------------------------------------

CUICmd_Default::CUICmd_Default(IDataMgr* data, INT sheetKind, std::string item)
    : CUICmd_DefaultBase(data, sheetKind, 0, std::move(item))
{
}

CUICmd_Default::CUICmd_Default(IDataMgr* data, INT sheetKind, INT flag, std::string item)
    : CUICmd_DefaultBase(data, sheetKind, flag, std::move(item))
{
}

// Front insertion turns the order round: a tab with dialogs D1 and D2 gives D2, D1, tab, so
// features of items found last come first in the reset. An item that is no tab is not searched for
// descendants; two dialogs get fixed companions instead, and one missing from the layout yields no
// entries. `m_data` must not be null, which Execute checks.
void CUICmd_Default::CollectItems(const std::string& item, std::list<std::string>& items)
{
    items.push_front(item);
    std::string pdl;
    if (SUCCEEDED(m_data->GetOptionString("PDLKind", pdl)) && pdl == "KVL") return;
    const std::vector<std::string> tabs = SheetTabs(m_data);
    if (std::find(tabs.begin(), tabs.end(), item) != tabs.end()) {
        std::list<std::string> below;
        m_data->EnumDescendants(item, below, false);
        for (const std::string& name : below) items.push_front(name);
    }
    if (item == "DLG_D036_AddInserts") {
        items.push_front("DLG_D039_SPAdvancedPaperSelection");
        items.push_front("MN_InsertSelectPaper");
    } else if (item == "DLG_D037_AddExceptions") {
        items.push_front("DLG_D039_SPAdvancedPaperSelection");
        items.push_front("MN_ExceptionSelectPaper");
    }
}

// Entries nested in a menu, tree or node are visited before the features of the entry itself are
// added, so inner features come first. Add keeps the first place of a repeated one.
void CUICmd_Default::CollectItemFeatures(const std::string& item, CFeatureList& features)
{
    for (const std::string& entry : EntriesBelow(m_data, item)) {
        const INT kind = m_data->GetLayoutTypeID(entry);
        // Menus, trees and their nodes hold entries of their own.
        if (kind == LayoutType::kMenu || kind == LayoutType::kTree || kind == kLayoutNode)
            CollectItemFeatures(entry, features);
        std::vector<std::string> bound;
        m_data->GetFeatures(entry, bound);
        for (const std::string& feature : bound) Add(features, feature);
    }
    // These names are added by hand, beside what the entries are bound to; the later filters can
    // still drop them. The numbers have two digits: SeparatorLocation01 to SeparatorLocation20.
    if (item == "DLG_D008_SeparatorsCovers") {
        for (int i = 1; i <= 20; ++i)
            Add(features, std::string("SeparatorLocation") + (i < 10 ? "0" : "") + std::to_string(i));
    } else if (item == "DLG_D026_EditWatermark") {
        Add(features, "wmLogfont");
        Add(features, "wmColor");
    } else if (item == "TAB_T014_WatermarkForm") {
        Add(features, "wmName");
    }
}

// Appends to `changed` without clearing it and returns how many this call added. A feature without
// a default or with an unreadable option is passed over, so the two-pass reset does not empty a
// text that lacks a `DefaultOption`.
size_t CUICmd_Default::CollectChangedFeatures(const CFeatureList& features, CFeatureList& changed)
{
    size_t count = 0;
    for (const std::string& feature : features) {
        std::string value;
        std::string current;
        if (!FirstAttribute(feature, "DefaultOption", value) ||
            FAILED(m_data->GetOptionString(feature, current)) || current == value)
            continue;
        changed.push_back(feature);
        ++count;
    }
    return count;
}

void CUICmd_Default::ResetInTwoPasses(const CFeatureList& features)
{
    // The second pass catches what the first pass's rules moved away from its default again.
    for (int pass = 0; pass < 2; ++pass) {
        // Gathered anew for the pass. If resetting B makes a rule move A off its default, the
        // second pass finds A alone. After it nothing is checked again, so rules that keep moving
        // a feature can leave it off its default but cannot cause an endless loop.
        CFeatureList changed;
        if (CollectChangedFeatures(features, changed) == 0) break;
        ResetFeatures(changed, true);
    }
}

void CUICmd_Default::BuildResetList(CFeatureList& features)
{
    std::list<std::string> items;
    CollectItems(m_item, items);
    for (const std::string& item : items) CollectItemFeatures(item, features);
    FilterPrinterPropertyFeatures(features);
    RemoveFeaturesWithoutData(features);
    ExcludeHeaderFooterFeatures(features);
}

INT64 CUICmd_Default::Execute()
{
    if (!m_data) return 1;
    CFeatureList features;
    BuildResetList(features);
    ResetInTwoPasses(features);
    return 1;
}

void CUICmd_Default_PrintPosition::BuildResetList(CFeatureList& features)
{
    CUICmd_Default::BuildResetList(features);
    Remove(features, "PrintPositionBitmap");
}

void CUICmd_Default_TransparencySeparators::BuildResetList(CFeatureList& features)
{
    CUICmd_Default::BuildResetList(features);
    Remove(features, "OpenAdvancedPaperSelection");
}

void CUICmd_Default_FuncID1646::BuildResetList(CFeatureList& features)
{
    CUICmd_Default::BuildResetList(features);
    FilterExternalFeatures(features);
}

INT64 CUICmd_Default_SP::Execute()
{
    if (!m_data) return 1;
    std::list<std::string> items;
    CUICmd_Default::CollectItems(m_item, items);
    CFeatureList features;
    for (const std::string& item : items) CollectItemFeatures(item, features);
    // The job's own paper, which the dialogs show for reference only, is no special-page feature.
    for (const std::string& item : items)
        for (const std::string& entry : EntriesBelow(m_data, item)) {
            // Matched by part of the entry's name. A feature bound to such an entry goes even if
            // another control binds it too. The search covers the entries directly below an item,
            // not those inside its menus.
            if (entry.find("JobSettingReferenceSummary") == std::string::npos) continue;
            std::vector<std::string> bound;
            m_data->GetFeatures(entry, bound);
            for (const std::string& feature : bound) Remove(features, feature);
        }
    const std::vector<std::string> tabs = SheetTabs(m_data);
    // External features are left out when the command belongs to a tab; for a dialog this filter
    // does not run.
    if (std::find(tabs.begin(), tabs.end(), m_item) != tabs.end()) FilterExternalFeatures(features);
    FilterPrinterPropertyFeatures(features);
    RemoveFeaturesWithoutData(features);
    for (const char* feature :
         {"OpenAdvancedPaperSelection", "OpenSPAdvancedPaperSelection", "OpenSPAdvancedPaperSelection2nd"})
        Remove(features, feature);
    // Pages edited together keep their own page lists.
    if (IsMultiEditSelection())
        for (const char* feature : {"InsertPages", "ExceptionPages"}) Remove(features, feature);
    ResetInTwoPasses(features);
    return 1;
}

// Searches below the item in any case: unlike the general version it looks neither at `PDLKind`
// nor at the tab names, and it adds no companion dialogs.
void CUICmd_Default_T014::CollectItems(const std::string& item, std::list<std::string>& items)
{
    items.push_front(item);
    std::list<std::string> below;
    m_data->EnumDescendants(item, below, false);
    for (const std::string& name : below) items.push_front(name);
}

// --- every feature's defaults ------------------------------------------------------------------

CUICmd_DefaultAll::CUICmd_DefaultAll(IDataMgr* data, INT sheetKind)
    : CUICmd_DefaultBase(data, sheetKind, 1, "")
{
}

// Starts from the model's own list of names, not from the layout, so a feature needs no control to
// be reached. Unlike the general list for a tab, this one also loses the invocation features, the
// external ones and the session variables.
void CUICmd_DefaultAll::CollectAllFeatures(CFeatureList& features)
{
    m_data->GetFeatureNames(features);
    RemoveInvocationFeatures(features);
    RemoveFeaturesWithoutData(features);
    FilterPrinterPropertyFeatures(features);
    FilterExternalFeatures(features);
    for (const char* variable : kSessionVariables) Remove(features, variable);
    ExcludeHeaderFooterFeatures(features);
}

void CUICmd_DefaultAll::ApplyOpenRules()
{
    // Runs for sheet kind 1 alone. The solutions are written directly and in order, so if a
    // feature occurs twice its last option holds.
    if (m_sheetKind != 1) return;
    CFinalSolutionsInfo solutions;
    m_data->ApplyChange(nullptr, 0, "DocProp", "OPEN", &solutions);
    for (const CSolution& solution : solutions.GetSolutions())
        m_data->SetOptionString(solution.feature, solution.option);
}

INT64 CUICmd_DefaultAll::Execute()
{
    if (!m_data) return 1;
    // These three go first and through the rules; what the rules change on the way is then
    // overwritten by the direct writes wherever a collected feature has a default. The opening
    // rules come last because they have to judge the finished defaults; run earlier, their
    // solutions could be overwritten.
    ResetFeatures({"PaperTraySelectionMethod", "MetafileSpool", "DisplayOversizedPaper"}, true);
    CFeatureList features;
    CollectAllFeatures(features);
    ResetFeatures(features, false);
    ApplyOpenRules();
    return 1;
}

} // namespace Zqpf
