/*
 * Prints the sample printer's capability answers twice, once from the bound settings model and
 * once from the stored answers alone. RunCapsCommand opens the settings, refreshes stale stored
 * answers when the user may, and then makes a separate handler for each pass. Query walks
 * kIndexes, lets Ask fetch the raw answer and Describe turn it into text. The entry size in the
 * table steers both: zero means the result is itself the answer, another size means a list in a
 * byte buffer. The refresh has to come before both passes, since they may read what it stores.
 */
#include "host/caps_command.h"

#include "framework/foundation/devcap_handled.h"
#include "framework/foundation/strings.h"
#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/devcaps/CDevCaps_HandlerForDevice.h"

#include "host/sample_settings.h"

#include "models/sample_model.h"

#include "platform/devcaps.h"
#include "platform/errors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDevCaps;
using Zqpf::CDevCaps_Handler;

// The element size selects how Ask puts the question and how Describe reads the answer, so it must
// agree with the type Describe uses for that index.
struct CIndex
{
    WORD cap;
    const char* name;
    DWORD element; // bytes per entry of a list; 0 for a value answer
};

// The order here is the order of the printed lines. A new list index whose entries are not single
// DWORDs also needs its own case in Describe.
constexpr CIndex kIndexes[] = {
    {DC_PAPERS, "DC_PAPERS", 2},
    {DC_PAPERSIZE, "DC_PAPERSIZE", 8},
    {DC_MINEXTENT, "DC_MINEXTENT", 0},
    {DC_MAXEXTENT, "DC_MAXEXTENT", 0},
    {DC_BINS, "DC_BINS", 2},
    {DC_DUPLEX, "DC_DUPLEX", 0},
    {DC_BINNAMES, "DC_BINNAMES", CCHBINNAME * 2},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", 8},
    {DC_TRUETYPE, "DC_TRUETYPE", 0},
    {DC_PAPERNAMES, "DC_PAPERNAMES", CCHPAPERNAME * 2},
    {DC_ORIENTATION, "DC_ORIENTATION", 0},
    {DC_COLLATE, "DC_COLLATE", 0},
    {DC_STAPLE, "DC_STAPLE", 0},
    {DC_COLORDEVICE, "DC_COLORDEVICE", 0},
    {DC_NUP, "DC_NUP", 4},
};

// What the printer's initialisation refreshes.
constexpr WORD kInitialiseRefresh[] = {DC_PAPERS, DC_BINS,   DC_MAXEXTENT,       DC_COLLATE,
                                       DC_DUPLEX, DC_STAPLE, DC_ENUMRESOLUTIONS, DC_COLORDEVICE};

// Copies the value out because a byte buffer promises no alignment for T. The index counts values
// of T, not bytes, and the caller keeps it within the buffer.
template <typename T> T At(const std::vector<BYTE>& bytes, size_t index)
{
    T value;
    std::memcpy(&value, bytes.data() + index * sizeof(T), sizeof(T));
    return value;
}

// Entries have a fixed width of `units` UTF-16 units. A name that fills its entry has no NUL: find
// then gives npos and substr keeps all the units.
std::string Name(const std::vector<BYTE>& bytes, size_t index, size_t units)
{
    std::u16string s(units, u'\0');
    std::memcpy(s.data(), bytes.data() + index * units * 2, units * 2);
    return "\"" + Zqpf::WStringToUtf8(s.substr(0, s.find(u'\0'))) + "\"";
}

// The text of an answer: the value, or the entries of a list.
std::string Describe(const CIndex& index, DWORD result, const std::vector<BYTE>& bytes)
{
    // Both sides are packed in one DWORD, the first in the low word: 0x0B9A0834 prints as "2100 x
    // 2970".
    if (index.cap == DC_MINEXTENT || index.cap == DC_MAXEXTENT)
        return std::to_string(result & 0xFFFF) + " x " + std::to_string(result >> 16);
    if (index.element == 0) return std::to_string(result);
    std::string text = std::to_string(result) + (result == 1 ? " entry" : " entries");
    for (size_t i = 0; i < result; ++i) {
        text += i ? ", " : ": ";
        switch (index.cap) {
        case DC_PAPERS:
        case DC_BINS:
            text += std::to_string(At<WORD>(bytes, i));
            break;
        case DC_PAPERSIZE:
        case DC_ENUMRESOLUTIONS:
            // An entry is two INT32 values, so entry 1 takes values 2 and 3, which are bytes 8 to
            // 15.
            text +=
                std::to_string(At<INT32>(bytes, 2 * i)) + " x " + std::to_string(At<INT32>(bytes, 2 * i + 1));
            break;
        case DC_PAPERNAMES:
            text += Name(bytes, i, CCHPAPERNAME);
            break;
        case DC_BINNAMES:
            text += Name(bytes, i, CCHBINNAME);
            break;
        // Of the lists in kIndexes only DC_NUP comes here, with entries of four bytes.
        default:
            text += std::to_string(At<DWORD>(bytes, i));
            break;
        }
    }
    // One page a sheet is what an application and the spooler are to lay: the driver lays the
    // pages on a sheet itself, by the pages-per-sheet setting.
    if (index.cap == DC_NUP) text += " (the driver itself lays 2 to 32 pages on a sheet, by MultipleUp: an application lays none)";
    return text;
}

// One pass of an index as applications ask: a list's count first, then its entries into a
// buffer of that size. False when the pass gives no answer.
bool Ask(CDevCaps_Handler& handler, INT32 pass, const CIndex& index, DWORD* result, std::vector<BYTE>* bytes)
{
    if (index.element == 0) return handler.Answer(pass, index.cap, nullptr, 0, 0, result);
    DWORD count = 0;
    if (!handler.Answer(pass, index.cap, nullptr, 0, 0, &count)) return false;
    bytes->assign(size_t(count) * index.element, 0);
    // The second answer must repeat the count, because Describe reads `result` entries from a
    // buffer sized for `count`.
    return handler.Answer(pass, index.cap, bytes->data(), DWORD(bytes->size()), 0, result) &&
           *result == count;
}

// Asks every index in one pass; returns the number of indexes left unanswered.
int Query(CDevCaps_Handler& handler, INT32 pass)
{
    int unanswered = 0;
    for (const CIndex& index : kIndexes) {
        // An index the plug-in does not handle is passed over and does not count as unanswered.
        if (!Zqpf::IsDevCapHandled(index.cap, 0)) continue;
        DWORD result = 0;
        std::vector<BYTE> bytes;
        const CDevCaps* object = handler.GetDevCap(index.cap);
        const bool cached = object && object->GetCache();
        const char* source = !cached                        ? "fixed answer"
                             : pass == CDevCaps::kBoundPass ? "settings model"
                                                            : "stored answers";
        // The plug-in always asks the unbound pass first: it also takes the printer copies' time,
        // which the bound pass then stamps on the user's own copies.
        if (pass == CDevCaps::kBoundPass) (void)Ask(handler, CDevCaps::kUnboundPass, index, &result, &bytes);
        // This answer replaces what the unbound pass left in `result` and `bytes`. That earlier
        // pass may fail without counting, as only this call decides whether the index was
        // answered.
        if (Ask(handler, pass, index, &result, &bytes)) {
            std::printf("  %s (%u) from the %s: %s\n", index.name, index.cap, source,
                        Describe(index, result, bytes).c_str());
        } else {
            std::printf("  %s (%u): %s\n", index.name, index.cap,
                        pass == CDevCaps::kBoundPass ? "not answered"
                                                     : "not stored, needs the settings model");
            ++unanswered;
        }
    }
    return unanswered;
}

} // namespace

int RunCapsCommand()
{
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(true, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    std::printf("Capabilities of the printer \"%s\" (Unidrv core, GPD %s)\n",
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), sample.GpdPath().c_str());
    if (!sample.IsAdministering()) {
        // The staleness check below runs only for a user who may change the printer.
        std::printf(
            "The printer's stored answers are not refreshed: this user may not change the printer.\n");
    } else if (Zqpf::CheckDevCapsCacheState(sample.Printer(), &sample.Manager())) {
        Zqpf::CDevCaps_HandlerForDevice device(&sample.Manager(), 0, sample.Printer());
        device.Refresh(kInitialiseRefresh, DWORD(std::size(kInitialiseRefresh)), CDevCaps::kPrinterTarget,
                       false);
        std::printf("The printer's stored answers were refreshed, as the printer's initialisation does.\n");
    } else {
        std::printf("The printer's stored answers are current.\n");
    }
    std::printf("From the settings model (bound to the printer and the DEVMODE):\n");
    CDevCaps_Handler bound(&sample.Manager(), 0, sample.Printer(), 1);
    const int unanswered = Query(bound, CDevCaps::kBoundPass);

    std::printf("From the stored answers (a new query, the settings model not bound):\n");
    // A second handler is used so that nothing held by the bound one can supply these answers.
    // Gaps in this pass are printed but leave the exit code alone.
    CDevCaps_Handler stored(&sample.Manager(), 0, sample.Printer(), 1);
    (void)Query(stored, CDevCaps::kUnboundPass);
    return unanswered == 0 ? 0 : 1;
}

} // namespace plvhost
