// The door of the document events: the filter answer, the map of objects by printer handle and
// the events of two handles at once.
#include "ui/docevent/entry/document_event.h"
#include "ui/docevent/object/CDocEvent.h"
#include "ui/docevent/testhelpers/renderer_double.h"

#include "platform/mutex.h"
#include "platform/testhelpers/mutex_holder_process.h"
#include "platform/testing/testing.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Widens nothing back: each UTF-16 unit is cut to one char, which is right for ASCII text only,
// and both mutex names passed here are ASCII.
std::string Narrow(const char16_t* text)
{
    return std::string(text, text + std::char_traits<char16_t>::length(text));
}

// Asks for the filter with less room than there is memory, so that writing too far shows up in the
// filler bytes instead of damaging the heap. The codes start at byte 16, four bytes each: room 3
// gives a size of 28, and bytes 28 to 79 must still be 0xEE. The buffer holds 16 codes, so room
// must not exceed 16.
std::vector<DWORD> Filter(INT core, UINT room, UINT* needed)
{
    std::vector<BYTE> buffer(16 + 16 * 4, 0xEE);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    // cbSize names the whole buffer while the size passed to the door covers only the room, so a
    // door that went by cbSize would be caught by the filler check.
    filter->cbSize = UINT(buffer.size());
    filter->cElementsAllocated = room;
    const ULONG size = ULONG(16 + 4 * room);
    EXPECT_EQ(Zqpf::HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, size, filter, nullptr,
                                        core),
              DOCUMENTEVENT_SUCCESS);
    *needed = filter->cElementsNeeded;
    std::vector<DWORD> codes(filter->cElementsReturned);
    std::memcpy(codes.data(), buffer.data() + 16, codes.size() * 4);
    // Nothing past the room given is written.
    for (size_t at = size; at < buffer.size(); ++at) EXPECT_EQ(buffer[at], 0xEE) << "byte " << at;
    return codes;
}

TEST(DocumentEventEntryTest, AnswersTheFilterOfEachCoreWithinTheRoomGiven)
{
    struct CRow
    {
        const char* name;
        INT core;
        const char16_t* held;
        UINT room;
        std::vector<DWORD> codes;
        UINT needed;
    };
    // Code 11 is the one that depends on a mutex, and only on that of the asking core. The needed
    // count is the length of the full list, so with room for 3 it is still 8, or 9 while the
    // sender waits.
    const CRow rows[] = {
        {"Unidrv", 3, nullptr, 16, {1, 4, 5, 7, 8, 10, 13, 14}, 8},
        {"Unidrv, its sender waiting", 3, Zqpf::kDocEventMutexUnidrv, 16, {1, 4, 5, 7, 8, 10, 11, 13, 14}, 9},
        {"Unidrv, the other core's sender", 3, Zqpf::kDocEventMutexPostScript, 16, {1, 4, 5, 7, 8, 10, 13, 14}, 8},
        {"PostScript", 1, nullptr, 16, {1, 4, 5, 6, 10, 13, 14}, 7},
        {"PostScript, its sender waiting", 1, Zqpf::kDocEventMutexPostScript, 16, {1, 4, 5, 6, 10, 11, 13, 14}, 8},
        {"room for 3", 3, nullptr, 3, {1, 4, 5}, 8},
        {"room for 3, the sender waiting", 3, Zqpf::kDocEventMutexUnidrv, 3, {1, 4, 5}, 9},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared inside the loop so that a mutex held for one row does not reach into the next,
        // which may expect the answer without code 11.
        std::unique_ptr<plvtest::CHolderProcess> holder;
        if (row.held) {
            holder = std::make_unique<plvtest::CHolderProcess>(Narrow(row.held), true);
            ASSERT_EQ(holder->Created(), "0") << "the holder made the mutex";
        }
        UINT needed = 0;
        EXPECT_EQ(Filter(row.core, row.room, &needed), row.codes);
        EXPECT_EQ(needed, row.needed);
    }
    // The question made no mutex of its own that stays.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, Zqpf::kDocEventMutexUnidrv), nullptr);
}

TEST(DocumentEventEntryTest, KeepsOneObjectAPrinterHandle)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    // No printer is opened here; the made-up number serves as the key under which the object is
    // kept.
    HANDLE printer = reinterpret_cast<HANDLE>(0x4711);
    DOCEVENT_CREATEDCPRE create{nullptr, nullptr, sample.Devmode(), FALSE};
    const auto event = [&](INT code, ULONG size = 0, PVOID in = nullptr) {
        return Zqpf::HandleDocumentEvent(printer, nullptr, code, size, in, 0, nullptr, nullptr, 3);
    };
    // Differs from the plain creation in bIC alone, so that flag must be what keeps the object
    // from being made.
    DOCEVENT_CREATEDCPRE information = create;
    information.bIC = TRUE;
    EXPECT_EQ(event(DOCUMENTEVENT_CREATEDCPRE, sizeof information, &information), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Zqpf::DocEventCount(), 0u) << "an information context makes no object";
    EXPECT_EQ(event(DOCUMENTEVENT_STARTDOC), DOCUMENTEVENT_UNSUPPORTED);
    EXPECT_EQ(event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_UNSUPPORTED) << "no object to delete";

    EXPECT_EQ(event(DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create), DOCUMENTEVENT_SUCCESS);
    // Holding this pointer keeps the first object alive after its replacement. Its address
    // therefore cannot be reused for the second one, and comparing the two pointers below is
    // meaningful.
    const auto first = Zqpf::FindDocEvent(printer);
    EXPECT_EQ(event(DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Zqpf::DocEventCount(), 1u);
    EXPECT_NE(Zqpf::FindDocEvent(printer), first) << "the second creation replaced the object";
    EXPECT_FALSE(Zqpf::FindDocEvent(printer)->DevmodeCopy().empty());
    // The handle has an object at this point, so the refusal is for the code and not for a missing
    // object.
    EXPECT_EQ(event(99), DOCUMENTEVENT_UNSUPPORTED) << "an unknown code";
    // The object's deletion handler answers 0; the door answers 1 and the object goes.
    EXPECT_EQ(event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Zqpf::DocEventCount(), 0u);
    EXPECT_EQ(event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_UNSUPPORTED);
}

// The map's lock is not held while an object handles its event: two handles' job starts meet
// inside their handlers.
TEST(DocumentEventEntryTest, RunsTheEventsOfTwoHandlesAtOnce)
{
    plvtest::CDocEventPrinter printer;
    ASSERT_TRUE(printer.Start());
    std::mutex lock;
    std::condition_variable arrived;
    int inside = 0;
    bool met = true;
    // Each job start stays in its handler until both have arrived. The wait gives up the test's
    // own lock, so the second thread can enter, raise the count to 2 and wake the first. Were the
    // door to hold its lock during a handler, the second could not get in, the wait would run out
    // and met would turn false.
    printer.core.onEscape = [&](int code) {
        if (code != Zqpf::PESC_START_JOB) return;
        std::unique_lock<std::mutex> guard(lock);
        ++inside;
        arrived.notify_all();
        if (!arrived.wait_for(guard, plvtest::kLongWait, [&] { return inside >= 2; })) met = false;
    };
    HDC a = printer.NewDc();
    HDC b = printer.NewDc();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const auto print = [](HDC dc) {
        const DOCINFOW info{sizeof(DOCINFOW), u"together", nullptr, nullptr, 0};
        // StartDocW answers a value above zero only for a job that was started, and only such a
        // job is there to abort.
        if (StartDocW(dc, &info) > 0) (void)AbortDoc(dc);
    };
    std::thread first(print, a);
    std::thread second(print, b);
    // Both threads must have ended before met is read, as it is read without the lock.
    first.join();
    second.join();
    EXPECT_TRUE(met) << "one job start waited for the other's handler to end";
    // The callback refers to locals that are destroyed before the printer, which was declared
    // first. It is taken off before the device contexts are deleted so that no later escape can
    // reach them.
    printer.core.onEscape = nullptr;
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
}

} // namespace
