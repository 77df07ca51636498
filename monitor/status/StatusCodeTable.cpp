#include "monitor/status/StatusCodeTable.h"

#include <algorithm>

namespace Stm {

namespace {

// The five kinds of rows: severity and buttons.
struct SKind
{
    BYTE severity;
    BYTE buttons[4];
};
constexpr SKind kNormal = {kSeverityNormal, {0, 0, 0, 1}};
constexpr SKind kNotice = {kSeverityWarning, {0, 1, 1, 0}};
constexpr SKind kError = {kSeverityError, {1, 0, 1, 0}};
constexpr SKind kWarning = {kSeverityWarning, {1, 0, 1, 0}};
constexpr SKind kCommunication = {kSeverityError, {0, 0, 0, 1}};

constexpr SStatusCode Row(INT32 code, const SKind& kind, INT16 index)
{
    return {code, kind.severity, {kind.buttons[0], kind.buttons[1], kind.buttons[2], kind.buttons[3]}, index};
}

constexpr const char16_t* kMessageKeys[kStatusRowCount] = {
    u"V_NONE",
    u"V_INTERNET",
    u"V_READY",
    u"V_WAIT",
    u"V_CANCEL",
    u"V_PRINTING",
    u"V_CONSUM_N_END",
    u"V_N_END_TONER",
    u"V_N_END_C_TONER",
    u"V_N_END_M_TONER",
    u"V_N_END_Y_TONER",
    u"V_N_END_BELT",
    u"V_N_END_OPC",
    u"V_CHANGE_BELT",
    u"V_CHANGE_FUSER",
    u"V_N_PAPER_T1",
    u"V_N_PAPER_T2",
    u"V_N_PAPER_T3",
    u"V_N_PAPER_T4",
    u"V_N_TRAY_T1",
    u"V_N_TRAY_T2",
    u"V_N_TRAY_T3",
    u"V_N_TRAY_T4",
    u"V_NO_MEMORY",
    u"V_SLEEP",
    u"V_COVER_OPEN",
    u"V_NO_WASTE_TONER",
    u"V_BACK_COVER_OPEN",
    u"V_REPLACE__WT_BOX",
    u"V_DRUM_STOP",
    u"V_REPLACE_TONER",
    u"V_REPLACE_C_TONER",
    u"V_REPLACE_M_TONER",
    u"V_REPLACE_Y_TONER",
    u"V_NO_CARTRIGE",
    u"V_TONER_ID_ERR",
    u"V_C_TONER_ID_ERR",
    u"V_M_TONER_ID_ERR",
    u"V_Y_TONER_ID_ERR",
    u"V_BELT_ID_ERR",
    u"V_N_PAPER_MP",
    u"V_NO_PAPER_T1",
    u"V_NO_PAPER_T2",
    u"V_NO_PAPER_T3",
    u"V_NO_PAPER_T4",
    u"V_N_PAPER",
    u"V_JAM_OUTPUT",
    u"V_FEED_JAM",
    u"V_JAM_TRAY1",
    u"V_JAM_INSIDE",
    u"V_JAM_2SIDED",
    u"V_CALIBRATION",
    u"V_SELF_DIAGNOSTIC",
    u"V_PRINT_DATA_FULL",
    u"V_TEMP_ERROR_002",
    u"V_DRUM",
    u"V_LSU_COVER_OPEN",
    u"V_SIZE_ERR_DX",
    u"V_MACHINE_ERR",
    u"V_INCOR_MEDIA_WR",
    u"V_INCOR_PAPER_WR",
    u"V_CARTRIDGE_ERR",
    u"V_TRAY2_ERR",
    u"V_TONER_ERR",
    u"V_REGISTRATION",
    u"V_SHORT_PAPER",
    u"V_CONDENSATION",
    u"V_TRAY3_ERR",
    u"V_TOO_MANY_TRAYS",
    u"V_SELF_DIAGNOSTIC2",
    u"V_UNABLE_ZC",
    u"V_PLACE_LASER",
    u"V_WT_BOX_END",
    u"V_PLACE_KIT1",
    u"V_PLACE_KIT2",
    u"V_PLACE_KIT3",
    u"V_PLACE_KIT4",
    u"V_PLACE_KITMP",
    u"V_PAPER_T1_LOW",
    u"V_PAPER_T2_LOW",
    u"V_PAPER_T3_LOW",
    u"V_PAPER_T4_LOW",
    u"V_N_PAPER_FEED1",
    u"V_JAM_TRAY2",
    u"V_N_PAPER_FEED2",
    u"V_JAM_TRAY3",
    u"V_N_PAPER_FEED3",
    u"V_JAM_TRAY4",
    u"V_N_PAPER_FEED4",
    u"V_DOC_JAM",
    u"V_WRONG_SIZE",
    u"V_ADF_OPEN",
    u"V_UNABLE_AF",
    u"V_UNABLE_A9",
    u"V_UNABLE",
    u"V_COMM_ERROR",
};

// The classification lists.
constexpr INT32 kErrorCodes[] = {
    12201, 12301, 12401, 12501, 30016, 40021, 40026, 40121, 40141, 40305, 40309, 40310, 40311,
    40312, 40405, 40409, 40410, 40411, 40412, 40415, 41001, 41201, 41301, 41401, 41501, 41901,
    44102, 44113, 44114, 44115, 44116, 50001, 50007, 50076, 60000, 60003, 60005, 60021, 60023,
    60030, 60129, 60142, 60144, 60147, 60151, 60153, 60157, 60159, 60168, 60179, 60182, 60185,
    65003, 65004, 65005, 65008, 65009, 65012, 65013, 70004, 70007, 70014, 70100, 70400, 70420,
};
constexpr INT32 kWarningCodes[] = {
    10205, 10209, 10210, 10211, 10212, 10215, 10305, 10315, 10316, 11201, 11301, 11401, 11501,
    62002, 62102, 62109, 62110, 62111, 62112, 62116, 62122, 62123, 62124, 62125, 88888,
};
constexpr INT32 kNormalCodes[] = {10001, 10003, 10007, 10023, 40000};

template <size_t N> bool Holds(const INT32 (&list)[N], INT32 code)
{
    return std::find(std::begin(list), std::end(list), code) != std::end(list);
}

} // namespace

const std::array<SStatusCode, kStatusRowCount> StatusCodeTable = {{
    Row(10000, kNormal, 0),   Row(88888, kNotice, 1),   Row(10001, kNormal, 2),
    Row(10003, kNormal, 3),   Row(10007, kNormal, 4),   Row(10023, kNormal, 5),
    Row(10205, kNotice, 6),   Row(10209, kNotice, 7),   Row(10210, kNotice, 8),
    Row(10211, kNotice, 9),   Row(10212, kNotice, 10),  Row(10215, kNotice, 11),
    Row(10305, kNotice, 12),  Row(10315, kNotice, 13),  Row(10316, kNotice, 14),
    Row(11201, kNotice, 15),  Row(11301, kNotice, 16),  Row(11401, kNotice, 17),
    Row(11501, kNotice, 18),  Row(12201, kError, 19),   Row(12301, kError, 20),
    Row(12401, kError, 21),   Row(12501, kError, 22),   Row(30016, kError, 23),
    Row(40000, kNormal, 24),  Row(40021, kError, 25),   Row(40026, kError, 26),
    Row(40121, kError, 27),   Row(40141, kError, 28),   Row(40305, kError, 29),
    Row(40309, kError, 30),   Row(40310, kError, 31),   Row(40311, kError, 32),
    Row(40312, kError, 33),   Row(40405, kError, 34),   Row(40409, kError, 35),
    Row(40410, kError, 36),   Row(40411, kError, 37),   Row(40412, kError, 38),
    Row(40415, kError, 39),   Row(41001, kError, 40),   Row(41201, kError, 41),
    Row(41301, kError, 42),   Row(41401, kError, 43),   Row(41501, kError, 44),
    Row(41901, kError, 45),   Row(44102, kError, 46),   Row(44113, kError, 47),
    Row(44114, kError, 48),   Row(44115, kError, 49),   Row(44116, kError, 50),
    Row(50007, kError, 51),   Row(50076, kError, 52),   Row(60000, kError, 53),
    Row(60003, kError, 54),   Row(60005, kError, 55),   Row(60021, kError, 56),
    Row(60023, kError, 57),   Row(60030, kError, 58),   Row(60129, kError, 59),
    Row(60142, kError, 60),   Row(60144, kError, 61),   Row(60147, kError, 62),
    Row(60151, kError, 63),   Row(60153, kError, 64),   Row(60157, kError, 65),
    Row(60159, kError, 66),   Row(60168, kError, 67),   Row(60179, kError, 68),
    Row(60185, kError, 69),   Row(60182, kError, 70),   Row(62002, kWarning, 71),
    Row(62102, kWarning, 72), Row(62109, kWarning, 73), Row(62110, kWarning, 74),
    Row(62111, kWarning, 75), Row(62112, kWarning, 76), Row(62116, kWarning, 77),
    Row(62122, kWarning, 78), Row(62123, kWarning, 79), Row(62124, kWarning, 80),
    Row(62125, kWarning, 81), Row(65003, kError, 82),   Row(65004, kError, 83),
    Row(65005, kError, 84),   Row(65008, kError, 85),   Row(65009, kError, 86),
    Row(65012, kError, 87),   Row(65013, kError, 88),   Row(70004, kError, 89),
    Row(70007, kError, 90),   Row(70014, kError, 91),   Row(70100, kError, 92),
    Row(70400, kError, 93),   Row(70420, kError, 94),   Row(50001, kCommunication, 95),
}};

const char16_t* StatusMessageKey(size_t row)
{
    return row < kStatusRowCount ? kMessageKeys[row] : nullptr;
}

size_t FindStatusRow(INT32 code)
{
    const auto it = std::find_if(StatusCodeTable.begin(), StatusCodeTable.end(),
                                 [code](const SStatusCode& row) { return row.Code == code; });
    return it == StatusCodeTable.end() ? kFallbackRow : static_cast<size_t>(it - StatusCodeTable.begin());
}

SStatusChoice ClassifyStatus(std::span<const INT32> codes, size_t previousRow)
{
    SStatusChoice choice;
    choice.row = previousRow;
    if (codes.empty()) return choice;
    const INT32 last = codes.back();
    choice.error = Holds(kErrorCodes, last);
    choice.matched = choice.error || Holds(kWarningCodes, last) || Holds(kNormalCodes, last);
    if (choice.matched) choice.row = FindStatusRow(last);
    return choice;
}

} // namespace Stm
