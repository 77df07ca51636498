/*
 * Walks the packed list once, front to back, and copies each record into plain fields.
 * ParseSpecialPageRecords empties the caller's list, then for each type byte asks LengthOf for the
 * fewest bytes that type needs and lets ReadRecord decode them once they are known to fit. Results
 * gather in a local vector and reach the caller only when the end byte is met, so a refusal leaves
 * the list empty.
 */
#include "framework/ddm/special_page_records.h"

#include "platform/byte_reader.h"

#include <span>

namespace Zqpf {

namespace {

constexpr size_t kHeaderSize = 4;
// These are one past the last byte ReadRecord touches: a cover's last field is the word at offset
// 12, hence 14. Change them together with the offsets there.
constexpr size_t kCoverLength = 14;
constexpr size_t kInsertLength = 17;
constexpr size_t kExceptionLength = 16;
// An exception names no inserter tray.
constexpr WORD kNoInserterTray = 256;

// The length of a record of `type`, or 0 for a type that is none.
size_t LengthOf(BYTE type)
{
    switch (type) {
    case kSpecialPageFrontCover:
    case kSpecialPageBackCover:
        return kCoverLength;
    case kSpecialPageInsert:
        return kInsertLength;
    case kSpecialPageException:
        return kExceptionLength;
    default:
        return 0;
    }
}

// The record at `at`, whose bytes are known to fit.
SpecialPageRecord ReadRecord(CByteReader& r, size_t at, BYTE type)
{
    SpecialPageRecord e;
    e.type = type;
    if (type == kSpecialPageException) {
        e.paperSize = r.U16At(at + 2);
        e.paperColor = r.U8At(at + 4);
        e.paperType = r.U8At(at + 5);
        e.duplex = r.U8At(at + 6);
        e.units = r.U8At(at + 7);
        e.numberFirst = r.U16At(at + 8);
        e.numberSecond = r.U16At(at + 10);
        e.customFirst = r.U16At(at + 12);
        e.customSecond = r.U16At(at + 14);
        e.inserterTray = kNoInserterTray;
        return e;
    }
    e.options = r.U8At(at + 2);
    e.paperSize = r.U16At(at + 3);
    e.paperColor = r.U8At(at + 5);
    e.paperType = r.U8At(at + 6);
    if (type == kSpecialPageInsert) {
        e.inserterTray = r.U8At(at + 7);
        e.units = r.U8At(at + 8);
        e.numberFirst = r.U16At(at + 9);
        e.numberSecond = r.U16At(at + 11);
        e.customFirst = r.U16At(at + 13);
        e.customSecond = r.U16At(at + 15);
        return e;
    }
    // Only the two covers get here; their insert or exception numbers stay 0.
    e.printingOptions = r.U8At(at + 7);
    e.inserterTray = r.U8At(at + 8);
    e.units = r.U8At(at + 9);
    e.customFirst = r.U16At(at + 10);
    e.customSecond = r.U16At(at + 12);
    return e;
}

} // namespace

void InitSpecialPageRecords(SpecialPageRecordList& list)
{
    list.records.clear();
    list.cursor = 0;
}

size_t ParseSpecialPageRecords(SpecialPageRecordList& list, const BYTE* buffer, size_t size)
{
    InitSpecialPageRecords(list);
    if (!buffer) return 0;
    CByteReader r(std::span<const BYTE>(buffer, size));
    std::vector<SpecialPageRecord> records;
    size_t at = kHeaderSize;
    size_t count = 0;
    while (r.Fits(at, 1)) {
        const BYTE type = r.U8At(at);
        if (type == kSpecialPageEnd) {
            // A default record has type 0, which equals kSpecialPageEnd.
            records.push_back(SpecialPageRecord{});
            list.records = std::move(records);
            list.cursor = 0;
            return count;
        }
        const size_t length = LengthOf(type);
        // This must pass before the length byte at `at + 1` is read.
        if (length == 0 || !r.Fits(at, length)) break;
        const BYTE declared = r.U8At(at + 1);
        // A longer record is accepted and its extra bytes skipped. As `declared` is at least 14
        // here, every pass moves forward.
        if (declared < length) break;
        records.push_back(ReadRecord(r, at, type));
        ++count;
        at += declared; // may pass the end: the loop then ends without an end byte
    }
    return 0;
}

} // namespace Zqpf
