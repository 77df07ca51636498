/*
 * Buffers printer output and sends it to a printer, a file or a temporary page store, as the
 * stream's mode says. The XLPut writers encode tagged little-endian values and hand them to
 * XLStreamWrite, which delivers the buffer when the next bytes do not fit. XLStreamSetMode flushes
 * while the old mode is still in force. A failed delivery sets a flag that refuses further writes
 * until XLStreamClose clears it. Stored pages are written between XLStreamBeginStoredPage and
 * XLStreamEndStoredPage, then read back through XLStreamOpenStoredPage, XLStreamNextRecord and
 * XLStreamReadRecordBody.
 */
#include "render/engine/stream/XLStream.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/files/files.h"
#include "render/engine/global_memory.h"

#include "platform/window.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/resources.h"

#include <cstring>
#include <limits>

namespace {

// Shows the write-failure box over the active window, once for the stream.
void ShowWriteFailure(XLStream* stream)
{
    // The flag is set before the box is built, so a failed allocation is not retried.
    // XLStreamClose clears `failed` but leaves this flag set.
    if (stream->failureShown) return;
    stream->failureShown = 1;
    CXLBufferPtr<WCHAR> text(static_cast<WCHAR*>(XLAllocZero(256 * sizeof(WCHAR))));
    CXLBufferPtr<WCHAR> caption(static_cast<WCHAR*>(XLAllocZero(256 * sizeof(WCHAR))));
    if (!text || !caption) return;
    // The fallback copies 36 characters and the terminating zero; the caption below copies 10 and
    // its zero.
    if (LoadStringW(stream->resourceModule, stream->failureMessageId, text.get(), 256) <= 0)
        std::memcpy(text.get(), u"The print file could not be written.", 37 * sizeof(WCHAR));
    if (LoadStringW(stream->resourceModule, kXLWriteFailCaption, caption.get(), 32) <= 0)
        std::memcpy(caption.get(), u"Print file", 11 * sizeof(WCHAR));
    (void)MessageBoxW(GetActiveWindow(), text.get(), caption.get(), MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// Delivers bytes by the mode; `whole` asks that every byte was taken (a flush).
bool Deliver(XLStream* stream, const void* data, DWORD length, bool whole)
{
    switch (stream->mode) {
    case kXLStreamPrinter: {
        if (!stream->printer) return false;
        DWORD written = 0;
        if (!XLWritePrinterChunks(stream->printer, data, length, &written)) return false;
        return !whole || written == length;
    }
    // The page store write succeeds only when it took the full length, so `whole` makes no
    // difference here.
    case kXLStreamPageStore:
        return XLStreamPageStoreWrite(stream, length, data) == 0;
    case kXLStreamFile: {
        DWORD written = 0;
        if (stream->file == INVALID_HANDLE_VALUE || !XLWriteFile(stream->file, data, length, &written) ||
            (whole && written != length)) {
            ShowWriteFailure(stream);
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool IsKnownMode(WORD mode)
{
    return mode <= kXLStreamFile;
}

// Flushes without the failure check of the public call (the close still unbinds).
int FlushBuffer(XLStream* stream)
{
    // A closed stream has no destination, and this answers -1 for it. Callers that accept a closed
    // stream test the mode before they flush.
    if (stream->mode == kXLStreamClosed) return -1;
    if (stream->fill == 0) return stream->failed ? -1 : 0;
    const DWORD fill = stream->fill;
    // The buffer is emptied before the delivery, so bytes whose delivery fails are dropped and a
    // later flush does not send them a second time.
    stream->fill = 0;
    // After an earlier failure the buffered bytes are discarded, since sending them would leave a
    // gap in the output.
    if (stream->failed) return -1;
    if (!Deliver(stream, stream->buffer, fill, true)) {
        stream->failed = 1;
        return -1;
    }
    return 0;
}

LONG TableBytes(const XLGrowTable& table)
{
    return static_cast<LONG>(table.capacity) * table.elementSize;
}

LONG FileSize(XLStream* stream)
{
    return XLTempFileSize(&stream->pageStore);
}

} // namespace

XLStream* XLStreamCreate(HMODULE resourceModule)
{
    auto* stream = static_cast<XLStream*>(XLAllocZero(sizeof(XLStream)));
    if (!stream) return nullptr;
    stream->mode = kXLStreamClosed;
    stream->resourceModule = resourceModule;
    // Zeroed memory is not the "no file" value for a handle; XLStreamFree and Deliver compare with
    // INVALID_HANDLE_VALUE.
    stream->file = INVALID_HANDLE_VALUE;
    (void)XLTempFileReset(&stream->pageStore, false, resourceModule);
    return stream;
}

void XLStreamFree(XLStream* stream)
{
    if (!stream) return;
    // Nothing is flushed here, so buffered bytes are lost unless the stream was closed or flushed
    // before. The printer handle is left open for its owner.
    if (stream->file != INVALID_HANDLE_VALUE) CloseHandle(stream->file);
    XLGrowTableFree(&stream->pageTable);
    XLGrowTableFree(&stream->indexTable);
    if (stream->pageStore.file != INVALID_HANDLE_VALUE) (void)XLTempFileDelete(&stream->pageStore);
    XLFreeBuffer(stream);
}

int XLGrowTableCreate(XLGrowTable* table, WORD elementSize, WORD count)
{
    if (!table || elementSize == 0 || count == 0) return -1;
    // The old contents go first, so a failed allocation leaves an empty table and not the previous
    // one.
    XLGrowTableFree(table);
    table->storage = static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(elementSize) * count));
    if (!table->storage) return -1;
    table->capacity = count;
    table->elementSize = elementSize;
    // The first count is also the growth step: a table made for 10 entries grows to 20, then to
    // 30.
    table->step = count;
    return 0;
}

int XLGrowTableGrow(XLGrowTable* table)
{
    // Capacity has to stay within a WORD. With a step of 20000 the table reaches 60000, and the
    // next growth to 80000 is refused with the table unchanged.
    if (!table || !table->storage || table->step == 0 ||
        static_cast<DWORD>(table->capacity) + table->step > std::numeric_limits<WORD>::max())
        return -1;
    const WORD capacity = static_cast<WORD>(table->capacity + table->step);
    auto* storage = static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(capacity) * table->elementSize));
    if (!storage) return -1;
    // The old entries keep their indexes and the added ones are zero. Pointers into the old
    // storage are invalid after this call.
    std::memcpy(storage, table->storage, static_cast<size_t>(TableBytes(*table)));
    XLFreeBuffer(table->storage);
    table->storage = storage;
    table->capacity = capacity;
    return 0;
}

void XLGrowTableFree(XLGrowTable* table)
{
    if (!table) return;
    XLFreeBuffer(table->storage);
    *table = XLGrowTable{};
}

// Forgets the stored pages and both tables but leaves the mode, the buffer and the output handles
// as they are.
int XLStreamInit(XLStream* stream)
{
    if (!stream) return -1;
    stream->basePage = 0;
    stream->storedPages = 0;
    XLGrowTableFree(&stream->pageTable);
    XLGrowTableFree(&stream->indexTable);
    return XLTempFileReset(&stream->pageStore, false, stream->resourceModule);
}

int XLStreamSetMode(XLStream* stream, WORD mode)
{
    if (!stream || !IsKnownMode(stream->mode) || !IsKnownMode(mode)) return -1;
    // The flush runs under the old mode, so buffered bytes go where they were meant to go. A
    // closed stream cannot flush and reports its failure flag instead.
    const int flushed = stream->mode == kXLStreamClosed ? (stream->failed ? -1 : 0) : FlushBuffer(stream);
    // The mode changes even when the flush failed; the result is what tells the caller about lost
    // bytes.
    stream->mode = mode;
    return flushed;
}

int XLStreamFlush(XLStream* stream)
{
    if (!stream) return -1;
    return FlushBuffer(stream);
}

int XLStreamBindPrinter(XLStream* stream, HANDLE printer)
{
    if (!stream || !printer) return -1;
    // The handle is stored before the mode changes, so Deliver finds a printer as soon as printer
    // mode is in force.
    stream->printer = printer;
    return XLStreamSetMode(stream, kXLStreamPrinter);
}

// Ends the output and unbinds the printer. Errors are collected in the result and do not stop the
// later steps, so the stream ends up closed with an empty buffer either way.
int XLStreamClose(XLStream* stream)
{
    if (!stream) return -1;
    int result = 0;
    // Ending the file output leaves printer mode and an empty buffer, so the flush on the next
    // line sends nothing and just reports the failure flag again.
    if (stream->mode == kXLStreamFile && XLStreamEndFileOutput(stream) != 0) result = -1;
    if (stream->mode != kXLStreamClosed && FlushBuffer(stream) != 0) result = -1;
    // Closing without a bound printer answers -1, although the state is still reset below.
    if (!stream->printer) result = -1;
    stream->printer = nullptr;
    stream->mode = kXLStreamClosed;
    stream->fill = 0;
    // Clearing the flag lets the same stream be bound and written again after a failed job.
    stream->failed = 0;
    return result;
}

int XLStreamOpenFile(XLStream* stream, const WCHAR* path)
{
    // The failure test comes before XLCreateFile, so a failed stream does not touch the path.
    if (!stream || !path || stream->failed) return -1;
    return XLStreamOpenHandle(stream, XLCreateFile(path, kXLFileCreate));
}

// Takes ownership of a valid handle: it is closed here on failure, and by XLStreamEndFileOutput or
// XLStreamFree after success.
int XLStreamOpenHandle(XLStream* stream, HANDLE file)
{
    if (file == INVALID_HANDLE_VALUE || !file) return -1;
    if (!stream || stream->failed) {
        CloseHandle(file);
        return -1;
    }
    // Output is appended, so whatever the file already holds stays in front of it.
    if (XLSeekFileEnd(file) < 0) {
        CloseHandle(file);
        return -1;
    }
    // This flushes earlier bytes to the previous destination before the new file is attached.
    if (XLStreamSetMode(stream, kXLStreamFile) != 0) {
        CloseHandle(file);
        return -1;
    }
    stream->file = file;
    return 0;
}

// Flushes to the file, closes it and returns the stream to printer mode. The handle and mode are
// reset even after an error, so the caller gets -1 but no half-open file.
int XLStreamEndFileOutput(XLStream* stream)
{
    if (!stream) return -1;
    // The flush has to come before the mode change and the close, or the last buffered bytes would
    // miss the file.
    const int flushed = FlushBuffer(stream);
    int result = flushed;
    if (stream->file == INVALID_HANDLE_VALUE || XLSeekFileEnd(stream->file) < 0) result = -1;
    stream->mode = kXLStreamPrinter;
    if (stream->file != INVALID_HANDLE_VALUE && !CloseHandle(stream->file)) result = -1;
    stream->file = INVALID_HANDLE_VALUE;
    return result;
}

LONG XLStreamWrite(XLStream* stream, DWORD length, const void* data)
{
    // One failed delivery makes later writes fail too, so a caller may check late without the
    // output continuing after a gap.
    if (!stream || stream->mode == kXLStreamClosed || stream->failed) return -1;
    if (length == 0) return 0;
    // The answer is the length as a LONG, so a length above that range could not be told from an
    // error.
    if (!data || length > static_cast<DWORD>(std::numeric_limits<LONG>::max())) return -1;
    // The fill never exceeds the buffer size, so the subtraction cannot wrap. With 10 bytes of
    // room a 10-byte write is buffered, while an 11-byte write flushes and then goes straight out.
    if (length <= kXLStreamBufferSize - stream->fill) {
        std::memcpy(stream->buffer + stream->fill, data, length);
        stream->fill += length;
        return static_cast<LONG>(length);
    }
    // The older bytes must leave first, because the new ones bypass the buffer.
    if (FlushBuffer(stream) != 0) return -1;
    if (!Deliver(stream, data, length, false)) {
        stream->failed = 1;
        return -1;
    }
    return static_cast<LONG>(length);
}

// --- page store -----------------------------------------------------------------------------

int XLStreamInitPageTable(XLStream* stream, WORD basePage, WORD count)
{
    // Prepares an empty page store whose first page will be numbered basePage. Tables from an
    // earlier use are replaced.
    if (!stream || count == 0) return -1;
    stream->basePage = basePage;
    stream->storedPages = 0;
    // The three parts are needed together, so a failure in one releases both tables.
    if (XLGrowTableCreate(&stream->pageTable, kXLPageEntrySize, count) != 0 ||
        XLGrowTableCreate(&stream->indexTable, kXLIndexEntrySize, count) != 0 ||
        XLTempFileCreate(&stream->pageStore) != 0) {
        XLGrowTableFree(&stream->pageTable);
        XLGrowTableFree(&stream->indexTable);
        return -1;
    }
    // The cursor's state is 0 between pages, 2 while a page is being stored and 1 while one is
    // being read.
    stream->cursor = XLRecordCursor{0, -1, -1, -1, 0, 0};
    return 0;
}

int XLStreamPageStoreWrite(XLStream* stream, DWORD length, const void* data)
{
    if (!stream || (length && !data)) return -1;
    // Link patches and record reads move the file position, so each append seeks to the end first.
    // A zero-length write still fails when the store is unusable.
    if (XLTempFileSize(&stream->pageStore) < 0 || XLTempFileSeekEnd(&stream->pageStore) < 0) return -1;
    if (length == 0) return 0;
    return XLTempFileWrite(&stream->pageStore, data, length) == static_cast<LONG>(length) ? 0 : -1;
}

int XLStreamBeginStoredPage(XLStream* stream, WORD page)
{
    // Pages are stored in sequence without gaps: with basePage 5 and two pages stored, only page 7
    // is accepted.
    if (!stream || !stream->pageTable.storage || page != stream->basePage + stream->storedPages) return -1;
    // Bytes written before the page belong to the current destination and must not end up in the
    // page store.
    if (const int flushed = XLStreamFlush(stream); flushed != 0) return flushed;
    const WORD index = stream->storedPages;
    // The index passes the capacity by one page at a time, so a single growth step is enough.
    if (index >= stream->pageTable.capacity && XLGrowTableGrow(&stream->pageTable) != 0) return -1;
    if (index >= stream->indexTable.capacity && XLGrowTableGrow(&stream->indexTable) != 0) return -1;
    if (stream->cursor.state != 0) return -1;
    const LONG start = FileSize(stream);
    if (start < 0 || XLTempFileSeekEnd(&stream->pageStore) < 0) return -1;
    // An entry set for this page before it begins is wiped here, so XLStreamSetPageEntry has to
    // follow this call.
    std::memset(stream->pageTable.storage + static_cast<size_t>(index) * kXLPageEntrySize, 0, kXLPageEntrySize);
    // Until the page ends, its index describes an empty page: the end equals the start and there
    // is no first record.
    const XLPageIndex entry{start, start, -1};
    std::memcpy(stream->indexTable.storage + static_cast<size_t>(index) * kXLIndexEntrySize, &entry, sizeof entry);
    stream->cursor = XLRecordCursor{2, -1, -1, -1, start, 0};
    // From here XLStreamWrite feeds the page store. The buffer was flushed above, so the mode can
    // be set directly.
    stream->mode = kXLStreamPageStore;
    return 0;
}

// Appends a head and body and links the previous record to it. Plain bytes written between two
// records stay in the file between them.
int XLStreamStoreRecord(XLStream* stream, WORD type, WORD length, const void* data)
{
    if (!stream || (length && !data) || XLTempFileSize(&stream->pageStore) < 0) return -1;
    // Every byte written before the record lies in the file ahead of it.
    if (stream->mode != kXLStreamClosed && FlushBuffer(stream) != 0) return -1;
    const LONG offset = FileSize(stream);
    if (offset < 0) return -1;
    if (stream->cursor.lastRecord < 0) {
        stream->cursor.firstRecord = offset;
    } else {
        // The link counts from the previous record's head. A record at 100 with an 8-byte head, a
        // 20-byte body and 30 plain bytes after it is followed by one at 158, so 58 is written at
        // 104.
        const LONG distance = offset - stream->cursor.lastRecord;
        if (XLTempFileSeek(&stream->pageStore, static_cast<DWORD>(stream->cursor.lastRecord + 4)) < 0 ||
            XLTempFileWrite(&stream->pageStore, &distance, sizeof distance) != sizeof distance)
            return -1;
    }
    // A link of 0 marks the last record; storing another one overwrites it.
    const XLRecordHead head{type, length, 0};
    if (XLStreamPageStoreWrite(stream, sizeof head, &head) != 0 || XLStreamPageStoreWrite(stream, length, data) != 0)
        return -1;
    stream->cursor.lastRecord = offset;
    // The size check confirms that the head and body landed directly at the recorded offset.
    return FileSize(stream) == offset + static_cast<LONG>(sizeof head) + length ? 0 : -1;
}

int XLStreamEndStoredPage(XLStream* stream)
{
    if (!stream) return -1;
    // The flush runs while the page store is still the destination, so the page's last bytes are
    // counted in its end offset.
    const int flushed = FlushBuffer(stream);
    if (flushed != 0 || stream->mode != kXLStreamPageStore) return -1;
    LONG first = -1;
    if (stream->cursor.state == 2) {
        first = stream->cursor.firstRecord;
        stream->cursor.state = 0;
    }
    const WORD index = stream->storedPages;
    if (index >= stream->indexTable.capacity) return -1;
    auto* entry = reinterpret_cast<XLPageIndex*>(stream->indexTable.storage + static_cast<size_t>(index) * kXLIndexEntrySize);
    XLPageIndex value{};
    std::memcpy(&value, entry, sizeof value);
    value.end = FileSize(stream);
    value.firstRecord = first;
    std::memcpy(entry, &value, sizeof value);
    // Output returns to printer mode, whichever mode was active before the page began.
    stream->mode = kXLStreamPrinter;
    // The page counts as stored only now, which is what makes XLStreamOpenStoredPage accept it.
    ++stream->storedPages;
    return 0;
}

int XLStreamSetPageEntry(XLStream* stream, WORD page, const BYTE* entry)
{
    // A freed table has element size 0 and is refused here. With basePage 5 and capacity 10, pages
    // 5 to 14 are accepted, whether stored yet or not.
    if (!stream || !entry || stream->pageTable.elementSize != kXLPageEntrySize || page < stream->basePage ||
        page - stream->basePage >= stream->pageTable.capacity)
        return -1;
    std::memcpy(stream->pageTable.storage + static_cast<size_t>(page - stream->basePage) * kXLPageEntrySize, entry,
                kXLPageEntrySize);
    return 0;
}

int XLStreamGetPageEntry(XLStream* stream, WORD page, BYTE* entry)
{
    // The range is that of XLStreamSetPageEntry; a page whose entry was not set reads back as
    // zeros.
    if (!stream || !entry || stream->pageTable.elementSize != kXLPageEntrySize || page < stream->basePage ||
        page - stream->basePage >= stream->pageTable.capacity)
        return -1;
    std::memcpy(entry, stream->pageTable.storage + static_cast<size_t>(page - stream->basePage) * kXLPageEntrySize,
                kXLPageEntrySize);
    return 0;
}

int XLStreamOpenStoredPage(XLStream* stream, WORD page)
{
    // Only finished pages can be opened, and not while another page is being stored or read.
    if (!stream || page < stream->basePage || page - stream->basePage >= stream->storedPages ||
        stream->cursor.state != 0)
        return -1;
    XLPageIndex entry{};
    std::memcpy(&entry, stream->indexTable.storage + static_cast<size_t>(page - stream->basePage) * kXLIndexEntrySize,
                sizeof entry);
    stream->cursor.state = 1;
    stream->cursor.readPosition = entry.start;
    stream->cursor.pageEnd = entry.end;
    stream->cursor.firstRecord = entry.firstRecord;
    // Without records the next stop is the page end, so the plain bytes can be read with
    // XLStreamReadRecordBody before XLStreamNextRecord reports the end.
    stream->cursor.nextRecord = entry.firstRecord >= 0 ? entry.firstRecord : entry.end;
    return 0;
}

int XLStreamNextRecord(XLStream* stream, XLRecordHead* head)
{
    if (!stream || !head || stream->cursor.state != 1) return -1;
    XLRecordCursor& c = stream->cursor;
    // The caller must first read the body and any plain bytes up to the next head. For a record at
    // 100 with link 58, the position has to have reached 158.
    if (c.readPosition != c.nextRecord || c.readPosition > c.pageEnd) return -1;
    if (c.readPosition == c.pageEnd) {
        // Going back to state 0 lets another page be opened; a further call for this page answers
        // -1.
        c.state = 0;
        return kXLStreamPageEnd;
    }
    // The page's bytes come back from a file that outlives the writer's checks: a record whose
    // head, body or link leaves the page was damaged there, and nothing after it can be trusted.
    const LONG here = c.readPosition;
    const LONG room = c.pageEnd - here;
    BYTE bytes[sizeof(XLRecordHead)];
    if (room < static_cast<LONG>(sizeof bytes)) return -1;
    if (XLTempFileSeek(&stream->pageStore, static_cast<DWORD>(here)) < 0 ||
        XLTempFileRead(&stream->pageStore, bytes, sizeof bytes) != sizeof bytes)
        return -1;
    XLRecordHead read{};
    // The fields are taken from fixed byte offsets: type at 0, length at 2 and the link at 4,
    // where XLStreamStoreRecord patches it.
    std::memcpy(&read.type, bytes, 2);
    std::memcpy(&read.length, bytes + 2, 2);
    std::memcpy(&read.next, bytes + 4, 4);
    const LONG extent = static_cast<LONG>(sizeof bytes) + read.length;
    // Head and body together must fit: with 30 bytes left in the page, a body of 22 is accepted
    // and one of 23 is refused.
    if (extent > room) return -1;
    // The next record's head follows this record's body and lies whole inside the page.
    if (read.next != 0 && (read.next < extent || read.next > room - static_cast<LONG>(sizeof bytes))) return -1;
    *head = read;
    // The position moves past the head alone, so the body is what XLStreamReadRecordBody returns
    // next.
    c.readPosition += sizeof bytes;
    c.nextRecord = read.next == 0 ? c.pageEnd : here + read.next;
    return 0;
}

int XLStreamReadRecordBody(XLStream* stream, DWORD length, void* buffer)
{
    if (!stream) return -1;
    if (length == 0) return 0;
    // The limit is the page end and not the record's length, which lets plain bytes after a body
    // be read too. The caller keeps to the length from the head.
    if (!buffer || stream->cursor.state != 1 ||
        length > static_cast<DWORD>(stream->cursor.pageEnd - stream->cursor.readPosition))
        return -1;
    if (XLTempFileSeek(&stream->pageStore, static_cast<DWORD>(stream->cursor.readPosition)) < 0) return -1;
    const LONG read = XLTempFileRead(&stream->pageStore, buffer, length);
    if (read < 0) return -1;
    // The position advances by what was really read, even when a short read makes the call fail.
    stream->cursor.readPosition += read;
    return static_cast<DWORD>(read) == length ? 0 : -1;
}

// --- writers --------------------------------------------------------------------------------

int XLPutBytes(XLPDEV* pdev, DWORD length, const void* data)
{
    if (!pdev || !pdev->stream) return -1;
    // A zero length succeeds on a working stream even with null data, which the empty arrays below
    // rely on.
    return XLStreamWrite(pdev->stream, length, data) == static_cast<LONG>(length) ? 0 : -1;
}

int XLPutByte(XLPDEV* pdev, BYTE value)
{
    return XLPutBytes(pdev, 1, &value);
}

int XLPutRawUInt16(XLPDEV* pdev, WORD value)
{
    // The bytes are split by shifts, so the order is little-endian on any host: 0x1234 goes out as
    // 34 12.
    const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    return XLPutBytes(pdev, 2, bytes);
}

int XLPutRawUInt32(XLPDEV* pdev, DWORD value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    return XLPutBytes(pdev, 4, bytes);
}

int XLPutRawReal32(XLPDEV* pdev, float value)
{
    DWORD bits = 0;
    static_assert(sizeof bits == sizeof value);
    // The float's bit pattern is sent, not a converted number: 1.0 is 0x3F800000 and goes out as
    // 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return XLPutRawUInt32(pdev, bits);
}

namespace {

int Tagged(XLPDEV* pdev, BYTE tag, const BYTE* payload, DWORD length)
{
    // The payload may be at most 16 bytes; the largest caller here passes 8. Tag and payload leave
    // in one write.
    BYTE bytes[1 + 16];
    bytes[0] = tag;
    std::memcpy(bytes + 1, payload, length);
    return XLPutBytes(pdev, 1 + length, bytes);
}

void Le16(BYTE* out, WORD v)
{
    out[0] = static_cast<BYTE>(v);
    out[1] = static_cast<BYTE>(v >> 8);
}

void Le32(BYTE* out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
}

DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

int ArrayCount(XLPDEV* pdev, WORD count)
{
    // The count is a tagged value itself: 255 goes out as C0 FF and 256 as C1 00 01.
    return count < 256 ? XLPutUByte(pdev, static_cast<BYTE>(count)) : XLPutUInt16(pdev, count);
}

} // namespace

int XLPutUByte(XLPDEV* pdev, BYTE value)
{
    return Tagged(pdev, 0xC0, &value, 1);
}

int XLPutUInt16(XLPDEV* pdev, WORD value)
{
    BYTE b[2];
    Le16(b, value);
    return Tagged(pdev, 0xC1, b, 2);
}

int XLPutUInt32(XLPDEV* pdev, DWORD value)
{
    BYTE b[4];
    Le32(b, value);
    return Tagged(pdev, 0xC2, b, 4);
}

int XLPutSInt16(XLPDEV* pdev, SHORT value)
{
    BYTE b[2];
    // Negative values travel in two's complement: -2 goes out as C3 FE FF.
    Le16(b, static_cast<WORD>(value));
    return Tagged(pdev, 0xC3, b, 2);
}

int XLPutReal32(XLPDEV* pdev, float value)
{
    BYTE b[4];
    Le32(b, FloatBits(value));
    return Tagged(pdev, 0xC5, b, 4);
}

int XLPutUByteArray(XLPDEV* pdev, WORD count, const BYTE* data)
{
    if (count && !data) return -1;
    // Three bytes start with C8 C0 03; an empty array is C8 C0 00 with nothing after it.
    if (XLPutByte(pdev, 0xC8) != 0 || ArrayCount(pdev, count) != 0) return -1;
    return XLPutBytes(pdev, count, data);
}

namespace {

int WordArray(XLPDEV* pdev, BYTE tag, WORD count, const WORD* data)
{
    if (count && !data) return -1;
    if (XLPutByte(pdev, tag) != 0 || ArrayCount(pdev, count) != 0) return -1;
    // Elements are written one at a time so that each gets the stream's byte order, whatever the
    // host's.
    for (WORD i = 0; i < count; ++i)
        if (XLPutRawUInt16(pdev, data[i]) != 0) return -1;
    return 0;
}

} // namespace

int XLPutUInt16Array(XLPDEV* pdev, WORD count, const WORD* data)
{
    return WordArray(pdev, 0xC9, count, data);
}

int XLPutSInt16Array(XLPDEV* pdev, WORD count, const SHORT* data)
{
    // Signed and unsigned elements have the same bits, so just the tag differs from the unsigned
    // array.
    return WordArray(pdev, 0xCB, count, reinterpret_cast<const WORD*>(data));
}

int XLPutUByteXY(XLPDEV* pdev, BYTE x, BYTE y)
{
    const BYTE b[2] = {x, y};
    return Tagged(pdev, 0xD0, b, 2);
}

int XLPutUInt16XY(XLPDEV* pdev, WORD x, WORD y)
{
    BYTE b[4];
    Le16(b, x);
    Le16(b + 2, y);
    return Tagged(pdev, 0xD1, b, 4);
}

int XLPutSInt16XY(XLPDEV* pdev, SHORT x, SHORT y)
{
    BYTE b[4];
    Le16(b, static_cast<WORD>(x));
    Le16(b + 2, static_cast<WORD>(y));
    return Tagged(pdev, 0xD3, b, 4);
}

int XLPutReal32XY(XLPDEV* pdev, float x, float y)
{
    BYTE b[8];
    Le32(b, FloatBits(x));
    Le32(b + 4, FloatBits(y));
    return Tagged(pdev, 0xD5, b, 8);
}

int XLPutUByteBox(XLPDEV* pdev, BYTE left, BYTE top, BYTE right, BYTE bottom)
{
    const BYTE b[4] = {left, top, right, bottom};
    return Tagged(pdev, 0xE0, b, 4);
}

int XLPutBox(XLPDEV* pdev, SHORT left, SHORT top, SHORT right, SHORT bottom)
{
    const WORD v[4] = {static_cast<WORD>(left), static_cast<WORD>(top), static_cast<WORD>(right),
                       static_cast<WORD>(bottom)};
    // Negative coordinates become 32768 or more as WORDs and take the wide form. The box 0, 0,
    // 255, 255 needs 5 bytes with its tag; one coordinate of 256 makes it 9, which matters to
    // callers that add up a body length.
    if (v[0] < 256 && v[1] < 256 && v[2] < 256 && v[3] < 256)
        return XLPutUByteBox(pdev, static_cast<BYTE>(v[0]), static_cast<BYTE>(v[1]), static_cast<BYTE>(v[2]),
                             static_cast<BYTE>(v[3]));
    BYTE b[8];
    for (int i = 0; i < 4; ++i) Le16(b + 2 * i, v[i]);
    return Tagged(pdev, 0xE3, b, 8);
}

int XLPutAttrId(XLPDEV* pdev, WORD id)
{
    // Identifier 37 goes out as F8 25; from 256 on, the F9 form with two bytes is used.
    if (id < 256) {
        const BYTE b = static_cast<BYTE>(id);
        return Tagged(pdev, 0xF8, &b, 1);
    }
    BYTE b[2];
    Le16(b, id);
    return Tagged(pdev, 0xF9, b, 2);
}

int XLPutDataLength(XLPDEV* pdev, DWORD length)
{
    // A length of 200 goes out as FB C8, and 300 as FA 2C 01 00 00.
    if (length < 256) {
        const BYTE b = static_cast<BYTE>(length);
        return Tagged(pdev, 0xFB, &b, 1);
    }
    BYTE b[4];
    Le32(b, length);
    return Tagged(pdev, 0xFA, b, 4);
}

int XLPutEmbeddedData(XLPDEV* pdev, DWORD length, const void* data)
{
    // The check comes before the length is written, so a missing buffer does not leave a length
    // with no data behind it.
    if (length && !data) return -1;
    if (XLPutDataLength(pdev, length) != 0) return -1;
    return XLPutBytes(pdev, length, data);
}
