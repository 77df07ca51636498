// A fax library that asks for a cover page: its extended start answers a job that proceeds, with
// one destination number in its buffer and a cover record of A4 paper, a list of three
// recipients, the sender block and a comment. Installed beside the UI plug-in where its
// description names it, it serves the print roads' fax job.

#include "framework/model/outside/CDFaxHandlerProxy.h"
#include "platform/module.h"
#include "platform/types.h"

#include <cstring>

namespace {

using Record = Zqpf::FaxAddressRecord;

// The record's texts, in the order of its fields: recipient text, comment, sender lines 1 and 2,
// the two labelled texts, sender line 3.
const char16_t kNames[] = u"Ann Archer\0Bob Baker\0Cy Cole\0";
const char16_t* const kTexts[7] = {u"",
                                   u"Please call back before noon.",
                                   u"Dee Dorsey",
                                   u"Aurora Office Works",
                                   u"+1 555 0101",
                                   u"+1 555 0102",
                                   u"12 Harbour Street"};

} // namespace

PLV_EXPORT int SetHelpFax(const WCHAR*)
{
    return 1;
}

PLV_EXPORT int StartDocFax(void*, HWND, BYTE* buffer, UINT)
{
    std::memset(buffer, 0, 25712);
    std::memcpy(buffer, "0312345678", 11);
    return 1;
}

PLV_EXPORT int StartDocFaxEx(void*, HWND, BYTE* buffer, UINT, HANDLE, Record* record)
{
    std::memset(buffer, 0, 25712);
    std::memcpy(buffer, "0312345678", 11);
    record->filled = 1;
    record->fields[0] = 0; // A4
    record->fields[1] = 1; // a list of names
    record->fields[2] = 1; // the sender block
    record->destinations = reinterpret_cast<const WCHAR*>(kNames);
    for (int i = 0; i < 7; ++i) record->texts[i] = reinterpret_cast<const WCHAR*>(kTexts[i]);
    return 1;
}

PLV_EXPORT void FreeAllocatedMemory_Fax(Record*) {}
