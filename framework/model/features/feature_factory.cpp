/*
 * Turns a feature keyword into a feature object in two steps: a constant table maps the keyword
 * and the core to a class name and a flag, and a chain of name comparisons constructs that class.
 * CreatePlugInFeature runs both steps, trying the paper classes itself, then CreateSpecialFeature,
 * then settling for CFeature_PlugIn. The class name text is the link between table and chain, so
 * the spellings in both must agree. CreateSystemFeature works from the keyword without the table.
 * Nothing is remembered between calls, and the caller owns the returned object.
 */
#include "framework/model/features/feature_factory.h"

#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/paper/CFeature_CustomSize.h"
#include "framework/model/paper/CFeature_MarginsPaperSize.h"
#include "framework/model/paper/CFeature_OutputPaperSize.h"
#include "framework/model/paper/CFeature_PaperSize_Common.h"
#include "framework/model/paper/CFeature_PaperSize_PS.h"
#include "framework/model/paper/CFeature_PaperSize_PerfectBinding.h"
#include "framework/model/paper/CFeature_PaperSize_PerfectBinding_CoverPaperSize.h"
#include "framework/model/paper/CFeature_PaperSize_PerfectBinding_FinishingSize.h"
#include "framework/model/paper/CFeature_PaperSize_Uni.h"
#include "framework/model/features/CFeature_PlugIn.h"
#include "framework/model/features/CFeature_Special.h"
#include "framework/model/features/CFeature_System.h"
#include "framework/model/paper/CFeature_wmPreviewPaperSize.h"

#include <new>
#include <string>
#include <string_view>

namespace Zqpf {

namespace {

// Lets two rows share a keyword: PaperSize becomes CFeature_PaperSize_Uni under Unidrv and
// CFeature_PaperSize_PS under PostScript.
enum class ECore
{
    Any,
    Unidrv,
    PostScript
};

struct CRow
{
    // Compared whole and case-sensitively, so the SPPaperSize row does not match SPPaperSize2nd,
    // which needs its own.
    const char* keyword;
    ECore core; // the row applies only under this core
    CPlugInFeatureClass feature;
};

// A class this build has.
constexpr CPlugInFeatureClass Built(const char* name, bool needOptionUpdate)
{
    // The values follow the field order of CPlugInFeatureClass. The last three are all bool, so
    // reordering those fields would swap their meaning without a compile error.
    return {name, needOptionUpdate, false, true};
}
// For classes that do not take the row's flag. The false stored here never reaches them: the
// special ones are constructed without a flag argument, and the finishing size class gets a
// literal true in CreatePlugInFeature.
constexpr CPlugInFeatureClass BuiltOwnConstructor(const char* name)
{
    return {name, false, true, true};
}

// In the order they are checked; the first matching row wins.
constexpr CRow kRows[] = {
    {"PaperSize", ECore::Unidrv, Built("CFeature_PaperSize_Uni", true)},
    {"PaperSize", ECore::PostScript, Built("CFeature_PaperSize_PS", true)},
    {"OutputPaperSize", ECore::Any, Built("CFeature_OutputPaperSize", true)},
    {"CustomPageWidth", ECore::Any, Built("CFeature_CustomSize", false)},
    {"CustomPageLength", ECore::Any, Built("CFeature_CustomSize", false)},
    {"BookletOutputPaperSize", ECore::Any, Built("CFeature_PaperSize_Common", true)},
    {"SPPaperSize", ECore::Any, Built("CFeature_PaperSize_Common", true)},
    {"SPPaperSize2nd", ECore::Any, Built("CFeature_PaperSize_Common", true)},
    {"AccountingSystem", ECore::Any, Built("CFeature_AccountingSystem", false)},
    {"wmPreviewPaperSize", ECore::Any, Built("CFeature_wmPreviewPaperSize", true)},
    {"wmLogfont", ECore::Any, BuiltOwnConstructor("CFeature_LogFont")},
    {"FormFolder", ECore::Any, BuiltOwnConstructor("CFeature_FormFolder")},
    {"SpecialPagesSummary", ECore::Any, BuiltOwnConstructor("CFeature_SpecialPageSummary")},
    {"InputBin", ECore::Any, Built("CFeature_InputBin", false)},
    {"WarningDisplaying", ECore::Any, Built("CFeature_WarningDisplaying", false)},
    {"MarginsEntry1_PaperSize", ECore::Any, Built("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry2_PaperSize", ECore::Any, Built("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry3_PaperSize", ECore::Any, Built("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry4_PaperSize", ECore::Any, Built("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry5_PaperSize", ECore::Any, Built("CFeature_MarginsPaperSize", true)},
    {"MarginsEntry6_PaperSize", ECore::Any, Built("CFeature_MarginsPaperSize", true)},
    {"DefaultSource", ECore::Any, Built("CFeature_DefaultSource", false)},
    {"FunctionSettings", ECore::Any, Built("CFeature_FunctionSettings", false)},
    {"TrueTypeFont", ECore::Unidrv, Built("CFeature_TrueTypeFont", false)},
    {"TTOption", ECore::Any, Built("CFeature_TrueTypeFont", false)},
    {"SpecifyZoomValue", ECore::Any, Built("CFeature_SpecifyZoomValue", false)},
    {"IndependentScaling", ECore::Any, Built("CFeature_IndependentScaling", false)},
    {"wmPreviewInColor", ECore::Any, Built("CFeature_PreviewInColor", false)},
    {"Units", ECore::Any, BuiltOwnConstructor("CFeature_Units")},
    {"PerfectBindingUnits", ECore::Any, BuiltOwnConstructor("CFeature_Units")},
    {"RegionalPaperSetting", ECore::Any, BuiltOwnConstructor("CFeature_RegionalPaperSetting")},
    {"SwitchPaperSize", ECore::Any, BuiltOwnConstructor("CFeature_SwitchPaperSize")},
    {"MarginShiftPosition", ECore::Any, Built("CFeature_MarginShiftPosition", false)},
    {"FinishingSize", ECore::Any, BuiltOwnConstructor("CFeature_PaperSize_PerfectBinding_FinishingSize")},
    {"BodyPaperSize", ECore::Any, Built("CFeature_PaperSize_PerfectBinding", true)},
    {"CoverPaperSize", ECore::Any, Built("CFeature_PaperSize_PerfectBinding_CoverPaperSize", true)},
};

// The result when no row applies. TrueTypeFont under PostScript also ends here, because its one
// row is limited to Unidrv.
constexpr CPlugInFeatureClass kPlainPlugIn = {"CFeature_PlugIn", false, false, true};

bool Applies(ECore core, bool isUnidrv)
{
    // For a row bound to a core both sides must agree. With isUnidrv false, a Unidrv row gives
    // true == false and is skipped, while a PostScript row gives false == false and applies.
    return core == ECore::Any || (core == ECore::Unidrv) == isUnidrv;
}

// Runs make at once and turns std::bad_alloc into null, whether the object itself or something its
// constructor allocates ran out of memory. Other exception types pass through to the caller.
template <typename Make> std::unique_ptr<CFeature> Allocate(Make make)
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CPlugInFeatureClass FindPlugInFeatureClass(std::string_view keyword, bool isUnidrv)
{
    // A row with the right keyword but the wrong core does not end the scan: PaperSize under
    // PostScript passes over the first row and matches the second.
    for (const CRow& row : kRows)
        if (keyword == row.keyword && Applies(row.core, isUnidrv)) return row.feature;
    return kPlainPlugIn;
}

// keyword must not be null, because the lookup converts it to a std::string_view, which reads up
// to the terminating NUL.
std::unique_ptr<CFeature> CreatePlugInFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                              const char* keyword, const CDxdEntryHandle& entry)
{
    // Without a container the core counts as PostScript, so PaperSize then becomes
    // CFeature_PaperSize_PS and TrueTypeFont a plain plug-in feature.
    const CPlugInFeatureClass found = FindPlugInFeatureClass(keyword, container && container->IsUnidrv());
    const bool flag = found.needOptionUpdate;
    // Only the name is replaced for a class that is not built; the flag read above still comes
    // from the row.
    const std::string_view name = found.built ? found.className : "CFeature_PlugIn";
    // Capturing by reference works because Allocate calls the lambda before it returns. The return
    // type is spelled out because the branches return pointers to different classes, which must
    // convert to one type.
    return Allocate([&]() -> std::unique_ptr<CFeature> {
        // Whole names are compared, so the order of these tests does not matter even where one
        // name begins another, as CFeature_PaperSize_PerfectBinding does with its CoverPaperSize
        // variant.
        if (name == "CFeature_PaperSize_Uni")
            return std::make_unique<CFeature_PaperSize_Uni>(owner, container, keyword, entry, flag);
        if (name == "CFeature_PaperSize_PS")
            return std::make_unique<CFeature_PaperSize_PS>(owner, container, keyword, entry, flag);
        if (name == "CFeature_PaperSize_Common")
            return std::make_unique<CFeature_PaperSize_Common>(owner, container, keyword, entry, flag);
        if (name == "CFeature_OutputPaperSize")
            return std::make_unique<CFeature_OutputPaperSize>(owner, container, keyword, entry, flag);
        // Serves both CustomPageWidth and CustomPageLength, whose rows set the flag to false.
        if (name == "CFeature_CustomSize")
            return std::make_unique<CFeature_CustomSize>(owner, container, keyword, entry, flag);
        if (name == "CFeature_MarginsPaperSize")
            return std::make_unique<CFeature_MarginsPaperSize>(owner, container, keyword, entry, flag);
        if (name == "CFeature_wmPreviewPaperSize")
            return std::make_unique<CFeature_wmPreviewPaperSize>(owner, container, keyword, entry, flag);
        if (name == "CFeature_PaperSize_PerfectBinding")
            return std::make_unique<CFeature_PaperSize_PerfectBinding>(owner, container, keyword, entry,
                                                                       flag);
        if (name == "CFeature_PaperSize_PerfectBinding_CoverPaperSize")
            return std::make_unique<CFeature_PaperSize_PerfectBinding_CoverPaperSize>(owner, container,
                                                                                      keyword, entry, flag);
        // The finished size is a paper feature that follows changes of the other settings.
        if (name == "CFeature_PaperSize_PerfectBinding_FinishingSize")
            return std::make_unique<CFeature_PaperSize_PerfectBinding_FinishingSize>(owner, container,
                                                                                     keyword, entry, true);
        // Null here means that the name is not a special class. Running out of memory throws
        // instead and is caught by Allocate, so a failed allocation is not mistaken for an unknown
        // name and replaced by a plain feature.
        if (auto special = CreateSpecialFeature(name, owner, container, keyword, entry, flag)) return special;
        // A class of the table this build does not have yet: a plain plug-in feature with its
        // row's flag until it exists.
        return std::make_unique<CFeature_PlugIn>(owner, container, keyword, entry, flag);
    });
}

// Goes by the class name alone and does not consult the table, so a direct caller must supply the
// flag itself and be ready for std::bad_alloc.
std::unique_ptr<CFeature> CreateSpecialFeature(std::string_view name, IDeviceModelMgr* owner,
                                               CDeviceModelContainer* container, const char* keyword,
                                               const CDxdEntryHandle& entry, bool flag)
{
    if (name == "CFeature_InputBin")
        return std::make_unique<CFeature_InputBin>(owner, container, keyword, entry, flag);
    if (name == "CFeature_DefaultSource")
        return std::make_unique<CFeature_DefaultSource>(owner, container, keyword, entry, flag);
    if (name == "CFeature_AccountingSystem")
        return std::make_unique<CFeature_AccountingSystem>(owner, container, keyword, entry, flag);
    // The flag is not passed on here, nor to the other special classes whose rows use
    // BuiltOwnConstructor; for them the argument has no effect.
    if (name == "CFeature_FormFolder")
        return std::make_unique<CFeature_FormFolder>(owner, container, keyword, entry);
    if (name == "CFeature_LogFont")
        return std::make_unique<CFeature_LogFont>(owner, container, keyword, entry);
    if (name == "CFeature_SpecialPageSummary")
        return std::make_unique<CFeature_SpecialPageSummary>(owner, container, keyword, entry);
    if (name == "CFeature_WarningDisplaying")
        return std::make_unique<CFeature_WarningDisplaying>(owner, container, keyword, entry, flag);
    if (name == "CFeature_FunctionSettings")
        return std::make_unique<CFeature_FunctionSettings>(owner, container, keyword, entry, flag);
    if (name == "CFeature_TrueTypeFont")
        return std::make_unique<CFeature_TrueTypeFont>(owner, container, keyword, entry, flag);
    if (name == "CFeature_IndependentScaling")
        return std::make_unique<CFeature_IndependentScaling>(owner, container, keyword, entry, flag);
    if (name == "CFeature_PreviewInColor")
        return std::make_unique<CFeature_PreviewInColor>(owner, container, keyword, entry, flag);
    if (name == "CFeature_Units") return std::make_unique<CFeature_Units>(owner, container, keyword, entry);
    if (name == "CFeature_SpecifyZoomValue")
        return std::make_unique<CFeature_SpecifyZoomValue>(owner, container, keyword, entry, flag);
    if (name == "CFeature_RegionalPaperSetting")
        return std::make_unique<CFeature_RegionalPaperSetting>(owner, container, keyword, entry);
    if (name == "CFeature_SwitchPaperSize")
        return std::make_unique<CFeature_SwitchPaperSize>(owner, container, keyword, entry);
    if (name == "CFeature_MarginShiftPosition")
        return std::make_unique<CFeature_MarginShiftPosition>(owner, container, keyword, entry, flag);
    // Leaves the fallback to the caller. A class named in the table but missing from both chains
    // ends up as a CFeature_PlugIn with no error.
    return nullptr;
}

std::unique_ptr<CFeature> CreateSystemFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                              const char* keyword)
{
    // A std::string_view must not be built from a null pointer, so null is replaced before the
    // comparisons.
    const std::string_view name = keyword ? keyword : "";
    return Allocate([&]() -> std::unique_ptr<CFeature> {
        if (name == "OSType") return std::make_unique<CFeature_OSType>(owner, container);
        if (name == "CPUType") return std::make_unique<CFeature_CPUType>(owner, container);
        if (name == "PluginType") return std::make_unique<CFeature_PluginType>(owner, container);
        // Any other keyword, null included, gets the general class, which receives the original
        // pointer and not the view.
        return std::make_unique<CFeature_System>(owner, container, keyword);
    });
}

} // namespace Zqpf
