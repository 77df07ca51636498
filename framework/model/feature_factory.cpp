/*
 * Chooses how a plug-in feature is built from its keyword and the core in use. CreatePlugInFeature
 * asks the container whether the core is Unidrv, looks the keyword up in a fixed table and passes
 * the row's update flag to a new CFeature_PlugIn. CreateSystemFeature skips the table and builds a
 * plain CFeature. Both hand ownership to the caller and answer null when memory runs out, so the
 * result has to be checked.
 */
#include "framework/model/feature_factory.h"

#include "framework/model/CDeviceModelContainer.h"
#include "framework/model/CFeature_PlugIn.h"

#include <new>
#include <string>

namespace Zqpf {

namespace {

// Unidrv and PostScript exclude each other in the lookup: a core that is not Unidrv counts as
// PostScript.
enum class ECore
{
    Any,
    Unidrv,
    PostScript
};

struct CRow
{
    const char* keyword;
    ECore core; // the row applies only under this core
    CPlugInFeatureClass feature;
};

// Row for a class that differs from the plain one just in its name and its update flag.
constexpr CPlugInFeatureClass Class(const char* name, bool needOptionUpdate)
{
    return {name, needOptionUpdate, false, false};
}
// Sets the third member and leaves the update flag off, so such a feature is created without
// option updates.
constexpr CPlugInFeatureClass OwnConstructor(const char* name)
{
    return {name, false, true, false};
}

// In the order they are checked; the first matching row wins.
constexpr CRow kRows[] = {
    {"PaperSize", ECore::Unidrv, Class("CFeature_PaperSize_Uni", true)},
    {"PaperSize", ECore::PostScript, Class("CFeature_PaperSize_PS", true)},
    {"OutputPaperSize", ECore::Any, Class("CFeature_OutputPaperSize", true)},
    {"CustomPageWidth", ECore::Any, Class("CFeature_CustomSize", false)},
    {"CustomPageLength", ECore::Any, Class("CFeature_CustomSize", false)},
    {"BookletOutputPaperSize", ECore::Any, Class("CFeature_PaperSize_Common", true)},
    {"SPPaperSize", ECore::Any, Class("CFeature_PaperSize_Common", true)},
    {"SPPaperSize2nd", ECore::Any, Class("CFeature_PaperSize_Common", true)},
    {"AccountingSystem", ECore::Any, Class("CFeature_AccountingSystem", false)},
    {"wmPreviewPaperSize", ECore::Any, Class("CFeature_wmPreviewPaperSize", true)},
    {"wmLogfont", ECore::Any, OwnConstructor("CFeature_LogFont")},
    {"FormFolder", ECore::Any, OwnConstructor("CFeature_FormFolder")},
    {"SpecialPagesSummary", ECore::Any, OwnConstructor("CFeature_SpecialPageSummary")},
    {"InputBin", ECore::Any, Class("CFeature_InputBin", false)},
    {"WarningDisplaying", ECore::Any, Class("CFeature_WarningDisplaying", false)},
    {"MarginsEntry1_PaperSize", ECore::Any, Class("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry2_PaperSize", ECore::Any, Class("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry3_PaperSize", ECore::Any, Class("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry4_PaperSize", ECore::Any, Class("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry5_PaperSize", ECore::Any, Class("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry6_PaperSize", ECore::Any, Class("CFeature_MarginsPaperSize", true)},
    {"DefaultSource", ECore::Any, Class("CFeature_DefaultSource", false)},
    {"FunctionSettings", ECore::Any, Class("CFeature_FunctionSettings", false)},
    {"TrueTypeFont", ECore::Unidrv, Class("CFeature_TrueTypeFont", false)},
    {"TTOption", ECore::Any, Class("CFeature_TrueTypeFont", false)},
    {"SpecifyZoomValue", ECore::Any, Class("CFeature_SpecifyZoomValue", false)},
    {"IndependentScaling", ECore::Any, Class("CFeature_IndependentScaling", false)},
    {"wmPreviewInColor", ECore::Any, Class("CFeature_PreviewInColor", false)},
    {"Units", ECore::Any, OwnConstructor("CFeature_Units")},
    {"PerfectBindingUnits", ECore::Any, OwnConstructor("CFeature_Units")},
    {"RegionalPaperSetting", ECore::Any, OwnConstructor("CFeature_RegionalPaperSetting")},
    {"SwitchPaperSize", ECore::Any, OwnConstructor("CFeature_SwitchPaperSize")},
    {"MarginShiftPosition", ECore::Any, Class("CFeature_MarginShiftPosition", false)},
    {"FinishingSize", ECore::Any, OwnConstructor("CFeature_PaperSize_PerfectBinding_FinishingSize")},
    {"BodyPaperSize", ECore::Any, Class("CFeature_PaperSize_PerfectBinding", true)},
    {"CoverPaperSize", ECore::Any, Class("CFeature_PaperSize_PerfectBinding_CoverPaperSize", true)},
};

// Answer for a keyword without a matching row; the fourth member is set here and in no table row.
constexpr CPlugInFeatureClass kPlainPlugIn = {"CFeature_PlugIn", false, false, true};

// For a core that is not Unidrv, a Unidrv row gives true == false and is skipped, while a
// PostScript row gives false == false and applies. Any must be tested first, since the comparison
// alone would treat it like PostScript.
bool Applies(ECore core, bool isUnidrv)
{
    return core == ECore::Any || (core == ECore::Unidrv) == isUnidrv;
}

// Turns only std::bad_alloc into null; other exceptions thrown by a constructor still reach the
// caller.
template <typename Make> std::unique_ptr<CFeature> Allocate(Make make)
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// Keywords match exactly, including case. PaperSize has one row per core, so its class depends on
// isUnidrv; TrueTypeFont has just a Unidrv row and falls through to the plain class under
// PostScript.
CPlugInFeatureClass FindPlugInFeatureClass(std::string_view keyword, bool isUnidrv)
{
    for (const CRow& row : kRows)
        if (keyword == row.keyword && Applies(row.core, isUnidrv)) return row.feature;
    return kPlainPlugIn;
}

// The keyword must not be null, because the lookup turns it into a string view.
std::unique_ptr<CFeature> CreatePlugInFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                              const char* keyword, const CDxdEntryHandle& entry)
{
    // A missing container counts as not Unidrv, so PaperSize then finds its PostScript row.
    const CPlugInFeatureClass found = FindPlugInFeatureClass(keyword, container && container->IsUnidrv());
    // No class of the table is in this build yet: each is a plain plug-in feature with its row's
    // flag until it exists.
    return Allocate([&] {
        // Of the row found, only the update flag has an effect here: BodyPaperSize gets true,
        // Units false. The captures by reference are fine because Allocate calls the lambda before
        // it returns.
        return std::make_unique<CFeature_PlugIn>(owner, container, keyword, entry, found.needOptionUpdate);
    });
}

// Such a feature takes its attributes and options from the plug-in model and never asks for option
// updates.
std::unique_ptr<CFeature> CreateSystemFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                              const char* keyword)
{
    return Allocate(
        [&] { return std::make_unique<CFeature>(owner, container, keyword, CFeature::kPlugIn, false); });
}

} // namespace Zqpf
