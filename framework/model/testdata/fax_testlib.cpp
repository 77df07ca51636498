// A stand-in for the fax library that a description names with "*DFaxDLL:". The full variant
// has every entry; the other lacks "StartDocFaxEx". PlvTestFax... set the answers and tell what
// the library was given. The cover page's variant (PLV_FAX_COVER_PAGE) fills its extended
// start's record as a fax library that asks for a cover page does, for the print roads' fax job.

#include "framework/model/outside/CDFaxHandlerProxy.h"
#include "platform/module.h"
#include "platform/types.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The record type is the proxy's own: the proxy calls these entries through pointers of its
// types, and a call through a pointer of another function type is undefined.
using Record = Zqpf::FaxAddressRecord;

int g_setHelpAnswer = 1;
int g_startAnswer = 1;
std::u16string g_help;
std::u16string g_key;       // the key the start call found in its buffer
std::u16string g_phonebook; // the key the phone book was opened with
UINT g_options = 0;
HANDLE g_printer = nullptr;
std::string g_reply = "0312345678";
bool g_replyUnterminated = false;
int g_recordMode = 0; // 0 destinations only, 1 every field, 2 a text without a terminator in reach
int g_frees = 0;
int g_starts = 0;

[[maybe_unused]] WCHAR* Copy(const std::u16string& text)
{
    WCHAR* p = new WCHAR[text.size() + 1];
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return p;
}

void Reply(BYTE* buffer)
{
    g_key.assign(reinterpret_cast<const char16_t*>(buffer));
    std::memset(buffer, 0, 25712);
    if (g_replyUnterminated)
        std::memset(buffer, 'A', 25712);
    else
        std::memcpy(buffer, g_reply.c_str(), g_reply.size() + 1);
}

#ifdef PLV_FAX_COVER_PAGE
// A cover record of A4 paper, a list of three recipients, the sender block and a comment.
void FillCoverRecord(Record* record)
{
    record->fields[0] = 0; // A4
    record->fields[1] = 1; // a list of names
    record->fields[2] = 1; // the sender block
    static constexpr char16_t kNames[] = u"Ann Archer\0Bob Baker\0Cy Cole\0";
    WCHAR* names = new WCHAR[std::size(kNames)];
    std::memcpy(names, kNames, sizeof kNames);
    record->destinations = names;
    // In the order of the record's texts: recipient text, comment, sender lines 1 and 2, the two
    // labelled texts, sender line 3.
    const char16_t* const texts[7] = {u"",
                                      u"Please call back before noon.",
                                      u"Dee Dorsey",
                                      u"Aurora Office Works",
                                      u"+1 555 0101",
                                      u"+1 555 0102",
                                      u"12 Harbour Street"};
    for (int i = 0; i < 7; ++i) record->texts[i] = Copy(texts[i]);
}
#endif

} // namespace

PLV_EXPORT void PlvTestFaxSetAnswers(int setHelp, int start)
{
    g_setHelpAnswer = setHelp;
    g_startAnswer = start;
}
PLV_EXPORT void PlvTestFaxSetReply(const char* text, int unterminated)
{
    g_reply = text;
    g_replyUnterminated = unterminated != 0;
}
PLV_EXPORT void PlvTestFaxSetRecordMode(int mode)
{
    g_recordMode = mode;
}
// 0 the help path, 1 the key of the start call, 2 the phone book's key.
PLV_EXPORT size_t PlvTestFaxText(int which, char16_t* out, size_t capacity)
{
    const std::u16string& text = which == 0 ? g_help : which == 1 ? g_key : g_phonebook;
    const size_t n = text.size() < capacity ? text.size() : capacity;
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    return text.size();
}
PLV_EXPORT UINT PlvTestFaxOptions()
{
    return g_options;
}
PLV_EXPORT HANDLE PlvTestFaxPrinter()
{
    return g_printer;
}
PLV_EXPORT int PlvTestFaxFrees()
{
    return g_frees;
}
PLV_EXPORT int PlvTestFaxStarts()
{
    return g_starts;
}

PLV_EXPORT int SetHelpFax(const WCHAR* help)
{
    g_help = help;
    return g_setHelpAnswer;
}
PLV_EXPORT int uiPhonebook(HWND, const WCHAR* key)
{
    g_phonebook = key;
    return 1;
}
PLV_EXPORT int StartDocFax(void*, HWND, BYTE* buffer, UINT options)
{
    ++g_starts;
    g_options = options;
    Reply(buffer);
    return g_startAnswer;
}
#ifdef PLV_FAX_EXTENDED
PLV_EXPORT int StartDocFaxEx(void*, HWND, BYTE* buffer, UINT options, HANDLE printer, Record* record)
{
    ++g_starts;
    g_options = options;
    g_printer = printer;
    Reply(buffer);
    if (g_startAnswer != 1) return g_startAnswer; // the record is only filled for a job that proceeds
    record->filled = 1;
#ifdef PLV_FAX_COVER_PAGE
    FillCoverRecord(record);
#else
    record->fields[0] = 7;
    record->fields[1] = 8;
    record->fields[2] = 9;
    record->padding = 0xCC;
    WCHAR* list = new WCHAR[16];
    std::memcpy(list,
                u"0311\0"
                u"0322\0\0",
                11 * sizeof(WCHAR));
    record->destinations = list;
    if (g_recordMode == 1) {
        record->texts[0] = Copy(u"Cover");
        record->texts[6] = Copy(u"Last text");
    } else if (g_recordMode == 2) {
        // 40000 units before the first terminator: beyond what the driver reads of a text.
        WCHAR* long_ = new WCHAR[40001];
        for (int i = 0; i < 40000; ++i) long_[i] = u'x';
        long_[40000] = 0;
        record->texts[2] = long_;
    }
#endif
    return g_startAnswer;
}
#endif
PLV_EXPORT void FreeAllocatedMemory_Fax(Record* record)
{
    ++g_frees;
    delete[] record->destinations;
    for (const WCHAR*& text : record->texts) {
        delete[] text;
        text = nullptr;
    }
    record->destinations = nullptr;
}
