#pragma once
// The built-in adapters as their creators make them: CreateAdapter<Adapter>(manager) builds one
// with the data type and byte size of its class (the table below), and hands a table-driven
// adapter its table. The settings-interface manager's registry and the document-marking
// checks' adapter list both make theirs here, so an adapter is the same wherever it serves.

#include "framework/ddm/CDdmAdpt_MultiIDs.h"
#include "framework/ddm/adapters/CDdmAdpt_DeviceOptions.h"
#include "framework/ddm/adapters/CDdmAdpt_DevmodeFields.h"
#include "framework/ddm/adapters/CDdmAdpt_Finishing.h"
#include "framework/ddm/adapters/CDdmAdpt_Forms.h"
#include "framework/ddm/adapters/CDdmAdpt_Image.h"
#include "framework/ddm/adapters/CDdmAdpt_Job.h"
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"
#include "framework/ddm/adapters/CDdmAdpt_Password.h"
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"
#include "framework/ddm/adapters/CDdmAdpt_RequisiteFeatures.h"
#include "framework/ddm/adapters/CDdmAdpt_Tables.h"
#include "framework/ddm/adapters/CDdmAdpt_Texts.h"
#include "framework/ddm/adapters/CDdmAdpt_Trays.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Zqpf {

// The data type and byte size an adapter class is built with. The table-driven adapters and
// those of data type 4 (the passwords) take the manager alone.
template <typename Adapter> struct CAdapterShape;

template <INT Type, DWORD Bytes> struct CShape
{
    static constexpr INT kType = Type;
    static constexpr DWORD kBytes = Bytes;
};
#define PLV_ADAPTER_SHAPE(Adapter, Type, Bytes)                                                                   \
    template <> struct CAdapterShape<Adapter> : CShape<Type, Bytes>                                               \
    {                                                                                                             \
    }
PLV_ADAPTER_SHAPE(CDdmAdpt_NupType, kDdmTypeChoice, 2);
PLV_ADAPTER_SHAPE(CDdmAdpt_DMFields, kDdmTypeInteger, 4);
PLV_ADAPTER_SHAPE(CDdmAdpt_FormName, kDdmTypeString, 64);
PLV_ADAPTER_SHAPE(CDdmAdpt_PunchHoleSetting, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_ResolutionPQYR, kDdmTypeChoice, 2);
PLV_ADAPTER_SHAPE(CDdmAdpt_PrintQuality, kDdmTypeChoice, 2);
PLV_ADAPTER_SHAPE(CDdmAdpt_PaperWidthLength, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_DriverVersion, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_DMDriverVersion, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_DMStructVersion, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_ModelName, kDdmTypeString, 64);
PLV_ADAPTER_SHAPE(CDdmAdpt_StampNameList, kDdmTypeString, 64);
PLV_ADAPTER_SHAPE(CDdmAdpt_StampColor, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_MixStaple, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_MixPunch, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_NetworkAddress, kDdmTypeString, 84);
PLV_ADAPTER_SHAPE(CDdmAdpt_ModelID, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_DelayedPrintTime, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_UseTabCoatPaper, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_DeviceName, kDdmTypeString, 64);
PLV_ADAPTER_SHAPE(CDdmAdpt_SpecVersion, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_PunchEdge, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_StapleEdge, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_MarginEdge, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_KnowledgeBoxNo, kDdmTypeString, 10);
PLV_ADAPTER_SHAPE(CDdmAdpt_ConfigEnableBidi, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_TonerSave, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_ColorTemperature, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_GammaCorrection, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_TrayModuleSelect, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_TrayModuleSelect_Kisyu, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_PaperInDevice, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_FixedQuality, kDdmTypeInteger, 4);
PLV_ADAPTER_SHAPE(CDdmAdpt_CustomPaperSize, kDdmTypeInteger, 4);
PLV_ADAPTER_SHAPE(CDdmAdpt_CustomPaperName, kDdmTypeString, 64);
PLV_ADAPTER_SHAPE(CDdmAdpt_StampScale, kDdmTypeInteger, 2);
PLV_ADAPTER_SHAPE(CDdmAdpt_PageComposeType, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_MixPageOrientation, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_PaperSize_PerfectBinding, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_OutputPaperSize, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_FewColorPrint, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_PrintType, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_AdjustObject, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_DefaultFontSize, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_HeaderLFHeight, kDdmTypeInteger, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_MemorySelect, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_GradationEnhance, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_OutputPaperSize_PS, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_NegativeImage, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_ICMMode, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_RequisiteFeatures, kDdmTypeChoice, 2);
PLV_ADAPTER_SHAPE(CDdmAdpt_PaperSizeForNQD, kDdmTypeChoice, 0);
PLV_ADAPTER_SHAPE(CDdmAdpt_OutputPaperSizeForNQD, kDdmTypeChoice, 0);
#undef PLV_ADAPTER_SHAPE

template <typename Adapter> std::unique_ptr<Adapter> CreateAdapter(CDeviceModelMgr* manager)
{
    if constexpr (std::is_base_of_v<CDdmAdpt_MultiIDs, Adapter>) {
        auto adapter = std::make_unique<Adapter>(manager);
        adapter->SetTable(Adapter::kTable);
        return adapter;
    } else if constexpr (std::is_constructible_v<Adapter, CDeviceModelMgr*>) {
        return std::make_unique<Adapter>(manager);
    } else {
        return std::make_unique<Adapter>(manager, CAdapterShape<Adapter>::kType, CAdapterShape<Adapter>::kBytes);
    }
}

// The adapters that the printer language `kind` (the option of "PDLKind"; empty when it cannot
// be read, which counts as a language other than "PS") chooses, in their order, each handed to
// `add`: for any language but "PS" the output paper (when `withOutputPaper`: the document-marking
// list has its own), input profile, colour printing, print type, adjusted objects, font sizes,
// memory and gradation; for "PS" and "PCL" the separators and the centre margin; for "PS" the
// PostScript output paper and the negative image; for "KVL" the colour management; for any
// language but "PS" the required settings' fallback, only while it serves an identifier.
template <typename Add>
void CreateLanguageAdapters(CDeviceModelMgr* manager, const std::string& kind, bool withOutputPaper, Add&& add)
{
    const bool postScript = kind == "PS";
    if (!postScript) {
        if (withOutputPaper) add(CreateAdapter<CDdmAdpt_OutputPaperSize>(manager));
        add(CreateAdapter<CDdmAdpt_ProfileInputImage>(manager));
        add(CreateAdapter<CDdmAdpt_FewColorPrint>(manager));
        add(CreateAdapter<CDdmAdpt_PrintType>(manager));
        add(CreateAdapter<CDdmAdpt_AdjustObject>(manager));
        add(CreateAdapter<CDdmAdpt_DefaultFontSize>(manager));
        add(CreateAdapter<CDdmAdpt_HeaderLFHeight>(manager));
        add(CreateAdapter<CDdmAdpt_MemorySelect>(manager));
        add(CreateAdapter<CDdmAdpt_GradationEnhance>(manager));
    }
    if (postScript || kind == "PCL") {
        add(CreateAdapter<CDdmAdpt_SeparatorOptions>(manager));
        add(CreateAdapter<CDdmAdpt_CenterMargin>(manager));
    }
    if (postScript) {
        add(CreateAdapter<CDdmAdpt_OutputPaperSize_PS>(manager));
        add(CreateAdapter<CDdmAdpt_NegativeImage>(manager));
    }
    if (kind == "KVL") add(CreateAdapter<CDdmAdpt_ICMMode>(manager));
    if (!postScript) {
        auto requisite = CreateAdapter<CDdmAdpt_RequisiteFeatures>(manager);
        if (requisite->HasSupportedIds()) add(std::move(requisite));
    }
}

} // namespace Zqpf
