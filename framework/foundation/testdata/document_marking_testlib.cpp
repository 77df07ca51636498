// A stand-in for the document-marking library. The full variant has every ZQNQD_ entry; the
// bare one only "ZQNQD_CreateHandle" and "ZQNQD_ReleaseHandle". PlvTestNqd... choose the answers
// and tell what the library was handed: the create call's texts, the counts of creations and
// releases, the identifier records of the driver's settings, the settings blocks and the
// conflict check's records and block.

#include "platform/module.h"
#include "platform/types.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An identifier record as the driver hands it over: size 12, value, identifier, reserved.
constexpr size_t kRecordSize = 12;

struct CAnswers
{
    HANDLE handle = reinterpret_cast<HANDLE>(0x4e51);
    int answer = 1; // the dialog and the conflict check
    BOOL markingOn = TRUE;
    int settingsSize = 48;
    bool settingsBySize = true; // SetNQDSettings answers the sum of the sizes
    int settingsAnswer = 0;
    int driverSettingsAnswer = 5;
    int outputs = 2;
    int idCount = 3;
    bool idsChosen = false; // GetIDList writes the chosen identifiers, else fills 12 bytes with 0x11
    std::vector<WORD> ids;
    int idListAnswer = 1;
};

CAnswers g_answers;
std::string g_created; // the create call's texts and number, joined with '|'
int g_creations = 0;
int g_releases = 0;
std::vector<BYTE> g_driverSettings; // the records SetDriverSettings was handed
std::vector<BYTE> g_conflictRecords;
std::vector<BYTE> g_conflictBlock;
std::vector<BYTE> g_settings;  // SetNQDSettings' first block
std::vector<BYTE> g_settings2; // and its second

std::vector<BYTE> Copy(const void* data, long long size)
{
    if (!data || size <= 0) return {};
    const BYTE* bytes = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(bytes, bytes + size);
}

// The records the driver handed over: as many as the library asked for (one record before the
// identifiers are chosen).
[[maybe_unused]] std::vector<BYTE> Records(const void* records)
{
    const int count = g_answers.idsChosen ? std::max(g_answers.idCount, 0) : 1;
    return Copy(records, static_cast<long long>(count) * kRecordSize);
}

// Copies `from` into the caller's `out` of `capacity` bytes; the size of `from`.
int CopyOut(const std::vector<BYTE>& from, BYTE* out, int capacity)
{
    if (out && capacity > 0) std::memcpy(out, from.data(), std::min<size_t>(from.size(), size_t(capacity)));
    return static_cast<int>(from.size());
}

} // namespace

PLV_EXPORT void PlvTestNqdReset()
{
    g_answers = CAnswers();
    g_created.clear();
    g_creations = g_releases = 0;
    g_driverSettings.clear();
    g_conflictRecords.clear();
    g_conflictBlock.clear();
    g_settings.clear();
    g_settings2.clear();
}
PLV_EXPORT void PlvTestNqdSetHandle(HANDLE handle)
{
    g_answers.handle = handle;
}
PLV_EXPORT void PlvTestNqdSetAnswer(int answer)
{
    g_answers.answer = answer;
}
PLV_EXPORT void PlvTestNqdSetMarkingOn(BOOL on)
{
    g_answers.markingOn = on;
}
PLV_EXPORT void PlvTestNqdSetSettingsSize(int size)
{
    g_answers.settingsSize = size;
}
PLV_EXPORT void PlvTestNqdSetSettingsAnswer(int answer)
{
    g_answers.settingsBySize = false;
    g_answers.settingsAnswer = answer;
}
PLV_EXPORT void PlvTestNqdSetDriverSettingsAnswer(int answer)
{
    g_answers.driverSettingsAnswer = answer;
}
PLV_EXPORT void PlvTestNqdSetOutputs(int outputs)
{
    g_answers.outputs = outputs;
}
// The identifiers the library asks for; a `count` of -1 says it cannot tell how many. `answer`
// is GetIDList's.
PLV_EXPORT void PlvTestNqdSetIds(const WORD* ids, int count, int answer)
{
    g_answers.idsChosen = true;
    g_answers.idCount = count;
    g_answers.ids.assign(ids, ids + std::max(count, 0));
    g_answers.idListAnswer = answer;
}

PLV_EXPORT const char* PlvTestNqdCreated()
{
    return g_created.c_str();
}
PLV_EXPORT int PlvTestNqdCreations()
{
    return g_creations;
}
PLV_EXPORT int PlvTestNqdReleases()
{
    return g_releases;
}
// What the library was handed, copied into `out` (up to `capacity` bytes); the byte count.
PLV_EXPORT int PlvTestNqdDriverSettings(BYTE* out, int capacity)
{
    return CopyOut(g_driverSettings, out, capacity);
}
PLV_EXPORT int PlvTestNqdConflictRecords(BYTE* out, int capacity)
{
    return CopyOut(g_conflictRecords, out, capacity);
}
PLV_EXPORT int PlvTestNqdConflictBlock(BYTE* out, int capacity)
{
    return CopyOut(g_conflictBlock, out, capacity);
}
PLV_EXPORT int PlvTestNqdSettings(BYTE* out, int capacity)
{
    return CopyOut(g_settings, out, capacity);
}
PLV_EXPORT int PlvTestNqdSettings2(BYTE* out, int capacity)
{
    return CopyOut(g_settings2, out, capacity);
}

PLV_EXPORT HANDLE ZQNQD_CreateHandle(const char* printer, const char* model, const char* language,
                                     unsigned version)
{
    ++g_creations;
    g_created = std::string(printer) + "|" + model + "|" + language + "|" + std::to_string(version);
    return g_answers.handle;
}
PLV_EXPORT int ZQNQD_ReleaseHandle(HANDLE)
{
    ++g_releases;
    return 1;
}

#ifdef PLV_NQD_FULL
PLV_EXPORT int ZQNQD_DisplayUI(HANDLE, HWND, void* settings, unsigned size, BOOL* markingOn)
{
    if (settings && size) std::memset(settings, 0xAB, size);
    if (markingOn) *markingOn = g_answers.markingOn;
    return g_answers.answer;
}
PLV_EXPORT int ZQNQD_GetSizeOfSettings(HANDLE)
{
    return g_answers.settingsSize;
}
PLV_EXPORT int ZQNQD_SetNQDSettings(HANDLE, const void* data, unsigned size, const void* data2, int size2)
{
    g_settings = Copy(data, size);
    g_settings2 = Copy(data2, size2);
    return g_answers.settingsBySize ? static_cast<int>(size) + size2 : g_answers.settingsAnswer;
}
PLV_EXPORT int ZQNQD_CheckConflict(HANDLE, void* records, const void* data, unsigned size, HWND)
{
    g_conflictRecords = Records(records);
    g_conflictBlock = Copy(data, size);
    return g_answers.answer;
}
PLV_EXPORT int ZQNQD_GetNumOfIDs(HANDLE)
{
    return g_answers.idCount;
}
PLV_EXPORT int ZQNQD_GetIDList(HANDLE, void* records)
{
    if (!g_answers.idsChosen) {
        std::memset(records, 0x11, kRecordSize);
        return 1;
    }
    BYTE* bytes = static_cast<BYTE*>(records);
    for (size_t i = 0; i < g_answers.ids.size(); ++i) std::memcpy(bytes + i * kRecordSize + 8, &g_answers.ids[i], 2);
    return g_answers.idListAnswer;
}
PLV_EXPORT int ZQNQD_SetDriverSettings(HANDLE, void* records)
{
    g_driverSettings = Records(records);
    return g_answers.driverSettingsAnswer;
}
PLV_EXPORT int ZQNQD_GetNumOfOutputs(HANDLE)
{
    return g_answers.outputs;
}
PLV_EXPORT int ZQNQD_SetJobInfo(HANDLE, void*)
{
    return 9;
}
PLV_EXPORT int ZQNQD_AddTM(HANDLE, const char*, const char*, void*, int output)
{
    return 100 + output;
}
#endif
