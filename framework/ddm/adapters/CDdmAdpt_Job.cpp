/*
 * Translates between the integer settings of a print job and the named options kept for it,
 * covering layout, job type, finishing, delay time and orientation. An adapter lists its
 * identifiers through AppendSupportedIds, turns option names into numbers in GetIntValue and
 * numbers into option names in SetIntValue. The classes add no fields of their own, so what one
 * adapter writes is what another reads back. "PunchHoleInMenu" is shared in this way by the
 * punching, mixed punching and tabbed coil adapters, and a change to its option names has to be
 * made in all three.
 */
#include "framework/ddm/adapters/CDdmAdpt_Job.h"

#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <list>
#include <string>

namespace Zqpf {

namespace {

// Used in two places: as the identifier listed by CDdmAdpt_UseTabCoatPaper, and by
// CDdmAdpt_PunchHoleSetting to choose between the two coil options.
constexpr WORD kTabCoatPaper = 1360;

// Adds to the end and keeps what the list already holds, so the order in the braces is the order
// in which the values are offered.
void AppendValues(std::list<INT32>& values, std::initializer_list<INT> list)
{
    values.insert(values.end(), list);
}

} // namespace

// --- N-up type --------------------------------------------------------------------------------

void CDdmAdpt_NupType::AppendSupportedIds(std::list<WORD>& ids)
{
    std::string kind;
    std::string system;
    // An unreadable "PDLKind" counts as not PostScript, so 264 is still listed. Under "PS" the
    // system name must be readable as well, otherwise the identifier is left out.
    const bool postScript = ReadModelOption("PDLKind", kind) == S_OK && kind == "PS";
    if (!postScript || (ReadModelOption("OSType", system) == S_OK && system == "WindowsVista"))
        ids.push_back(264);
}

// The number combines two features. With "2Up" and "Regular_Vert" it is 4; with "4Up" and the same
// order it is 1, because beyond two pages only "Converse_Horz" is told apart.
HRESULT CDdmAdpt_NupType::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string pages;
    std::string order;
    // Both features must be readable, even for "None", where the order has no influence on the
    // result.
    if (!value || ReadOption(devmode, size, "MultipleUp", pages) != S_OK ||
        ReadOption(devmode, size, "ImageOrder", order) != S_OK)
        return E_FAIL;
    if (pages == "None") {
        *value = 0;
    } else if (pages == "2Up") {
        *value = order == "Regular_Horz" ? 3 : order == "Regular_Vert" ? 4 : order == "Converse_Horz" ? 5 : 6;
    } else {
        *value = order == "Converse_Horz" ? 2 : 1;
    }
    return S_OK;
}

HRESULT CDdmAdpt_NupType::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // Indexed by the value, so the position of an entry is its meaning. Entries 1 and 3 share an
    // order, as do 2 and 5, because the pages per sheet tell them apart on a read: after a write
    // of 5, "2Up" reads 5 and "4Up" reads 2.
    static constexpr const char* kOrders[] = {"Regular_Horz", "Regular_Horz", "Converse_Horz",
                                              "Regular_Horz", "Regular_Vert", "Converse_Horz",
                                              "Converse_Vert"};
    // Guards the array index below; a new value needs both a new entry and a wider range here.
    if (value < 0 || value > 6) return E_FAIL;
    (void)WriteOption(devmode, size, "ImageOrder", kOrders[value]);
    return S_OK;
}

bool CDdmAdpt_NupType::GetValueList(WORD, std::list<INT32>& values)
{
    AppendValues(values, {0, 1, 2, 3, 4, 5, 6});
    return true;
}

// --- print type -------------------------------------------------------------------------------

namespace {

// One row of the table that both directions use: the option name with the number it has under each
// identifier.
struct CJobKind
{
    const char* option;
    INT kind; // 334
    INT form; // 336
};
// The first six rows must stay in the order of their kind, since SetIntValue uses the value of 334
// as a row index. "Form" comes last, outside that range, and has kind 0, so a form job reads 334 =
// 0 and 336 = 1.
constexpr CJobKind kJobKinds[] = {{"NormalPrint", 0, 0},   {"SecurePrint", 1, 0},  {"SamplePrint", 2, 0},
                                  {"SaveToMailBox", 3, 0}, {"DelayedPrint", 4, 0}, {"Fax", 5, 0},
                                  {"Form", 0, 1}};

} // namespace

void CDdmAdpt_PrintType::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(334);
    ids.push_back(336);
}

HRESULT CDdmAdpt_PrintType::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    std::string option;
    if (!value || (id != 334 && id != 336) || ReadOption(devmode, size, "JobType", option) != S_OK)
        return E_FAIL;
    // Searches by name rather than by position. "SamplePrint", for example, stops at the third row
    // and gives 2 for 334 and 0 for 336.
    for (const CJobKind& kind : kJobKinds) {
        if (option != kind.option) continue;
        *value = id == 334 ? kind.kind : kind.form;
        return S_OK;
    }
    // Reached when the option has no row in the table; the caller's value is left untouched.
    return E_FAIL;
}

HRESULT CDdmAdpt_PrintType::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    const char* option = nullptr;
    if (id == 334) {
        // The limit 5 is the row of "Fax". It keeps the index within the rows ordered by kind and
        // keeps "Form" out of reach of 334.
        if (value < 0 || value > 5) return E_FAIL;
        option = kJobKinds[value].option;
    } else if (id == 336) {
        // Both identifiers write the same feature, so clearing the form flag must not touch it: a
        // "SecurePrint" job would otherwise lose its kind. A form job is ended by writing a kind
        // through 334.
        if (value == 0) return S_OK;
        if (value != 1) return E_FAIL;
        option = "Form";
    } else {
        return E_FAIL;
    }
    (void)WriteOption(devmode, size, "JobType", option);
    return S_OK;
}

bool CDdmAdpt_PrintType::GetValueList(WORD id, std::list<INT32>& values)
{
    if (id == 334) {
        AppendValues(values, {0, 1, 2, 3, 4});
        // The device decides whether fax is offered. SetIntValue does not repeat this test and
        // accepts 5 by range alone.
        if (HasFeatureOption("JobType", "Fax")) values.push_back(5);
    } else if (id == 336) {
        AppendValues(values, {0, 1});
    }
    return true;
}

// --- punching ---------------------------------------------------------------------------------

void CDdmAdpt_PunchHoleSetting::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(445);
}

// Several options share a number. Both coil options read 3, and setting 1360 is what tells them
// apart; an option not named here fails and leaves the value as it was.
HRESULT CDdmAdpt_PunchHoleSetting::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string option;
    if (!value || ReadOption(devmode, size, "PunchHoleInMenu", option) != S_OK) return E_FAIL;
    if (option == "None" || option == "2Hole")
        *value = 0;
    else if (option == "4Hole")
        *value = 1;
    else if (option == "3Hole")
        *value = 2;
    else if (option == "CoilPunch" || option == "CoilPunchTab")
        *value = 3;
    else
        return E_FAIL;
    return S_OK;
}

HRESULT CDdmAdpt_PunchHoleSetting::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    const char* option = nullptr;
    switch (value) {
    case 0:
        option = "2Hole";
        break;
    case 1:
        option = "4Hole";
        break;
    case 2:
        option = "3Hole";
        break;
    case 3: {
        INT tabs = 0;
        // The tab setting has to be read before the write below, which replaces the option in
        // "PunchHoleInMenu" that CDdmAdpt_UseTabCoatPaper derives it from. If it cannot be read,
        // nothing is written.
        if (ReadSetting(devmode, size, kTabCoatPaper, &tabs) != S_OK) return E_FAIL;
        option = tabs != 0 ? "CoilPunchTab" : "CoilPunch";
        break;
    }
    default:
        return E_FAIL;
    }
    (void)WriteOption(devmode, size, "PunchHoleInMenu", option);
    return S_OK;
}

bool CDdmAdpt_PunchHoleSetting::GetValueList(WORD id, std::list<INT32>& values)
{
    // Answers false for a foreign identifier, where the other value lists in this file ignore the
    // identifier or answer true.
    if (id != 445) return false;
    AppendValues(values, {0, 2, 1});
    return true;
}

// --- finishing of mixed sizes -----------------------------------------------------------------

void CDdmAdpt_MixStaple::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(342);
}

HRESULT CDdmAdpt_MixStaple::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    // A missing target counts as success here, while CDdmAdpt_MixPunch refuses it. The zero stored
    // next is the answer for each early return below.
    if (!value) return S_OK;
    *value = 0;
    std::string mixed;
    std::string staple;
    // The staple option counts only while mixed sizes are on. "Staple2" with "EnableMixSizePrint"
    // at "False" therefore reads 0.
    if (ReadOption(devmode, size, "EnableMixSizePrint", mixed) != S_OK || mixed != "True" ||
        ReadOption(devmode, size, "StapleInMenu", staple) != S_OK)
        return S_OK;
    *value = staple == "Staple1" ? 1 : staple == "Off" ? 0 : 2;
    return S_OK;
}

// Does not look at "EnableMixSizePrint": a write of 2 while mixed sizes are off stores "Staple2",
// yet GetIntValue answers 0 until they are turned on.
HRESULT CDdmAdpt_MixStaple::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    (void)WriteOption(devmode, size, "StapleInMenu", value == 1 ? "Staple1" : value == 2 ? "Staple2" : "Off");
    return S_OK;
}

bool CDdmAdpt_MixStaple::GetValueList(WORD, std::list<INT32>& values)
{
    AppendValues(values, {0, 1, 2});
    return true;
}

void CDdmAdpt_MixPunch::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(343);
}

HRESULT CDdmAdpt_MixPunch::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return E_FAIL;
    std::string mixed;
    // Unlike the staple adapter, this one passes a failed read on to the caller, with the value
    // not yet set.
    HRESULT hr = ReadOption(devmode, size, "EnableMixSizePrint", mixed);
    if (hr != S_OK) return hr;
    if (mixed != "True") {
        *value = 0;
        return S_OK;
    }
    std::string punch;
    hr = ReadOption(devmode, size, "PunchHoleInMenu", punch);
    if (hr != S_OK) return hr;
    *value = punch != "None" ? 1 : 0;
    return S_OK;
}

// Accepts a write without acting on it. The punch option itself is changed through settings 445
// and 1360.
HRESULT CDdmAdpt_MixPunch::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

bool CDdmAdpt_MixPunch::GetValueList(WORD, std::list<INT32>& values)
{
    AppendValues(values, {0, 1});
    return true;
}

// --- tabbed coil punching ---------------------------------------------------------------------

void CDdmAdpt_UseTabCoatPaper::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(kTabCoatPaper);
}

HRESULT CDdmAdpt_UseTabCoatPaper::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string option;
    if (!value || ReadOption(devmode, size, "PunchHoleInMenu", option) != S_OK) return E_FAIL;
    *value = option == "CoilPunchTab" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_UseTabCoatPaper::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // Selecting the tabs also selects the coil punch, whatever punching was chosen before.
    if (value == 1) return WriteOption(devmode, size, "PunchHoleInMenu", "CoilPunchTab");
    INT tabs = 0;
    if (ReadSetting(devmode, size, kTabCoatPaper, &tabs) != S_OK) return E_FAIL;
    // Only a tabbed coil punch is turned back into a plain one. Without this test, a write of 0
    // would replace "2Hole" or "None" with a coil punch.
    if (tabs != 1) return S_OK;
    return WriteOption(devmode, size, "PunchHoleInMenu", "CoilPunch");
}

bool CDdmAdpt_UseTabCoatPaper::GetValueList(WORD, std::list<INT32>& values)
{
    AppendValues(values, {0, 1});
    return true;
}

// --- delayed printing -------------------------------------------------------------------------

void CDdmAdpt_DelayedPrintTime::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(451);
    ids.push_back(452);
}

// Splits one stored number into two settings. 14:30 is stored as 14 * 256 + 30 = 3614, so 451
// reads 14 and 452 reads 30. The option is read before the target is checked, so a read error is
// reported even when the target is null.
HRESULT CDdmAdpt_DelayedPrintTime::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    std::string text;
    const HRESULT hr = ReadOption(devmode, size, "DelayedPrintTime", text);
    if (hr != S_OK) return hr;
    const DWORD number = StringToULong(text);
    if (!value) return S_OK;
    if (id == 451)
        *value = static_cast<INT>((number >> 8) & 0xFF);
    else if (id == 452)
        *value = static_cast<INT>(number & 0xFF);
    return S_OK;
}

HRESULT CDdmAdpt_DelayedPrintTime::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    std::string text;
    // The old number is needed because each identifier replaces only its own half; if it cannot be
    // read, the write fails.
    if (ReadOption(devmode, size, "DelayedPrintTime", text) != S_OK) return E_FAIL;
    DWORD number = StringToULong(text);
    // Setting the hour of 3614 to 9 gives 9 * 256 + 30 = 2334. The masks cut the result to 16 bits
    // and the minute to 8, but neither part is checked against the clock: an hour of 25 is stored
    // as given.
    if (id == 451)
        number = ((DWORD(value) << 8) | (number & 0xFF)) & 0xFFFF;
    else if (id == 452)
        number = (number & 0xFF00) | (DWORD(value) & 0xFF);
    return WriteOption(devmode, size, "DelayedPrintTime", std::to_string(number));
}

// --- page composition -------------------------------------------------------------------------

void CDdmAdpt_PageComposeType::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(321);
}

HRESULT CDdmAdpt_PageComposeType::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string layout;
    if (!value || ReadOption(devmode, size, "PageLayout", layout) != S_OK) return E_FAIL;
    *value = layout == "Booklet" ? 2 : layout == "Poster" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_PageComposeType::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    const char* layout = "None";
    if (value == 1) {
        // The PostScript path makes no posters.
        std::string kind;
        // Tested before the writes below, so a refused poster leaves both layout features as they
        // were.
        if (ReadModelOption("PDLKind", kind) != S_OK || kind == "PS") return E_FAIL;
        layout = "Poster";
    } else if (value == 2) {
        layout = "Booklet";
    }
    (void)WriteOption(devmode, size, "BookletLayout", value == 2 ? "On" : "Off");
    return WriteOption(devmode, size, "PageLayout", layout);
}

bool CDdmAdpt_PageComposeType::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {0, 2});
    std::string kind;
    // The poster is offered under "KVL" alone, which is narrower than the test in SetIntValue,
    // where only "PS" or an unreadable kind is refused.
    if (ReadModelOption("PDLKind", kind) == S_OK && kind == "KVL") values.push_back(1);
    return true;
}

// --- orientation of mixed pages ---------------------------------------------------------------

void CDdmAdpt_MixPageOrientation::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(328);
}

HRESULT CDdmAdpt_MixPageOrientation::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string option;
    if (!value || ReadOption(devmode, size, "MixPageOrientation", option) != S_OK) return E_FAIL;
    *value = option == "Landscape" ? (IsInvertingModel(devmode, size) ? 0 : 2) : 1;
    return S_OK;
}

HRESULT CDdmAdpt_MixPageOrientation::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // Must follow the same rule as GetIntValue, or a value would not read back as written. On an
    // inverting model 0 selects "Landscape" and 2 falls to "Portrait"; on others it is the
    // reverse.
    const INT landscape = IsInvertingModel(devmode, size) ? 0 : 2;
    return WriteOption(devmode, size, "MixPageOrientation", value == landscape ? "Landscape" : "Portrait");
}

bool CDdmAdpt_MixPageOrientation::GetValueList(WORD, std::list<INT32>& values)
{
    std::string text;
    // Without a manager or the attribute the landscape number cannot be known, so nothing is
    // added, but the answer is still true.
    if (!m_manager || m_manager->GetGlobalAttributeString("*ModelID:", text) != S_OK) return true;
    // There is no DEVMODE here, so the model group comes from the description instead of
    // IsInvertingModel. The mask drops the lowest four bits, so 0x1234 and 0x1239 are both tested
    // as 0x1230.
    const bool inverting = IsGradationModeValue(static_cast<WORD>(StringToULong(text) & 0xFFF0));
    values.insert(values.end(), {inverting ? 0 : 2, 1});
    return true;
}

} // namespace Zqpf
