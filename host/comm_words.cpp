/*
 * Gives the words for the numbers and bit sets that the status printing shows. The lookups for
 * single values search small tables and answer null for a number they do not list; CommNumber
 * takes that null and prints the bare number, so an unlisted value still reaches the reader. Bit
 * sets are spelled out by ErrorStateWords and SubUnitStatusWords, which build a string from the
 * bits that are set. Nothing here keeps state between calls.
 */
#include "host/comm_words.h"

#include "devcomm/pmc_status.h"

#include <cstring>

namespace plvhost {

namespace {

// One row of a lookup table; word points to a string literal, so the pointers handed out stay
// valid for the whole run.
struct CWord
{
    int value;
    const char* word;
};

// The table's length is deduced from the array, so a table needs no end marker. The search is
// linear and the first match wins, so the rows need no order.
template <size_t N> const char* Find(const CWord (&table)[N], int value)
{
    for (const CWord& w : table)
        if (w.value == value) return w.word;
    return nullptr;
}

} // namespace

// Null and empty meanings are treated alike, since the lookups answer null and SubUnitStatusWords
// answers an empty string: (3, "idle") gives "3 (idle)", (3, null) gives "3".
std::string CommNumber(int value, const char* meaning)
{
    std::string text = std::to_string(value);
    if (meaning && *meaning) text += std::string(" (") + meaning + ")";
    return text;
}

// Three sources in turn: a meaning special to the step, then the table below, then the library's
// own text. The special case must come first, because kNotBound is also in the table, where it
// would be reported as a missing printer instead of a missing write community.
std::string CommAnswerMeaning(const char* step, int status)
{
    // Where a function gives a code a sense of its own.
    if (std::strcmp(step, "PSWCancelJob") == 0 && status == NPmcStatus::kNotBound)
        return "no write community is set: give one with --comm-write-community";
    static const CWord kWords[] = {
        {NPmcStatus::kBadArgument, "the printer's answer or an argument is not usable"},
        {NPmcStatus::kNoMemory, "out of memory"},
        {NPmcStatus::kNotSupported, "not supported"},
        {NPmcStatus::kNotFound, "the printer does not have the object asked for"},
        {NPmcStatus::kNotBound, "no printer is bound"},
        {NPmcStatus::kOutOfRange, "no such row"},
        {NPmcStatus::kTimeout, "no answer from the device"},
        {NPmcStatus::kReceiveFailed, "nothing could be received from the device"},
        {NPmcStatus::kSendFailed, "the request could not be sent"},
        {NPmcStatus::kNothingSent, "nothing was sent"},
        {NPmcStatus::kMessageTooBig, "the request does not fit one message"},
        {NPmcStatus::kAgentError, "the device could not carry out the request"},
        {NPmcStatus::kSecurity, "the device refused the SNMPv3 user, its pass phrases or its level"},
        {NPmcStatus::kMalformed, "the device's answer is not a well-formed message"},
        {NPmcStatus::kNotTheAnswer, "the device answered another request"},
        {NPmcStatus::kBadIndex, "a row of the printer's table has an index that does not fit its record"},
    };
    const char* word = Find(kWords, status);
    return word ? word : NPmcStatus::text(status);
}

// Not interchangeable with DeviceStatusWord, although both cover 1 to 5: here 2 is "unknown" and 5
// is "warmup".
const char* PrinterStatusWord(int status)
{
    static const CWord kWords[] = {{1, "other"}, {2, "unknown"}, {3, "idle"}, {4, "printing"}, {5, "warmup"}};
    return Find(kWords, status);
}

// The numbering of the device table, where 2 is "running" and 5 is "down".
const char* DeviceStatusWord(int status)
{
    static const CWord kWords[] = {{1, "unknown"}, {2, "running"}, {3, "warning"}, {4, "testing"}, {5, "down"}};
    return Find(kWords, status);
}

// Reads count * 8 bits, so bytes must hold at least count bytes. The words come in bit order,
// separated by commas.
std::string ErrorStateWords(const unsigned char* bytes, size_t count)
{
    // Bit 0 is the first byte's highest bit.
    static const char* const kBits[] = {
        "lowPaper",         "noPaper",           "lowToner",            "noToner",
        "doorOpen",         "jammed",            "offline",             "serviceRequested",
        "inputTrayMissing", "outputTrayMissing", "markerSupplyMissing", "outputNearFull",
        "outputFull",       "inputTrayEmpty",    "overduePreventMaint",
    };
    std::string words;
    for (size_t bit = 0; bit < count * 8; ++bit) {
        // The byte is bit / 8 and the mask moves right from 0x80: for the bytes 00 40, bit 9 tests
        // byte 1 with 0x80 >> 1 = 0x40 and gives "outputTrayMissing".
        if (!(bytes[bit / 8] & (0x80u >> (bit % 8)))) continue;
        if (!words.empty()) words += ", ";
        // The table names bits 0 to 14. A later one is printed by number, as "bit 15", so a set
        // bit is never dropped.
        words += bit < sizeof kBits / sizeof kBits[0] ? kBits[bit] : "bit " + std::to_string(bit);
    }
    return words.empty() ? "no error" : words;
}

// level tells a current level from a maximum capacity; it matters only for -3. Amounts of zero and
// above get null and print as plain numbers.
const char* LevelWord(int value, bool level)
{
    switch (value) {
    case -1: return "other";
    case -2: return "unknown";
    case -3: return level ? "some remaining" : nullptr;
    default: return nullptr;
    }
}

// The status is a sum: the low three bits hold one of eight availability states and the higher
// bits are separate flags. 11 = 8 + 3 gives "unavailable, broken, non-critical alerts", and 37 =
// 32 + 5 gives "unknown, off-line".
std::string SubUnitStatusWords(int status)
{
    static const char* const kAvailability[] = {
        "available and idle",   "unavailable, on request", "available and standby", "unavailable, broken",
        "available and active", "unknown",                 "available and busy",    "availability 7",
    };
    // A negative number is a code, not a sum of flags; in two's complement -1 has every bit set
    // and would claim all the conditions at once. The empty answer makes CommNumber print the
    // number alone.
    if (status < 0) return "";
    // The mask keeps the index within 0 to 7, which the eight entries cover completely, so no
    // bounds check is needed.
    std::string words = kAvailability[status & 7];
    if (status & 8) words += ", non-critical alerts";
    if (status & 16) words += ", critical alerts";
    if (status & 32) words += ", off-line";
    if (status & 64) words += ", changing to its intended state";
    return words;
}

// The numbers have a gap: 2 is not listed and prints without a word.
const char* AlertSeverityWord(int severity)
{
    static const CWord kWords[] = {{1, "other"}, {3, "critical"}, {4, "warning"}, {5, "warning, binary change"}};
    return Find(kWords, severity);
}

// The numbers are not continuous: 2 and 19 to 29 have no row and print bare.
const char* AlertGroupWord(int group)
{
    static const CWord kWords[] = {
        {1, "other"},          {3, "storage"},         {4, "device"},         {5, "general printer"},
        {6, "cover"},          {7, "localization"},    {8, "input"},          {9, "output"},
        {10, "marker"},        {11, "marker supplies"}, {12, "marker colorant"}, {13, "media path"},
        {14, "channel"},       {15, "interpreter"},    {16, "console display"}, {17, "console lights"},
        {18, "alert"},         {30, "finisher"},       {31, "finisher supply"}, {32, "finisher supply input"},
        {33, "finisher attribute"},
    };
    return Find(kWords, group);
}

// From 501 on, the hundreds of a code are the group number of AlertGroupWord: 801 / 100 = 8 is
// "input" and 1104 / 100 = 11 is "marker supplies". Codes below 100 are not tied to a group in
// this way. A new row belongs in the block of its group for the reader's sake only, as the search
// does not depend on order.
const char* AlertCodeWord(int code)
{
    static const CWord kWords[] = {
        {1, "other"},
        {2, "unknown"},
        {3, "coverOpen"},
        {4, "coverClosed"},
        {5, "interlockOpen"},
        {6, "interlockClosed"},
        {7, "configurationChange"},
        {8, "jam"},
        {9, "subunitMissing"},
        {10, "subunitLifeAlmostOver"},
        {11, "subunitLifeOver"},
        {12, "subunitAlmostEmpty"},
        {13, "subunitEmpty"},
        {14, "subunitAlmostFull"},
        {15, "subunitFull"},
        {16, "subunitNearLimit"},
        {17, "subunitAtLimit"},
        {18, "subunitOpened"},
        {19, "subunitClosed"},
        {20, "subunitTurnedOn"},
        {21, "subunitTurnedOff"},
        {22, "subunitOffline"},
        {23, "subunitPowerSaver"},
        {24, "subunitWarmingUp"},
        {25, "subunitAdded"},
        {26, "subunitRemoved"},
        {27, "subunitResourceAdded"},
        {28, "subunitResourceRemoved"},
        {29, "subunitRecoverableFailure"},
        {30, "subunitUnrecoverableFailure"},
        {31, "subunitRecoverableStorageError"},
        {32, "subunitUnrecoverableStorageError"},
        {33, "subunitMotorFailure"},
        {34, "subunitMemoryExhausted"},
        {35, "subunitUnderTemperature"},
        {36, "subunitOverTemperature"},
        {37, "subunitTimingFailure"},
        {38, "subunitThermistorFailure"},
        {501, "doorOpen"},
        {502, "doorClosed"},
        {503, "poweredUp"},
        {504, "poweredDown"},
        {505, "printerNMSReset"},
        {506, "printerManualReset"},
        {507, "printerReadyToPrint"},
        {801, "inputMediaTrayMissing"},
        {802, "inputMediaSizeChange"},
        {803, "inputMediaWeightChange"},
        {804, "inputMediaTypeChange"},
        {805, "inputMediaColorChange"},
        {806, "inputMediaFormPartsChange"},
        {807, "inputMediaSupplyLow"},
        {808, "inputMediaSupplyEmpty"},
        {809, "inputMediaChangeRequest"},
        {810, "inputManualInputRequest"},
        {811, "inputTrayPositionFailure"},
        {812, "inputTrayElevationFailure"},
        {813, "inputCannotFeedSizeSelected"},
        {901, "outputMediaTrayMissing"},
        {902, "outputMediaTrayAlmostFull"},
        {903, "outputMediaTrayFull"},
        {904, "outputMailboxSelectFailure"},
        {1001, "markerFuserUnderTemperature"},
        {1002, "markerFuserOverTemperature"},
        {1003, "markerFuserTimingFailure"},
        {1004, "markerFuserThermistorFailure"},
        {1005, "markerAdjustingPrintQuality"},
        {1101, "markerTonerEmpty"},
        {1102, "markerInkEmpty"},
        {1103, "markerPrintRibbonEmpty"},
        {1104, "markerTonerAlmostEmpty"},
        {1105, "markerInkAlmostEmpty"},
        {1106, "markerPrintRibbonAlmostEmpty"},
        {1107, "markerWasteTonerReceptacleAlmostFull"},
        {1108, "markerWasteInkReceptacleAlmostFull"},
        {1109, "markerWasteTonerReceptacleFull"},
        {1110, "markerWasteInkReceptacleFull"},
        {1111, "markerOpcLifeAlmostOver"},
        {1112, "markerOpcLifeOver"},
        {1113, "markerDeveloperAlmostEmpty"},
        {1114, "markerDeveloperEmpty"},
        {1115, "markerTonerCartridgeMissing"},
        {1301, "mediaPathMediaTrayMissing"},
        {1302, "mediaPathMediaTrayAlmostFull"},
        {1303, "mediaPathMediaTrayFull"},
        {1304, "mediaPathCannotDuplexMediaSelected"},
        {1501, "interpreterMemoryIncrease"},
        {1502, "interpreterMemoryDecrease"},
        {1503, "interpreterCartridgeAdded"},
        {1504, "interpreterCartridgeDeleted"},
        {1505, "interpreterResourceAdded"},
        {1506, "interpreterResourceDeleted"},
        {1507, "interpreterResourceUnavailable"},
        {1509, "interpreterComplexPageEncountered"},
        {1801, "alertRemovalOfBinaryChangeEntry"},
    };
    return Find(kWords, code);
}

} // namespace plvhost
