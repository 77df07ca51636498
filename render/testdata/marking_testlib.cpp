// The tests' document-marking library: every marked output is the job stream with a PJL comment
// line of the output's number after its universal exit ("@PJL COMMENT MARKED OUTPUT=n").
// PlvTestMarkSetOutputs chooses how many outputs the library announces; PlvTestMarkRecords
// tells, output by output, whether a job record came with it ("-" none, "+" one).

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/types.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

int g_outputs = 1;
std::string g_records;

} // namespace

PLV_EXPORT void PlvTestMarkSetOutputs(int outputs)
{
    g_outputs = outputs;
    g_records.clear();
}
PLV_EXPORT const char* PlvTestMarkRecords()
{
    return g_records.c_str();
}

PLV_EXPORT HANDLE ZQNQD_CreateHandle(const char*, const char*, const char*, unsigned)
{
    return reinterpret_cast<HANDLE>(0x4d41);
}
PLV_EXPORT int ZQNQD_ReleaseHandle(HANDLE)
{
    return 1;
}
PLV_EXPORT int ZQNQD_SetNQDSettings(HANDLE, const void*, unsigned, const void*, int)
{
    return 1;
}
PLV_EXPORT int ZQNQD_GetNumOfOutputs(HANDLE)
{
    return g_outputs;
}
PLV_EXPORT int ZQNQD_GetNumOfIDs(HANDLE)
{
    return 0;
}
PLV_EXPORT int ZQNQD_GetIDList(HANDLE, void*)
{
    return 1;
}
PLV_EXPORT int ZQNQD_CheckConflict(HANDLE, void*, const void*, unsigned, HWND)
{
    return 1;
}
PLV_EXPORT int ZQNQD_SetDriverSettings(HANDLE, void*)
{
    return 1;
}
PLV_EXPORT int ZQNQD_SetJobInfo(HANDLE, void*)
{
    return 1;
}
PLV_EXPORT int ZQNQD_AddTM(HANDLE, const char* jobFile, const char* outputFile, void* record, int output)
{
    g_records += record ? '+' : '-';
    // The driver names its files by their Windows paths, as the library's own system would.
    const auto host = [](const char* path) {
        const std::string text(path ? path : "");
        return PlvMapPath(std::u16string(text.begin(), text.end()));
    };
    std::ifstream in(host(jobFile), std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string exit = "\x1B%-12345X";
    if (!in.good() && !in.eof()) return 0;
    if (job.compare(0, exit.size(), exit) != 0) return 0;
    std::ofstream out(host(outputFile), std::ios::binary | std::ios::trunc);
    out << exit << "@PJL COMMENT MARKED OUTPUT=" << output << "\r\n" << job.substr(exit.size());
    return out.good() ? 1 : 0;
}
