/*
 * Keeps driver options and the public DEVMODE fields in agreement, by reading options as text or
 * integers, deriving the dependent value and writing it back. Reads and writes go through the
 * small accessors, which use the device model when there is one and the lite access otherwise.
 * UpdateFeaturesFromPublicDevmode carries public values into driver options, while
 * UpdateAfterMerge adjusts the DMFields bits and the ICM method. Many steps read options that an
 * earlier step may have written, so their order matters. The bool results report whether the
 * needed reads and writes succeeded, not whether something changed.
 */
#include "framework/model/devmode/CModifyDevmode.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/devmode/CDMLiteAccess.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/devmodels/CDeviceModel_public.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/errors.h"
#include "platform/printcore.h"

#include <cstring>
#include <list>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

// The public model's name of dmDefaultSource, and its value for the form's source.
constexpr const char* kPublicTray = "InputBin";
constexpr INT kFormSourceTray = 15;

constexpr char16_t kCollateCache[] = u"DriverSettings\\Capabilities\\DC_COLLATE_LOCALMACHINE";
// The attribute type of a pair of 32-bit integers.
constexpr DWORD kPairType = 8;

// Accepts plain digits only, with no sign or spaces. The ten-character limit keeps the 64-bit sum
// from overflowing, so the range check afterwards is reliable: "4294967295" passes and
// "4294967296" is refused. Leading zeros count towards the ten characters. On failure value is
// left untouched.
bool ParseDecimal(const std::string& text, DWORD& value)
{
    if (text.empty() || text.size() > 10) return false;
    UINT64 number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + UINT64(c - '0');
    }
    if (number > 0xFFFFFFFFull) return false;
    value = DWORD(number);
    return true;
}

} // namespace

// Either pointer may be null. The model wins when both are given; with neither, the four accessors
// return E_FAIL and the steps built on them see failed reads.
CModifyDevmode::CModifyDevmode(IDeviceModelMgr* model, CDMLiteAccess* lite) : m_model(model), m_lite(lite) {}

CModifyDevmode::~CModifyDevmode() = default;

HRESULT CModifyDevmode::GetValue(const std::string& name, std::string& value)
{
    if (m_model) return m_model->GetOptionString(name, value);
    return m_lite ? m_lite->GetValue(name, value) : E_FAIL;
}

HRESULT CModifyDevmode::GetIntValue(const std::string& name, INT& value)
{
    if (m_model) return m_model->GetOptionInt(name, value);
    return m_lite ? m_lite->GetIntValue(name, value) : E_FAIL;
}

HRESULT CModifyDevmode::SetValue(const std::string& name, const std::string& value)
{
    if (m_model) return m_model->SetOptionString(name, value);
    return m_lite ? m_lite->SetValue(name, value) : E_FAIL;
}

HRESULT CModifyDevmode::SetIntValue(const std::string& name, INT value)
{
    if (m_model) return m_model->SetOptionInt(name, value);
    return m_lite ? m_lite->SetIntValue(name, value) : E_FAIL;
}

// Any result other than S_OK counts as a failed read and yields an empty string, even if the
// accessor had filled in some text. Callers that must tell an empty option from a failed read pass
// ok; the others simply compare the text, so a failure behaves like "no match".
std::string CModifyDevmode::Read(const std::string& name, bool* ok)
{
    std::string value;
    const bool read = GetValue(name, value) == S_OK;
    if (!read) value.clear();
    if (ok) *ok = read;
    return value;
}

// The target is the option to be rewritten; its value is derived from the other one of the pair.
// Any other name, or null, returns false.
bool CModifyDevmode::SyncTrueTypeOption(const char* targetName)
{
    const std::string target = targetName ? targetName : "";
    std::string other;
    if (target == "TTOption")
        other = "TrueTypeFont";
    else if (target == "TrueTypeFont")
        other = "TTOption";
    else
        return false;
    const bool bitmapOnly = Read("PDLKind") == "PCL" && IsCyrillicGreekCountry();
    // This must come before the reads below, so that the source seen for TrueTypeFont is already
    // "Bitmap". That is not "SubDev", so the result becomes "UseTrueTypeFont".
    if (target == "TrueTypeFont" && bitmapOnly) (void)SetValue("TTOption", "Bitmap");
    bool currentOk = false, otherOk = false;
    const std::string current = Read(target, &currentOk);
    const std::string source = Read(other, &otherOk);
    if (!currentOk || !otherOk) return false;
    std::string value;
    if (target == "TTOption") {
        value = source == "UseTrueTypeFont" || bitmapOnly ? "Bitmap" : "SubDev";
    } else if (source != "SubDev") {
        value = "UseTrueTypeFont";
    } else {
        // "SubDev" is compatible with two TrueTypeFont values, so an existing "UsePrinterFont" is
        // kept and anything else becomes the replacing variant.
        value = current == "UsePrinterFont" ? current : "UseTrueTypeFontReplacePrinterFont";
    }
    return value == current || SetValue(target, value) == S_OK;
}

DEVMODEW* CModifyDevmode::PublicDevmode()
{
    if (m_model) return m_model->GetPublicData();
    return m_lite ? m_lite->GetPublicDevmode() : nullptr;
}

bool CModifyDevmode::ReadPublicTray(INT& tray)
{
    DEVMODEW* devmode = PublicDevmode();
    if (!devmode) return false;
    CDeviceModel_public model(devmode);
    const char* text = nullptr;
    INT32 number = 0;
    if (model.GetOptionFromDevmode(devmode, 0, kPublicTray, &text) != S_OK || !text ||
        !StrToInt(text, &number))
        return false;
    tray = number;
    return true;
}

bool CModifyDevmode::WritePublicTray(INT tray)
{
    DEVMODEW* devmode = PublicDevmode();
    if (!devmode) return false;
    CDeviceModel_public model(devmode);
    const std::string text = std::to_string(tray);
    const PRINT_FEATURE_OPTION pair{kPublicTray, text.c_str()};
    DWORD result = 0;
    return model.SetOptionInDevmode(devmode, 0, &pair, &result) == S_OK;
}

// Only the first "*DdmMap:" value is used. The 0x7FFF limit keeps the number within the positive
// range of the signed 16-bit dmDefaultSource.
bool CModifyDevmode::TrayNumber(const std::string& option, INT& number)
{
    std::list<std::string> values;
    const HRESULT hr = m_model  ? m_model->GetOptionAttributeString("InputBin", option, "*DdmMap:", values)
                       : m_lite ? m_lite->GetOptionValue("InputBin", option, "*DdmMap:", values)
                                : E_FAIL;
    UINT32 parsed = 0;
    if (hr != S_OK || values.empty() || values.front().empty() ||
        !ParseUInt(values.front().c_str(), &parsed) || parsed > 0x7FFF)
        return false;
    number = INT(parsed);
    return true;
}

// Inverse of TrayNumber, found by asking for the number of each option in turn. Options without a
// usable number are skipped, and if two options share a number the first in list order wins.
bool CModifyDevmode::TrayOption(INT number, std::string& option)
{
    std::list<std::string> options;
    if (m_model) {
        std::vector<std::string> names;
        if (m_model->GetOptionNames("InputBin", names, 0) != S_OK) return false;
        options.assign(names.begin(), names.end());
    } else if (!m_lite || m_lite->GetOptionList("InputBin", options) != S_OK) {
        return false;
    }
    for (const std::string& candidate : options) {
        INT mapped = 0;
        if (TrayNumber(candidate, mapped) && mapped == number) {
            option = candidate;
            return true;
        }
    }
    return false;
}

// The target names the side to be written. If the driver's option maps to 260 while the public
// tray is 7, "DefaultSource" writes 260 to the public DEVMODE, and "InputBin" selects the driver
// option whose number is 7. Another selection method or another target is success with nothing
// done.
bool CModifyDevmode::SyncInputBin(const char* targetName)
{
    const std::string target = targetName ? targetName : "";
    bool ok = false;
    const std::string method = Read("PaperTraySelectionMethod", &ok);
    if (!ok) return false;
    if (method != "Application") return true;
    if (target != "InputBin" && target != "DefaultSource") return true;
    // The driver's tray is the feature "InputBin"; the public one, dmDefaultSource, is the public
    // model's field of the same name, a number: the "*DdmMap:" number of the driver's option.
    bool driverOk = false;
    const std::string driver = Read("InputBin", &driverOk);
    INT tray = 0;
    if (!driverOk || !ReadPublicTray(tray)) return false;
    if (target == "DefaultSource") {
        INT number = 0;
        if (!TrayNumber(driver, number)) return false;
        return number == tray || WritePublicTray(number);
    }
    // A public tray "FormSource" never becomes the driver's tray.
    if (tray == kFormSourceTray) return true;
    std::string option;
    if (!TrayOption(tray, option)) return false;
    return option == driver || SetValue("InputBin", option) == S_OK;
}

bool CModifyDevmode::UpdateICMFields()
{
    bool ok = false;
    (void)Read("ICMMethod", &ok);
    // The value just read is not used; the read only tests that the option exists before it is
    // overwritten.
    if (!ok) return false;
    std::string value;
    if (Read("PDLKind") == "KVL" && Read("GraphicsMode") == "General") value = "None";
    if (value.empty()) value = Read("ImageAdjustmentMode") == "ICMAdjustment" ? "System" : "None";
    if (SetValue("ICMMethod", value) != S_OK) return false;
    INT fields = 0;
    if (GetIntValue("DMFields", fields) != S_OK) return false;
    // The bit is set even when the method written is "None", since it marks the field as valid
    // rather than ICM as active. The other bits are carried over.
    return SetIntValue("DMFields", INT(DWORD(fields) | kIcmMethod)) == S_OK;
}

// Derives ColorMode from OutputColor. An unreadable OutputColor counts as "Gray", and a colour
// limit first forces the option itself to "Gray". When the application does not specify the
// colour, gray output becomes "Mono" only with HalftonePrint "Off"; with any other halftone value
// ColorMode stays "Color".
bool CModifyDevmode::UpdateColorFields()
{
    std::string mode = "Color";
    bool colorRead = false;
    std::string color = Read("OutputColor", &colorRead);
    if (!colorRead) color = "Gray";
    if (colorRead && Read("LimitColorMode") == "On" && color != "Gray") {
        if (SetValue("OutputColor", "Gray") != S_OK) return false;
        color = "Gray";
    }
    if (Read("ApplicationSpecifyDmColor") == "On") {
        if (color == "Gray") mode = "Mono";
    } else {
        bool halftoneRead = false;
        const std::string halftone = Read("HalftonePrint", &halftoneRead);
        if (!halftoneRead) return false;
        if (color == "Gray" && halftone == "Off") mode = "Mono";
    }
    return SetValue("ColorMode", mode) == S_OK;
}

bool CModifyDevmode::IsSetByPrintTicket()
{
    return Read("IsSetByPrintTicket") == "True";
}

bool CModifyDevmode::UpdateColorFeature()
{
    bool ok = false;
    const std::string specify = Read("ApplicationSpecifyDmColor", &ok);
    if (!ok) return UpdateColorFields();
    if (Read("LimitColorMode") == "On") {
        // Has to precede the call below, which reads this option again: once it is "Off",
        // HalftonePrint takes part in choosing ColorMode.
        if (SetValue("ApplicationSpecifyDmColor", "Off") != S_OK) return false;
        return UpdateColorFields();
    }
    const std::string color = Read("OutputColor");
    INT fields = 0;
    const bool fieldsRead = GetIntValue("DMFields", fields) == S_OK;
    const bool colorField = fieldsRead && (DWORD(fields) & kColor);
    // Selects the direction of the update. In this branch a "Mono" ColorMode can turn OutputColor
    // to "Gray", but nothing turns gray back to colour. Otherwise, for example with "Off" and no
    // print ticket, OutputColor determines ColorMode.
    if (specify != "Off" || (IsSetByPrintTicket() && color != "Gray" && colorField)) {
        // The DEVMODE decides.
        if (color != "Gray" && colorField && Read("ColorMode") == "Mono")
            return SetValue("OutputColor", "Gray") == S_OK;
        return true;
    }
    return UpdateColorFields();
}

bool CModifyDevmode::UpdateZoomFields()
{
    bool ok = false;
    const std::string apply = Read("ApplyZoomToApplication", &ok);
    INT fields = 0;
    if (!ok || GetIntValue("DMFields", fields) != S_OK) return false;
    // Any value but "On" clears the scale bit, so a bit set by the application does not survive.
    const DWORD updated = apply == "On" ? DWORD(fields) | kScale : DWORD(fields) & ~kScale;
    return SetIntValue("DMFields", INT(updated)) == S_OK;
}

// Clears the collate bit only when Collate is not "Off", spooling is not "True" and the device is
// not recorded as collating. The early true returns leave DMFields as it is.
bool CModifyDevmode::UpdateCollateFields(IPrintCoreHelperPS* helper, HANDLE printer)
{
    bool ok = false;
    const std::string collate = Read("Collate", &ok);
    if (!ok) return false;
    if (collate == "Off") return true;
    std::string spooling;
    if (helper) {
        const DEVMODEW* devmode = m_model  ? m_model->GetPublicData()
                                  : m_lite ? m_lite->GetPublicDevmode()
                                           : nullptr;
        LPCSTR option = nullptr;
        // The size covers the public part plus the private driver data that follows it.
        if (devmode &&
            helper->GetOption(devmode, DWORD(devmode->dmSize) + devmode->dmDriverExtra, "%MetafileSpooling",
                              &option) == S_OK &&
            option)
            spooling = option;
        else
            spooling = collate;
    } else {
        spooling = Read("MetafileSpool", &ok);
        if (!ok) return false;
    }
    if (spooling == "True") return true;
    if (printer) {
        DWORD deviceCollates = 0;
        // A failed lookup counts as a device that does not collate, so the bit gets cleared.
        if (!GetPrinterDataDword(printer, kCollateCache, u"Result", deviceCollates)) deviceCollates = 0;
        if (deviceCollates != 0) return true;
    }
    INT fields = 0;
    if (GetIntValue("DMFields", fields) != S_OK) return false;
    return SetIntValue("DMFields", INT(DWORD(fields) & ~kCollate)) == S_OK;
}

bool CModifyDevmode::UpdatePaperSizeFields()
{
    bool ok = false;
    const std::string paper = Read("PaperSize", &ok);
    if (!ok) return false;
    INT fields = 0;
    const bool prepared = Read("ChangePaperInfoHandling") == "On" && GetIntValue("DMFields", fields) == S_OK;
    // The bits are added to a copy read before PaperSize is written and stored after it, so the
    // stored DMFields is that earlier value plus the two bits, whatever the write did to the
    // field.
    if (prepared) fields = INT(DWORD(fields) | kPaperLength | kPaperWidth);
    if (SetValue("PaperSize", paper) != S_OK) return false;
    return !prepared || SetIntValue("DMFields", fields) == S_OK;
}

bool CModifyDevmode::UpdatePaperSizeFieldsPS()
{
    bool ok = false;
    const std::string paper = Read("PaperSize", &ok);
    return ok && SetValue("PaperSize", paper) == S_OK;
}

// Copies the size only if both dimensions can be read, so a half-read pair is never stored. The
// result is true in every case, and failed writes are ignored.
bool CModifyDevmode::UpdateCustomPageSize()
{
    INT length = 0, width = 0;
    if (Read("PaperSize") == "SpecifySize" && GetIntValue("PaperLength", length) == S_OK &&
        GetIntValue("PaperWidth", width) == S_OK) {
        (void)SetIntValue("CustomPageWidth", width);
        (void)SetIntValue("CustomPageLength", length);
    }
    return true;
}

// An option matches only if both its FormID and its dimensions, compared with the current
// PaperLength and PaperWidth, agree. This needs the full model; the lite access is not enough.
bool CModifyDevmode::FindPaperSizeOption(DWORD number, std::string& option)
{
    if (!m_model) return false;
    INT length = 0, width = 0;
    if (GetIntValue("PaperLength", length) != S_OK || GetIntValue("PaperWidth", width) != S_OK) return false;
    std::vector<std::string> options;
    if (m_model->GetOptionNames("PaperSize", options, 0) != S_OK) return false;
    for (const std::string& candidate : options) {
        std::list<std::string> ids;
        DWORD id = 0;
        if (m_model->GetOptionAttributeString("PaperSize", candidate, "FormID", ids) != S_OK || ids.empty() ||
            !ParseDecimal(ids.front(), id))
            id = 0;
        if (id != number) continue;
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (m_model->GetOptionAttribute("PaperSize", candidate.c_str(), "PaperDimension", &type, &data,
                                        &size) != S_OK ||
            type != kPairType || !data || size < 8)
            continue;
        INT32 dimension[2] = {};
        // Copied rather than cast, because a byte pointer promises no alignment for 32-bit reads.
        std::memcpy(dimension, data, sizeof dimension);
        // The pair holds width first, then length, in units a hundred times finer than the
        // options. A pair of 210000 and 297000 matches width 2100 and length 2970; the division
        // drops any remainder.
        if (length == dimension[1] / 100 && width == dimension[0] / 100) {
            option = candidate;
            return true;
        }
    }
    return false;
}

bool CModifyDevmode::UpdateFeaturesFromPublicDevmode(bool postScriptCore)
{
    bool all = true;
    if (!postScriptCore) {
        // The &= form does not short-circuit, so a failed step lowers the result but the later
        // ones still run.
        all &= SyncTrueTypeOption("TrueTypeFont");
        all &= SyncInputBin("InputBin");
        all &= UpdateColorFeature();
    }
    INT paperSize = 0;
    const bool paperRead = GetIntValue("dmPaperSize", paperSize) == S_OK;
    all &= paperRead;
    // The paper the application's DEVMODE carried at the last merge, which the manager records.
    auto* manager = dynamic_cast<CDeviceModelMgr*>(m_model);
    // The manager is null when there is no model or the model is of another class; the recorded
    // paper is then passed over without counting as a failure.
    if (paperRead && manager) {
        WORD recorded = 0;
        DWORD fields = 0;
        manager->GetValuePair(&recorded, &fields);
        std::string option;
        // Finding no matching option leaves PaperSize alone and does not lower the result; only a
        // failed write does.
        if (fields != 0 && DWORD(paperSize) != recorded && FindPaperSizeOption(recorded, option))
            all &= SetValue("PaperSize", option) == S_OK;
    }
    // Runs after the possible PaperSize change above, because it tests for "SpecifySize".
    all &= UpdateCustomPageSize();
    all &= UpdatePaperSizeFieldsPS();
    return all;
}

bool CModifyDevmode::UpdatePublicDevmode(bool postScriptCore)
{
    return RefreshPublicDevmode(*this, postScriptCore ? kCoreDriverPostScript : kCoreDriverUnidrv);
}

bool CModifyDevmode::UpdateAfterMerge(bool postScriptCore, IPrintCoreHelperPS* helper, HANDLE printer)
{
    if (postScriptCore) return UpdateCollateFields(helper, printer);
    // Both calls are made before their results are combined, so a failed ICM update does not skip
    // the zoom update.
    const bool icm = UpdateICMFields();
    const bool zoom = UpdateZoomFields();
    return icm && zoom;
}

} // namespace Zqpf
