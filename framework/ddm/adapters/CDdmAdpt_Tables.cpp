/*
 * Maps features with named options onto pairs of numeric settings. Each table names a feature and
 * its setting identifiers, and each row gives one option with the values of those settings in the
 * same order. Since a single option holds both values, writing one setting can disturb the other.
 * The SetIntValue methods therefore look at the current state first, then pick an option
 * themselves or leave it to WriteTableValue. A write that makes no sense in the current state is
 * mostly answered with S_OK and changes nothing.
 */
#include "framework/ddm/adapters/CDdmAdpt_Tables.h"

#include "platform/errors.h"

#include <iterator>

namespace Zqpf {

namespace {

// Columns follow the identifiers: "OffsetPerSet" means 331 is 2 and 474 is 0, "OffsetPerPage"
// means 331 is 0 and 474 is 1. No row has both set.
constexpr CDdmTableHeader kOffsetHeader{"OffsetStacking", {331, 474, 0}};
constexpr CDdmTableRow kOffsetRows[] = {{"None", {0, 0, 0}},
                                        {"OffsetPerSet", {2, 0, 0}},
                                        {"OffsetPerJob", {1, 0, 0}},
                                        {"OffsetPerPage", {0, 1, 0}},
                                        {"OffsetPerCollate", {0, 2, 0}}};

// "Foreground" is the state with both settings at 0; 1287 marks "Transparency" and 1338 marks
// "Background".
constexpr CDdmTableHeader kWatermarkHeader{"WatermarkOptions", {1287, 1338, 0}};
constexpr CDdmTableRow kWatermarkRows[] = {
    {"Foreground", {0, 0, 0}}, {"Transparency", {1, 0, 0}}, {"Background", {0, 1, 0}}};

constexpr CDdmTableHeader kAccountingHeader{"AccountingSystem", {5203, 5186, 0}};
constexpr CDdmTableRow kAccountingRows[] = {
    {"None", {0, 0, 0}}, {"Standard", {1, 0, 0}}, {"UseTool", {1, 1, 0}}};

// Column one is the kind of fold, column two the side, 0 inside and 1 outside. Both multiple
// bi-folds have the values 5 and 0, so the pair cannot tell them apart; SetIntValue asks the
// staple setting instead. OptionOf relies on the order of these rows.
constexpr CDdmTableHeader kFoldingHeader{"FoldingType", {448, 450, 0}};
// Each kind with an inside and an outside option has them in that order, one after the other.
constexpr CDdmTableRow kFoldingRows[] = {{"Off", {0, 0, 0}},
                                         {"BiFoldSingleInside", {4, 0, 0}},
                                         {"BiFoldSingleOutside", {4, 1, 0}},
                                         {"BiFoldMutiple", {5, 0, 0}},
                                         {"BiFoldAndStapleMultiple", {5, 0, 0}},
                                         {"CTriFoldSingleInside", {3, 0, 0}},
                                         {"CTriFoldSingleOutside", {3, 1, 0}},
                                         {"ZTriFoldSingleInside", {2, 0, 0}},
                                         {"ZTriFoldSingleOutside", {2, 1, 0}}};

// 1305 is 1 only together with 1304: "Monitor" sets both, "FileName" just 1304.
constexpr CDdmTableHeader kProfileHeader{"ProfileInputImage", {1304, 1305, 0}};
constexpr CDdmTableRow kProfileRows[] = {
    {"None", {0, 0, 0}}, {"Monitor", {1, 1, 0}}, {"FileName", {1, 0, 0}}};

constexpr CDdmTableHeader kSeparatorHeader{"SeparatorOptions", {1313, 441, 0}};
constexpr CDdmTableRow kSeparatorRows[] = {{"None", {0, 0, 0}}, {"Blank", {1, 0, 0}}, {"Printed", {1, 1, 0}}};

constexpr CDdmTableHeader kCenterMarginHeader{"CenterMargin", {1291, 1292, 0}};
constexpr CDdmTableRow kCenterMarginRows[] = {{"Off", {0, 0, 0}}, {"On", {1, 0, 0}}, {"Auto", {1, 1, 0}}};

// The fold kinds and the setting that asks for staples with a multiple bi-fold.
constexpr WORD kFoldKind = 448;
constexpr WORD kFoldSide = 450;
constexpr WORD kFoldStaple = 465;

} // namespace

// The tables only point at the constants above, and std::size keeps each row count in step when a
// row is added.
const CDdmTable CDdmAdpt_OffsetCatch::kTable{&kOffsetHeader, kOffsetRows, std::size(kOffsetRows)};
const CDdmTable CDdmAdpt_WatermarkOptions::kTable{&kWatermarkHeader, kWatermarkRows,
                                                  std::size(kWatermarkRows)};
const CDdmTable CDdmAdpt_EnableJBA::kTable{&kAccountingHeader, kAccountingRows, std::size(kAccountingRows)};
const CDdmTable CDdmAdpt_FoldingType::kTable{&kFoldingHeader, kFoldingRows, std::size(kFoldingRows)};
const CDdmTable CDdmAdpt_ProfileInputImage::kTable{&kProfileHeader, kProfileRows, std::size(kProfileRows)};
const CDdmTable CDdmAdpt_SeparatorOptions::kTable{&kSeparatorHeader, kSeparatorRows,
                                                  std::size(kSeparatorRows)};
const CDdmTable CDdmAdpt_CenterMargin::kTable{&kCenterMarginHeader, kCenterMarginRows,
                                              std::size(kCenterMarginRows)};

// Setting 331 goes first: its write replaces the option whatever 474 holds, while a write of 474
// counts only when 331 is 0. With "OffsetPerJob" selected, writing 2 to 474 changes nothing; with
// "None" it selects "OffsetPerCollate".
HRESULT CDdmAdpt_OffsetCatch::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    const char* option = nullptr;
    if (id == 331) {
        option = value == 0 ? "None" : value == 1 ? "OffsetPerJob" : value == 2 ? "OffsetPerSet" : nullptr;
    } else if (id == 474) {
        INT perJob = 0;
        // A failed read of 331 is treated like an offset already in use: S_OK without a write.
        if (ReadSetting(devmode, size, 331, &perJob) != S_OK || perJob != 0) return S_OK;
        option = value == 0   ? "None"
                 : value == 1 ? "OffsetPerPage"
                 : value == 2 ? "OffsetPerCollate"
                              : nullptr;
    }
    // Unknown identifiers and values outside the lists above end here without an error.
    if (!option) return S_OK;
    return WriteOption(devmode, size, Feature(), option);
}

HRESULT CDdmAdpt_WatermarkOptions::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    INT current = 0;
    const HRESULT hr = GetIntValue(devmode, size, id, &current);
    if (hr != S_OK) return hr;
    // Clearing what is already clear must not touch the other setting. With "Background" selected
    // 1287 is 0, and writing 0 to it leaves "Background" in place rather than going on to the
    // table.
    if (value == 0 && current == 0) return S_OK;
    // A model whose feature has no "Background" option accepts the write and stays as it is.
    if (id == 1338 && !HasFeatureOption(Feature(), "Background")) return S_OK;
    return WriteTableValue(devmode, size, id, value);
}

// 5203 turns accounting on or off and 5186 chooses the tool. Writing 1 to 5203 moves only "None"
// to "Standard", since "UseTool" already has it at 1; writing 0 to 5186 moves only "UseTool" back
// to "Standard". Writing 1 to 5186 selects "UseTool" even from "None", which turns 5203 on as
// well.
HRESULT CDdmAdpt_EnableJBA::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    std::string current;
    if (ReadOption(devmode, size, Feature(), current) != S_OK) return E_FAIL;
    const char* option = nullptr;
    if (id == 5203) {
        if (value == 0)
            option = "None";
        else if (value == 1)
            option = current == "None" ? "Standard" : nullptr;
        else
            return E_FAIL;
    } else if (id == 5186) {
        if (value == 1)
            option = "UseTool";
        else if (value == 0)
            option = current == "UseTool" ? "Standard" : nullptr;
        else
            return E_FAIL;
    } else {
        return E_FAIL;
    }
    // Null means a valid value that the current option already satisfies; values other than 0 and
    // 1 have failed before this.
    if (!option) return S_OK;
    return WriteOption(devmode, size, Feature(), option);
}

// Finds the first row of the kind and steps on by the side. Kind 4, side 1: the first row is index
// 1, so index 2, "BiFoldSingleOutside". Kind 5, side 1 lands on the stapled row, whose side is 0,
// and fails. The option pointer is set only on success.
bool CDdmAdpt_FoldingType::OptionOf(INT kind, INT side, const char** option) const
{
    if (!m_rows || side < 0 || side > 1) return false;
    for (size_t i = 0; i < m_rowCount; ++i) {
        if (m_rows[i].values[0] != kind) continue;
        const size_t row = i + size_t(side);
        // The pair must be the kind's own: the next row is the outside option of that kind.
        if (row >= m_rowCount || m_rows[row].values[0] != kind || m_rows[row].values[1] != side) return false;
        *option = m_rows[row].option;
        return true;
    }
    return false;
}

HRESULT CDdmAdpt_FoldingType::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    const char* option = nullptr;
    if (id == kFoldKind) {
        INT side = 0;
        // The side is read first so that a change of kind keeps it: from "BiFoldSingleOutside",
        // writing 3 to 448 gives "CTriFoldSingleOutside". A failed read ends the write even for
        // the value 0.
        if (ReadSetting(devmode, size, kFoldSide, &side) != S_OK) return E_FAIL;
        if (value == 0) {
            option = "Off";
        } else if (value >= 2 && value <= 4) {
            if (!OptionOf(value, side, &option)) return E_FAIL;
        } else if (value == 5) {
            // The multiple bi-fold has no side; the staple setting chooses between its two
            // options, and only the value 2 picks the stapled one.
            INT staple = 0;
            if (ReadSetting(devmode, size, kFoldStaple, &staple) != S_OK) return E_FAIL;
            option = staple == 2 ? "BiFoldAndStapleMultiple" : "BiFoldMutiple";
        } else {
            // Kinds without a rule of their own, such as 1, are left to the general table write
            // and its answer.
            return WriteTableValue(devmode, size, id, value);
        }
    } else if (id == kFoldSide) {
        INT kind = 0;
        if (ReadSetting(devmode, size, kFoldKind, &kind) != S_OK) return E_FAIL;
        // The range is tested before the kind, so a side of 2 fails even while folding is off.
        if (value < 0 || value > 1) return E_FAIL;
        // Only kinds 2 to 4 come as an inside and outside pair; for no fold or a multiple bi-fold
        // the side is accepted and dropped.
        if (kind < 2 || kind > 4) return S_OK;
        if (!OptionOf(kind, value, &option)) return E_FAIL;
    } else {
        return S_OK;
    }
    return WriteOption(devmode, size, Feature(), option);
}

// Works as a small state machine on the current option. From "None", writing 1 to 1304 gives
// "FileName"; then 1 to 1305 gives "Monitor", and 0 to 1305 goes back to "FileName". Writing 0 to
// 1304 leads to "None" from either of the two.
HRESULT CDdmAdpt_ProfileInputImage::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    std::string current;
    if (ReadOption(devmode, size, Feature(), current) != S_OK) return E_FAIL;
    const char* option = nullptr;
    if (current == "None") {
        if (id == 1304 && value == 1)
            option = "FileName";
        else if (id == 1305 && value == 1)
            option = "Monitor";
    } else if (current == "FileName") {
        if (id == 1304 && value == 0)
            option = "None";
        else if (id == 1305 && value == 1)
            option = "Monitor";
    } else {
        // This branch takes "Monitor" and any option not named above. Clearing 1305 falls back to
        // "FileName", because 1304 remains 1.
        if (id == 1304 && value == 0)
            option = "None";
        else if (id == 1305 && value == 0)
            option = "FileName";
    }
    // A pair of identifier and value that asks for no change in the current state is answered with
    // S_OK.
    if (!option) return S_OK;
    return WriteOption(devmode, size, Feature(), option);
}

HRESULT CDdmAdpt_SeparatorOptions::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    INT current = 0;
    // "Blank" and "Printed" both have 1313 at 1, so repeating that value must stop here to keep
    // "Printed" selected. If the read fails, or the value is neither 0 nor 1, the table write
    // decides.
    if ((value == 0 || value == 1) && GetIntValue(devmode, size, id, &current) == S_OK && current == value)
        return S_OK;
    return WriteTableValue(devmode, size, id, value);
}

HRESULT CDdmAdpt_CenterMargin::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    INT current = 0;
    // Compares only zero against not zero, so with "On" or "Auto" selected any nonzero value for
    // 1291 counts as already set and "Auto" is kept. A failed read does not end the write but goes
    // on to the table.
    if (GetIntValue(devmode, size, id, &current) == S_OK && (current == 0) == (value == 0)) return S_OK;
    return WriteTableValue(devmode, size, id, value);
}

} // namespace Zqpf
