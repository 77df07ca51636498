/*
 * Builds the table of printer states from constant rows and answers lookups on it by code and by
 * row number. The message keys stay behind in the source rows, so the row number is what ties a
 * state to its key. Classification first tests a reply's last code against three lists that are
 * kept apart from the rows, and only then looks for its row. A new state therefore needs both a
 * row and a list entry before a reply can select it.
 */
#include "monitor/status/StatusCodeTable.h"

#include <algorithm>

namespace Stm {

namespace {

// The five kinds of rows: severity and buttons.
struct SKind
{
    BYTE severity;
    // Same order as SStatusCode::Buttons, because MakeTable copies the flags across by index.
    BYTE buttons[4];
};
constexpr SKind kNormal = {kSeverityNormal, {0, 0, 0, 1}};
constexpr SKind kNotice = {kSeverityWarning, {0, 1, 1, 0}};
constexpr SKind kError = {kSeverityError, {1, 0, 1, 0}};
// Shares its severity with kNotice and differs in the first two flags: a warning offers continue
// and cancel, a notice retry and cancel.
constexpr SKind kWarning = {kSeverityWarning, {1, 0, 1, 0}};
// Has the severity of kError, but close is the only button shown.
constexpr SKind kCommunication = {kSeverityError, {0, 0, 0, 1}};

// One row as it is written below: its code, its kind and its message key.
struct SRowSource
{
    INT32 code;
    SKind kind;
    const char16_t* key;
};

// The rows are not sorted by code: 88888 is row 1, 60185 comes before 60182 and 50001 is last, so
// a binary search would miss rows. A row's position becomes its MessageIndex, and an insertion in
// the middle renumbers the rows after it. Too many entries for kStatusRowCount do not compile, but
// too few do, and leave zeroed rows with a null key at the end.
constexpr SRowSource kRows[kStatusRowCount] = {
    {10000, kNormal, u"V_NONE"},           {88888, kNotice, u"V_INTERNET"},
    {10001, kNormal, u"V_READY"},          {10003, kNormal, u"V_WAIT"},
    {10007, kNormal, u"V_CANCEL"},         {10023, kNormal, u"V_PRINTING"},
    {10205, kNotice, u"V_CONSUM_N_END"},   {10209, kNotice, u"V_N_END_TONER"},
    {10210, kNotice, u"V_N_END_C_TONER"},  {10211, kNotice, u"V_N_END_M_TONER"},
    {10212, kNotice, u"V_N_END_Y_TONER"},  {10215, kNotice, u"V_N_END_BELT"},
    {10305, kNotice, u"V_N_END_OPC"},      {10315, kNotice, u"V_CHANGE_BELT"},
    {10316, kNotice, u"V_CHANGE_FUSER"},   {11201, kNotice, u"V_N_PAPER_T1"},
    {11301, kNotice, u"V_N_PAPER_T2"},     {11401, kNotice, u"V_N_PAPER_T3"},
    {11501, kNotice, u"V_N_PAPER_T4"},     {12201, kError, u"V_N_TRAY_T1"},
    {12301, kError, u"V_N_TRAY_T2"},       {12401, kError, u"V_N_TRAY_T3"},
    {12501, kError, u"V_N_TRAY_T4"},       {30016, kError, u"V_NO_MEMORY"},
    {40000, kNormal, u"V_SLEEP"},          {40021, kError, u"V_COVER_OPEN"},
    {40026, kError, u"V_NO_WASTE_TONER"},  {40121, kError, u"V_BACK_COVER_OPEN"},
    {40141, kError, u"V_REPLACE__WT_BOX"}, {40305, kError, u"V_DRUM_STOP"},
    {40309, kError, u"V_REPLACE_TONER"},   {40310, kError, u"V_REPLACE_C_TONER"},
    {40311, kError, u"V_REPLACE_M_TONER"}, {40312, kError, u"V_REPLACE_Y_TONER"},
    {40405, kError, u"V_NO_CARTRIGE"},     {40409, kError, u"V_TONER_ID_ERR"},
    {40410, kError, u"V_C_TONER_ID_ERR"},  {40411, kError, u"V_M_TONER_ID_ERR"},
    {40412, kError, u"V_Y_TONER_ID_ERR"},  {40415, kError, u"V_BELT_ID_ERR"},
    {41001, kError, u"V_N_PAPER_MP"},      {41201, kError, u"V_NO_PAPER_T1"},
    {41301, kError, u"V_NO_PAPER_T2"},     {41401, kError, u"V_NO_PAPER_T3"},
    {41501, kError, u"V_NO_PAPER_T4"},     {41901, kError, u"V_N_PAPER"},
    {44102, kError, u"V_JAM_OUTPUT"},      {44113, kError, u"V_FEED_JAM"},
    {44114, kError, u"V_JAM_TRAY1"},       {44115, kError, u"V_JAM_INSIDE"},
    {44116, kError, u"V_JAM_2SIDED"},      {50007, kError, u"V_CALIBRATION"},
    {50076, kError, u"V_SELF_DIAGNOSTIC"}, {60000, kError, u"V_PRINT_DATA_FULL"},
    {60003, kError, u"V_TEMP_ERROR_002"},  {60005, kError, u"V_DRUM"},
    {60021, kError, u"V_LSU_COVER_OPEN"},  {60023, kError, u"V_SIZE_ERR_DX"},
    {60030, kError, u"V_MACHINE_ERR"},     {60129, kError, u"V_INCOR_MEDIA_WR"},
    {60142, kError, u"V_INCOR_PAPER_WR"},  {60144, kError, u"V_CARTRIDGE_ERR"},
    {60147, kError, u"V_TRAY2_ERR"},       {60151, kError, u"V_TONER_ERR"},
    {60153, kError, u"V_REGISTRATION"},    {60157, kError, u"V_SHORT_PAPER"},
    {60159, kError, u"V_CONDENSATION"},    {60168, kError, u"V_TRAY3_ERR"},
    {60179, kError, u"V_TOO_MANY_TRAYS"},  {60185, kError, u"V_SELF_DIAGNOSTIC2"},
    {60182, kError, u"V_UNABLE_ZC"},       {62002, kWarning, u"V_PLACE_LASER"},
    {62102, kWarning, u"V_WT_BOX_END"},    {62109, kWarning, u"V_PLACE_KIT1"},
    {62110, kWarning, u"V_PLACE_KIT2"},    {62111, kWarning, u"V_PLACE_KIT3"},
    {62112, kWarning, u"V_PLACE_KIT4"},    {62116, kWarning, u"V_PLACE_KITMP"},
    {62122, kWarning, u"V_PAPER_T1_LOW"},  {62123, kWarning, u"V_PAPER_T2_LOW"},
    {62124, kWarning, u"V_PAPER_T3_LOW"},  {62125, kWarning, u"V_PAPER_T4_LOW"},
    {65003, kError, u"V_N_PAPER_FEED1"},   {65004, kError, u"V_JAM_TRAY2"},
    {65005, kError, u"V_N_PAPER_FEED2"},   {65008, kError, u"V_JAM_TRAY3"},
    {65009, kError, u"V_N_PAPER_FEED3"},   {65012, kError, u"V_JAM_TRAY4"},
    {65013, kError, u"V_N_PAPER_FEED4"},   {70004, kError, u"V_DOC_JAM"},
    {70007, kError, u"V_WRONG_SIZE"},      {70014, kError, u"V_ADF_OPEN"},
    {70100, kError, u"V_UNABLE_AF"},       {70400, kError, u"V_UNABLE_A9"},
    {70420, kError, u"V_UNABLE"},          {50001, kCommunication, u"V_COMM_ERROR"},
};

// Keeps the order of kRows, so that row i here and kRows[i] are the same state; StatusMessageKey
// relies on this.
constexpr std::array<SStatusCode, kStatusRowCount> MakeTable()
{
    std::array<SStatusCode, kStatusRowCount> table{};
    for (size_t i = 0; i < kStatusRowCount; ++i) {
        const SRowSource& r = kRows[i];
        // The flags are named one by one because an array member cannot be initialized from
        // another array. The cast is needed because braces reject the narrowing from size_t; the
        // highest index, 95, fits.
        table[i] = {r.code,
                    r.kind.severity,
                    {r.kind.buttons[0], r.kind.buttons[1], r.kind.buttons[2], r.kind.buttons[3]},
                    static_cast<INT16>(i)};
    }
    return table;
}

// The classification lists.
constexpr INT32 kErrorCodes[] = {
    12201, 12301, 12401, 12501, 30016, 40021, 40026, 40121, 40141, 40305, 40309, 40310, 40311,
    40312, 40405, 40409, 40410, 40411, 40412, 40415, 41001, 41201, 41301, 41401, 41501, 41901,
    44102, 44113, 44114, 44115, 44116, 50001, 50007, 50076, 60000, 60003, 60005, 60021, 60023,
    60030, 60129, 60142, 60144, 60147, 60151, 60153, 60157, 60159, 60168, 60179, 60182, 60185,
    65003, 65004, 65005, 65008, 65009, 65012, 65013, 70004, 70007, 70014, 70100, 70400, 70420,
};
// The codes of the notice rows and the warning rows together.
constexpr INT32 kWarningCodes[] = {
    10205, 10209, 10210, 10211, 10212, 10215, 10305, 10315, 10316, 11201, 11301, 11401, 11501,
    62002, 62102, 62109, 62110, 62111, 62112, 62116, 62122, 62123, 62124, 62125, 88888,
};
// 10000 is absent here and from the other two lists, so a reply that ends in it leaves the shown
// row alone.
constexpr INT32 kNormalCodes[] = {10001, 10003, 10007, 10023, 40000};

template <size_t N> bool Holds(const INT32 (&list)[N], INT32 code)
{
    return std::find(std::begin(list), std::end(list), code) != std::end(list);
}

} // namespace

// The initializer is a constant expression, so the table is filled before dynamic initialization
// starts and other static objects can read it.
const std::array<SStatusCode, kStatusRowCount> StatusCodeTable = MakeTable();

const char16_t* StatusMessageKey(size_t row)
{
    // The key is a string literal: it lives as long as the program and must not be freed.
    return row < kStatusRowCount ? kRows[row].key : nullptr;
}

size_t FindStatusRow(INT32 code)
{
    const auto it = std::find_if(StatusCodeTable.begin(), StatusCodeTable.end(),
                                 [code](const SStatusCode& row) { return row.Code == code; });
    // Row 0 is the answer for 10000 and also for a code without a row, such as 5003. Compare the
    // row's Code to tell the two apart.
    return it == StatusCodeTable.end() ? kFallbackRow : static_cast<size_t>(it - StatusCodeTable.begin());
}

SStatusChoice ClassifyStatus(std::span<const INT32> codes, size_t previousRow)
{
    SStatusChoice choice;
    choice.row = previousRow;
    if (codes.empty()) return choice;
    // Earlier codes have no influence: {41201, 10001} gives the row of 10001 with error false.
    const INT32 last = codes.back();
    choice.error = Holds(kErrorCodes, last);
    choice.matched = choice.error || Holds(kWarningCodes, last) || Holds(kNormalCodes, last);
    if (choice.matched) choice.row = FindStatusRow(last);
    return choice;
}

} // namespace Stm
