/*
 * Translates finishing codes for stapling, punching and the binding margin to feature options and
 * numeric settings, and back. Staple and punch positions share one table and the "2Staple"
 * feature, so moving one moves the other. The two margin adapters deal in the same edges through
 * different numberings, joined by small tables that must agree with one another. The binding code
 * adapter wraps a stored setting and prefers the user's margin shift option where the printer has
 * one, keeping the stored code at 0 so that the option is what a later read finds.
 */
#include "framework/ddm/adapters/CDdmAdpt_Finishing.h"

#include "framework/foundation/strings.h"
#include "framework/model/paper/margin_shift.h"

#include "platform/errors.h"

#include <list>
#include <string>

namespace Zqpf {

namespace {

// Holds 1 for code 1542 and 2 for code 1799; 0 means no mixed-size stapling.
constexpr WORD kMixStaple = 342;
constexpr WORD kMixPunch = 343;
// A device code from 0 to 8, where 0 is no binding edge and several codes can name the same edge.
constexpr WORD kBindingCode = 267;
// 1 is portrait and 2 landscape, as in dmOrientation.
constexpr WORD kOrientation = 7;
constexpr WORD kPagesPerSheet = 295;

// The mixed-size finishing codes of settings 342 and 343.
constexpr INT kMixedOne = 1542;
constexpr INT kMixedTwo = 1799;

// One row links an interface code with the two choices that express it: the menu option, which
// gives the kind of stapling, and the position option of a second feature.
struct CStaplePosition
{
    // Unique in the table, and never 0, which the punch read uses as its mark for an unknown
    // position.
    INT code;
    const char* menu;     // the option of "StapleInMenu"
    const char* feature;  // the position feature
    const char* position; // its option
};

// In the order the value list offers them; a read of an unnamed position takes the last code of
// its kind.
constexpr CStaplePosition kStaplePositions[] = {
    {774, "Staple1", "1Staple", "P_TL_L_TL"},  {259, "Staple1", "1Staple", "P_TL_L_TR"},
    {260, "Staple1", "1Staple", "P_TR_L_BR"},  {516, "Staple1", "1Staple", "P_BR_L_BL"},
    {515, "Staple1", "1Staple", "P_BL_L_TL"},  {257, "Staple2", "2Staple", "P_T_L_R"},
    {514, "Staple2", "2Staple", "P_B_L_L"},    {771, "Staple2", "2Staple", "P_L_L_T"},
    {1028, "Staple2", "2Staple", "P_R_L_B"},   {2313, "Staple4", "2Staple", "P_T_L_R"},
    {2570, "Staple4", "2Staple", "P_B_L_L"},   {2827, "Staple4", "2Staple", "P_L_L_T"},
    {3084, "Staple4", "2Staple", "P_R_L_B"},
};

// Null for a code without a row, which includes 0 and the mixed-size codes; callers deal with
// those beforehand.
const CStaplePosition* StaplePositionOf(INT code)
{
    for (const CStaplePosition& position : kStaplePositions)
        if (position.code == code) return &position;
    return nullptr;
}

// The code of `option` of the position feature under the menu option `menu`; `fallback` for an
// option not named.
INT StapleCodeOf(const std::string& menu, const std::string& option, INT fallback)
{
    // The menu has to match too, because two and four staples share position names: "P_T_L_R" is
    // 257 under "Staple2" and 2313 under "Staple4".
    for (const CStaplePosition& position : kStaplePositions)
        if (menu == position.menu && option == position.position) return position.code;
    return fallback;
}

// The two-staple positions, which the punch shares.
constexpr INT kPunchCodes[] = {257, 514, 771, 1028};

} // namespace

// --- staple position --------------------------------------------------------------------------

void CDdmAdpt_StapleEdge::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(326);
}

HRESULT CDdmAdpt_StapleEdge::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return E_FAIL;
    *value = 0;
    INT mixed = 0;
    // Mixed-size stapling is looked at first and hides whatever the menu and position options say.
    if (ReadSetting(devmode, size, kMixStaple, &mixed) == S_OK && (mixed == 1 || mixed == 2)) {
        *value = mixed == 1 ? kMixedOne : kMixedTwo;
        return S_OK;
    }
    std::string menu;
    // An unreadable menu counts as no stapling and reads 0 with S_OK, whereas an unreadable
    // position further down is a failure.
    if (ReadOption(devmode, size, "StapleInMenu", menu) != S_OK || menu == "Off") return S_OK;
    INT fallback = 0;
    // Right for both two and four staples, which take their position from the same feature; only
    // one staple switches to "1Staple".
    const char* feature = "2Staple";
    if (menu == "Staple1") {
        feature = "1Staple";
        fallback = 516;
    } else if (menu == "Staple2") {
        fallback = 1028;
    } else if (menu == "Staple4") {
        fallback = 3084;
    } else {
        // A menu option outside the three kinds reads as 0, not as an error.
        return S_OK;
    }
    std::string position;
    if (ReadOption(devmode, size, feature, position) != S_OK) return E_FAIL;
    *value = StapleCodeOf(menu, position, fallback);
    return S_OK;
}

HRESULT CDdmAdpt_StapleEdge::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    if (value == 0) return WriteOption(devmode, size, "StapleInMenu", "Off");
    if (value == kMixedOne || value == kMixedTwo)
        return WriteSetting(devmode, size, kMixStaple, value == kMixedOne ? 1 : 2);
    const CStaplePosition* position = StaplePositionOf(value);
    if (!position) return E_FAIL;
    // One or two staples: code 771 selects "Staple2" in the menu and then "P_L_L_T" of "2Staple".
    // Only the result of the position write is returned.
    if (std::string(position->menu) != "Staple4") {
        (void)WriteOption(devmode, size, "StapleInMenu", position->menu);
        return WriteOption(devmode, size, position->feature, position->position);
    }
    // Four staples leave mixed-size stapling; every step is made even when one before failed.
    const HRESULT mixed = WriteSetting(devmode, size, kMixStaple, 0);
    const HRESULT menu = WriteOption(devmode, size, "StapleInMenu", position->menu);
    const HRESULT placed = WriteOption(devmode, size, position->feature, position->position);
    // When several steps fail, the position's error is reported before the menu's, and the menu's
    // before that of the mixed setting.
    if (FAILED(placed)) return placed;
    if (FAILED(menu)) return menu;
    return mixed;
}

bool CDdmAdpt_StapleEdge::GetValueList(WORD, std::list<INT32>& values)
{
    values.push_back(0);
    // Decides between 12 values and 16: 0, nine codes for one and two staples, four more for four
    // staples if offered, and the two mixed codes.
    const bool four = HasFeatureOption("StapleInMenu", "Staple4");
    for (const CStaplePosition& position : kStaplePositions)
        if (four || std::string(position.menu) != "Staple4") values.push_back(position.code);
    values.push_back(kMixedOne);
    values.push_back(kMixedTwo);
    return true;
}

// --- punch position ---------------------------------------------------------------------------

void CDdmAdpt_PunchEdge::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(344);
}

HRESULT CDdmAdpt_PunchEdge::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    if (!value) return E_FAIL;
    std::string punch;
    // Here "None" outranks the mixed setting, the reverse of the staple read. An unreadable option
    // does not end the read; the mixed setting and the position are still tried.
    if (ReadOption(devmode, size, "PunchHoleInMenu", punch) == S_OK && punch == "None") {
        *value = 0;
        return S_OK;
    }
    INT mixed = 0;
    if (ReadSetting(devmode, size, kMixPunch, &mixed) == S_OK && mixed == 1) {
        *value = kMixedOne;
        return S_OK;
    }
    std::string position;
    if (ReadOption(devmode, size, "2Staple", position) != S_OK) return E_FAIL;
    // Passing "Staple2" picks the two-staple codes for the shared position names, so "P_L_L_T"
    // reads 771 and not 2827.
    const INT code = StapleCodeOf("Staple2", position, 0);
    if (code == 0) return E_FAIL;
    *value = code;
    return S_OK;
}

HRESULT CDdmAdpt_PunchEdge::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    if (value == 0) return WriteOption(devmode, size, "PunchHoleInMenu", "None");
    if (value == kMixedOne) return WriteSetting(devmode, size, kMixPunch, 1);
    // A position code writes only the shared "2Staple" option, so it also changes where two or
    // four staples go.
    for (INT code : kPunchCodes)
        if (code == value) {
            // Used without a null test: every entry of kPunchCodes must have a row in
            // kStaplePositions.
            const CStaplePosition* position = StaplePositionOf(code);
            return WriteOption(devmode, size, "2Staple", position->position);
        }
    return E_FAIL;
}

bool CDdmAdpt_PunchEdge::GetValueList(WORD, std::list<INT32>& values)
{
    values.push_back(0);
    values.insert(values.end(), std::begin(kPunchCodes), std::end(kPunchCodes));
    // 1799 is not offered for punching, and a write of it is refused.
    values.push_back(kMixedOne);
    return true;
}

// --- binding margin edge ----------------------------------------------------------------------

void CDdmAdpt_MarginEdge::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(325);
}

// Orientation and pages per sheet are not needed here, since each device code stands for just one
// edge; codes 2 and 7, for example, both read 4.
HRESULT CDdmAdpt_MarginEdge::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    // The document's edge of each device code 0 to 8.
    static constexpr INT kEdges[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
    INT code = 0;
    if (!value || ReadSetting(devmode, size, kBindingCode, &code) != S_OK) return E_FAIL;
    // Guards the table index below, as the stored setting may hold a number outside the nine
    // codes.
    if (code < 0 || code > 8) return E_FAIL;
    *value = kEdges[code];
    return S_OK;
}

namespace {

// The device code of document edges 1 to 4 by orientation and by whether the pages per sheet
// keep (class 1) or turn (class 2) the sheet: portrait 1, portrait 2, landscape 1, landscape 2.
constexpr INT kEdgeCodes[4][4] = {{6, 5, 5, 6}, {8, 4, 4, 8}, {1, 3, 3, 1}, {2, 7, 7, 2}};

// The square grids, 1 by 1 up to 4 by 4, which leave the proportions of the sheet as they are.
bool KeepsSheet(INT pages)
{
    return pages == 1 || pages == 4 || pages == 9 || pages == 16;
}

// Twice a square number of pages. Counts in neither class, such as 6, make the edge write below
// fail.
bool TurnsSheet(INT pages)
{
    return pages == 2 || pages == 8 || pages == 32;
}

} // namespace

HRESULT CDdmAdpt_MarginEdge::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    INT pages = 1;
    INT orientation = 1;
    // Unreadable settings fall back to one page per sheet in portrait, which is column 0 of
    // kEdgeCodes.
    if (ReadSetting(devmode, size, kPagesPerSheet, &pages) != S_OK) pages = 1;
    if (ReadSetting(devmode, size, kOrientation, &orientation) != S_OK) orientation = 1;
    // Clearing the edge comes before the layout checks, so it works with any orientation and page
    // count.
    if (value == 0) return WriteSetting(devmode, size, kBindingCode, 0);
    if (value < 1 || value > 4) return E_FAIL;
    const bool keeps = KeepsSheet(pages);
    if ((orientation != 1 && orientation != 2) || (!keeps && !TurnsSheet(pages))) return E_FAIL;
    // Edge 3 in landscape with 2 pages per sheet takes column 3 of row 2 and writes code 1; with 1
    // page it takes column 2 and writes 3.
    const int column = (orientation == 2 ? 2 : 0) + (keeps ? 0 : 1);
    return WriteSetting(devmode, size, kBindingCode, kEdgeCodes[value - 1][column]);
}

bool CDdmAdpt_MarginEdge::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {0, 1, 2, 3, 4});
    return true;
}

// --- binding code and the user's edge ---------------------------------------------------------

namespace {

// Its options are named "NoShift", or an orientation prefix followed by an edge name from the
// table below.
constexpr const char* kShiftFeature = "MarginShiftPosition";

// Edges are numbered as the renderer numbers them (margin_shift.h): 1 left, 2 right, 3 bottom,
// 4 top; 0 none.
constexpr const char* kEdgeNames[] = {"", "Left", "Right", "Bottom", "Top"};
// The document's edge of each device code 0 to 8.
constexpr INT kCodeEdges[] = {0, 1, 2, 1, 4, 3, 3, 2, 4};
// The document edge of the settings interface (setting 325: 1 bottom, 2 top, 3 left, 4 right)
// of each edge.
constexpr INT kInterfaceEdges[] = {0, 3, 4, 1, 2};

} // namespace

// The stored adapter may be null: integer, text and data access then fails, and the type queries
// fall back to the base class.
CDdmAdpt_BindingCode::CDdmAdpt_BindingCode(CDeviceModelMgr* manager, CDdmAdapter* stored)
    : CDdmAdapter(manager, kDdmTypeInteger, 4), m_stored(stored)
{
}

void CDdmAdpt_BindingCode::AppendSupportedIds(std::list<WORD>& ids)
{
    // The store leaves the identifier to this adapter, which lists it.
    ids.push_back(kBindingCode);
}

// Turns a device code into a margin shift option if the printer has a fitting one, and otherwise
// stores the code itself. Code 8 in landscape is edge 4 and so asks for "Landscape_Top"; when that
// is not offered, the edge is converted to an edge of the sheet and the "Portrait_" name is tried.
HRESULT CDdmAdpt_BindingCode::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    if (!m_stored) return E_FAIL;
    // Codes outside the table cannot be translated, so the store decides what to do with them.
    if (value < 0 || value > 8) return m_stored->SetIntValue(devmode, size, id, value);
    INT orientation = 1;
    if (ReadSetting(devmode, size, kOrientation, &orientation) != S_OK) orientation = 1;
    const bool landscape = orientation == 2;
    const INT pageEdge = kCodeEdges[value];
    std::string option = "NoShift";
    if (pageEdge != 0) {
        option = std::string("Landscape_") + kEdgeNames[pageEdge];
        if (!landscape || !HasFeatureOption(kShiftFeature, option))
            option = std::string("Portrait_") + kEdgeNames[SheetEdgeOfPageEdge(pageEdge, landscape)];
    }
    // Covers printers without the feature or without this option, including a missing "NoShift";
    // the code then lives in the store alone.
    if (!HasFeatureOption(kShiftFeature, option)) return m_stored->SetIntValue(devmode, size, id, value);
    // The store is cleared only after the option is written, so a failed write leaves the stored
    // code as it was.
    const HRESULT hr = WriteOption(devmode, size, kShiftFeature, option);
    if (hr != S_OK) return hr;
    // The choice carries the edge now; a code left in the store would outlast the user's next one.
    return m_stored->SetIntValue(devmode, size, id, 0);
}

// A nonzero stored code is the answer as it stands. With 0 in the store, the code is worked out
// from the margin shift option, so a code may come back as a different one for the same edge.
HRESULT CDdmAdpt_BindingCode::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    if (!m_stored || !value) return E_FAIL;
    INT code = 0;
    const HRESULT hr = m_stored->GetIntValue(devmode, size, id, &code);
    if (hr != S_OK) return hr;
    *value = code;
    std::string option;
    // From here on each early return leaves the stored 0 as a valid answer, since a missing option
    // simply means no shift.
    if (code != 0 || ReadOption(devmode, size, kShiftFeature, option) != S_OK) return S_OK;
    const INT sheetEdge = MarginShiftSheetEdge(option);
    // An option without an edge must stop here, because edge 0 would give row -1 in kEdgeCodes.
    if (sheetEdge == 0) return S_OK;
    INT orientation = 1, pages = 1;
    if (ReadSetting(devmode, size, kOrientation, &orientation) != S_OK) orientation = 1;
    if (ReadSetting(devmode, size, kPagesPerSheet, &pages) != S_OK) pages = 1;
    const bool landscape = orientation == 2;
    // The page edge goes through the interface numbering to a table row: top is 4, which becomes 2
    // and so row 1; landscape with 2 pages per sheet is column 3, giving code 8. Left in portrait
    // with one page gives row 2, column 0 and code 1.
    const LONG pageEdge = PageEdgeOfSheetEdge(sheetEdge, landscape);
    // Pages per sheet of neither class give the code of those that keep the sheet: the edge,
    // which is all the code tells the layout, is the same.
    const int column = (landscape ? 2 : 0) + (TurnsSheet(pages) ? 1 : 0);
    *value = kEdgeCodes[kInterfaceEdges[pageEdge] - 1][column];
    return S_OK;
}

DWORD CDdmAdpt_BindingCode::GetDataType(WORD id, INT* kind)
{
    return m_stored ? m_stored->GetDataType(id, kind) : CDdmAdapter::GetDataType(id, kind);
}

bool CDdmAdpt_BindingCode::GetValueList(WORD id, std::list<INT32>& values)
{
    // The store's list is passed on as it is; without a store there is no list and the answer is
    // false.
    return m_stored && m_stored->GetValueList(id, values);
}

bool CDdmAdpt_BindingCode::GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize)
{
    return m_stored ? m_stored->GetValueInfo(id, feature, dataType, byteSize)
                    : CDdmAdapter::GetValueInfo(id, feature, dataType, byteSize);
}

HRESULT CDdmAdpt_BindingCode::SetData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    // Data and text access goes to the store untranslated; in this class only the integer get and
    // set consult the margin shift option.
    return m_stored ? m_stored->SetData(devmode, size, id, text, length) : E_FAIL;
}

HRESULT CDdmAdpt_BindingCode::GetDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text)
{
    return m_stored ? m_stored->GetDataNode(devmode, size, id, text) : E_FAIL;
}

HRESULT CDdmAdpt_BindingCode::GetData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    return m_stored ? m_stored->GetData(devmode, size, id, buffer, length) : E_FAIL;
}

HRESULT CDdmAdpt_BindingCode::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    return m_stored ? m_stored->GetStringValue(devmode, size, id, value) : E_FAIL;
}

HRESULT CDdmAdpt_BindingCode::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value)
{
    return m_stored ? m_stored->SetStringValue(devmode, size, id, value) : E_FAIL;
}

// --- mailbox number ---------------------------------------------------------------------------

void CDdmAdpt_KnowledgeBoxNo::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(435);
}

HRESULT CDdmAdpt_KnowledgeBoxNo::GetStringValue(DEVMODEW* devmode, DWORD size, WORD, std::u16string& value)
{
    std::string text;
    // On failure the caller's string keeps its former content.
    if (ReadOption(devmode, size, "MailboxNumber", text) != S_OK) return E_FAIL;
    value = Utf8ToWString(text);
    return S_OK;
}

HRESULT CDdmAdpt_KnowledgeBoxNo::SetStringValue(DEVMODEW* devmode, DWORD size, WORD, const std::u16string& value)
{
    // The number travels as text and is not parsed here, so leading zeros survive: "007" is not
    // turned into "7".
    return WriteOption(devmode, size, "MailboxNumber", WStringToUtf8(value));
}

} // namespace Zqpf
