#pragma once
// CModifyDevmode: keeps the public DEVMODE's fields and the driver's features in line.
//
// Some settings exist twice: as features of the device description and as fields of the public
// DEVMODE that applications and the spooler read and write. The public fields appear in the
// settings model as features of the public model ("TTOption", "ICMMethod", "ColorMode",
// "DMFields", "PaperLength", "PaperWidth", "dmPaperSize"), so every field is read and written
// like a feature. The public paper source is the public model's "InputBin" (dmDefaultSource, a
// bin number), whose name the driver's own tray feature "InputBin" shadows in both accessors:
// SyncInputBin reads and writes it through a public model of its own over the public DEVMODE,
// and translates between the number and the driver's option by the option's "*DdmMap:".
// Callers:
//   - the sheet, when it is confirmed: UpdatePublicDevmode;
//   - the UI plug-in object, after the core merged an application's DEVMODE: UpdateAfterMerge;
//   - the refresh of a document sheet opened by an application: UpdateFeaturesFromPublicDevmode;
//   - the rendering plug-in, when it enables a page device: its own order of the steps.
//
// Every step answers true on success and false when a read or write it needs fails; it changes
// nothing further then and undoes no earlier write. Callers run the remaining steps.
//
// Its four accessors use the full settings model when one is given, else the light accessor of
// the private part (CDMLiteAccess) that the DEVMODE handler uses; with neither every step fails.
// A short-lived object on its caller's stack; one thread.

#include "framework/model/devmode/public_devmode_refresh.h"

#include "platform/devmode.h"
#include "platform/types.h"

#include <string>

struct IPrintCoreHelperPS;

namespace Zqpf {

class CDMLiteAccess;
class IDeviceModelMgr;

class CModifyDevmode : public IPublicDevmodeSteps
{
public:
    // The dmFields bits read and written here.
    static constexpr DWORD kPaperLength = 0x4;
    static constexpr DWORD kPaperWidth = 0x8;
    static constexpr DWORD kScale = 0x10;
    static constexpr DWORD kColor = 0x800;
    static constexpr DWORD kCollate = 0x8000;
    static constexpr DWORD kIcmMethod = 0x800000;

    // `model` (the full settings model) and `lite` (the light accessor) are borrowed; either may
    // be null, and the model is used when both are given.
    explicit CModifyDevmode(IDeviceModelMgr* model, CDMLiteAccess* lite = nullptr);
    ~CModifyDevmode() override;

    // The four accessors; E_FAIL with neither.
    HRESULT GetValue(const std::string& name, std::string& value);
    HRESULT GetIntValue(const std::string& name, INT& value);
    HRESULT SetValue(const std::string& name, const std::string& value);
    HRESULT SetIntValue(const std::string& name, INT value);

    // "TTOption" from "TrueTypeFont" or the other way ("Bitmap" for every TrueType choice with
    // the PCL language in a Cyrillic or Greek user locale).
    bool SyncTrueTypeOption(const char* target) override;
    // The public paper source (target "DefaultSource") from the driver's "InputBin" or the other
    // way (target "InputBin"), only while "PaperTraySelectionMethod" is "Application": the
    // public dmDefaultSource takes the "*DdmMap:" number of the driver's option, the driver the
    // option of the public number. A public 15 (the form's source) never becomes the driver's
    // tray; a number no option maps to, or an option without a number, answers false.
    bool SyncInputBin(const char* target) override;
    bool UpdateICMFields() override;
    bool UpdateColorFields() override;
    bool UpdateColorFeature();
    bool IsSetByPrintTicket();
    bool UpdateZoomFields() override;
    // `helper` and `printer` may be null (see the steps). The spooling option of the PostScript
    // core is asked for the public DEVMODE of the model, or of the light accessor.
    bool UpdateCollateFields(IPrintCoreHelperPS* helper, HANDLE printer) override;
    bool UpdatePaperSizeFields() override;
    bool UpdatePaperSizeFieldsPS() override;
    bool UpdateCustomPageSize();
    // The "PaperSize" option whose "FormID" is `number` and whose "PaperDimension" matches the
    // public paper length and width (micrometres to tenths of a millimetre).
    bool FindPaperSizeOption(DWORD number, std::string& option);
    bool UpdateFeaturesFromPublicDevmode(bool postScriptCore);

    // The callers' orders. The confirmed sheet's (RefreshPublicDevmode): under Unidrv
    // SyncTrueTypeOption("TTOption"), SyncInputBin("DefaultSource"), UpdateICMFields,
    // UpdateColorFields, UpdateZoomFields, UpdatePaperSizeFields; under PostScript
    // UpdateCollateFields (no helper, no printer), UpdatePaperSizeFieldsPS.
    bool UpdatePublicDevmode(bool postScriptCore);
    // After a merge: under Unidrv UpdateICMFields, UpdateZoomFields; under PostScript
    // UpdateCollateFields with the core helper and the printer.
    bool UpdateAfterMerge(bool postScriptCore, IPrintCoreHelperPS* helper, HANDLE printer);

private:
    // `name` read as text; empty when it cannot be read (`ok` false then).
    std::string Read(const std::string& name, bool* ok = nullptr);
    // The public DEVMODE of the model, else of the light accessor.
    DEVMODEW* PublicDevmode();
    // dmDefaultSource through the public model.
    bool ReadPublicTray(INT& tray);
    bool WritePublicTray(INT tray);
    // The "*DdmMap:" number of the driver's "InputBin" option, and the option of a number.
    bool TrayNumber(const std::string& option, INT& number);
    bool TrayOption(INT number, std::string& option);

    IDeviceModelMgr* m_model;
    CDMLiteAccess* m_lite;
};

} // namespace Zqpf
