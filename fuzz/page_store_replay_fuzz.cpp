// The replay of a stored page over arbitrary page bytes, as a page store damaged in its file
// would give them back: the first byte is the replay mask, the next four the offset of the
// page's first record from the page's start (negative: none), the rest the page. The page lies
// between two others in the store's file, so a read outside it meets real bytes instead of the
// file's end; it shows in what the replay writes. Every byte the replay writes comes from the
// page or stands for a record of it, and each record writes less than it occupies, so the
// replay writes at most the page's size. The replay answers 0 or -1, leaves the store idle, and
// the page before the fuzzed one still replays whole afterwards.

#include "render/engine/XLPDEV.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/pages/page_store.h"

#include "fuzz/fuzz_support.h"

#include "platform/fileapi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The file the replay writes, in the user's temporary folder (which the system makes).
const std::u16string& OutputPath()
{
    static const std::u16string path = [] {
        WCHAR folder[MAX_PATH + 1] = {};
        plvfuzz::Check(GetTempPathW(MAX_PATH, folder) > 0);
        return std::u16string(folder) + u"replay.out";
    }();
    return path;
}

// A page around the fuzzed one: raw bytes, a page-end record, raw bytes, then 4 KB of raw bytes.
int StoreKnownPage(XLPDEV* pdev, WORD page)
{
    static const BYTE filler[4096] = {};
    if (XLPageStoreBeginPage(pdev, page, 0, kXLRecordKeep | kXLRecordPageEnd) != 0) return -1;
    if (XLPutBytes(pdev, 3, "\xC0\x01\x61") != 0) return -1;
    if (XLStreamStoreRecord(pdev->stream, kXLRecordTypePageEnd, 0, nullptr) != 0) return -1;
    if (XLPutBytes(pdev, 1, "\x60") != 0 || XLPutBytes(pdev, sizeof filler, filler) != 0) return -1;
    return XLPageStoreEndPage(pdev);
}

// What the replay has written so far.
LONGLONG OutputSize(XLStream* stream)
{
    plvfuzz::Check(XLStreamFlush(stream) == 0);
    LARGE_INTEGER bytes{};
    plvfuzz::Check(GetFileSizeEx(stream->file, &bytes) != 0);
    return bytes.QuadPart;
}

constexpr DWORD kMaxPage = 65536;

// The store, made once for the process: page 0 and page 2 known, page 1 a slot of kMaxPage bytes
// that each input overwrites in the file, as damage on the disk would.
XLPDEV* Store()
{
    static XLPDEV* const pdev = [] {
        auto* made = new XLPDEV{};
        made->leadingMagic = made->trailingMagic = kXLPDEVMagic;
        made->jobFlags = kXLJobSession;
        made->stream = XLStreamCreate(nullptr);
        XLStream* stream = made->stream;
        plvfuzz::Check(stream != nullptr);
        // The replay writes into a file; the store switches back to it after each stored page.
        plvfuzz::Check(XLStreamOpenFile(stream, OutputPath().c_str()) == 0);
        plvfuzz::Check(XLPageStoreStart(made, 0, 3) == 0);
        plvfuzz::Check(StoreKnownPage(made, 0) == 0);
        plvfuzz::Check(XLStreamSetMode(stream, kXLStreamFile) == 0);
        static const BYTE slot[kMaxPage] = {};
        plvfuzz::Check(XLPageStoreBeginPage(made, 1, 0, kXLRecordKeep) == 0);
        plvfuzz::Check(XLStreamPageStoreWrite(stream, sizeof slot, slot) == 0);
        plvfuzz::Check(XLPageStoreEndPage(made) == 0);
        plvfuzz::Check(XLStreamSetMode(stream, kXLStreamFile) == 0);
        plvfuzz::Check(StoreKnownPage(made, 2) == 0);
        plvfuzz::Check(XLStreamSetMode(stream, kXLStreamFile) == 0);
        return made;
    }();
    return pdev;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5 || size - 5 > kMaxPage) return 0;
    const DWORD mask = data[0];
    LONG first = 0;
    std::memcpy(&first, data + 1, 4);
    const LONG length = static_cast<LONG>(size - 5);
    XLPDEV* pdev = Store();
    XLStream* stream = pdev->stream;
    // The page's bytes in its slot, its end and first record in the index; what the slot held
    // past the new end stays there, as the next page's bytes would.
    XLPageIndex index{};
    std::memcpy(&index, stream->indexTable.storage + kXLIndexEntrySize, sizeof index);
    plvfuzz::Check(XLTempFileSeek(&stream->pageStore, static_cast<DWORD>(index.start)) >= 0);
    plvfuzz::Check(XLTempFileWrite(&stream->pageStore, data + 5, static_cast<DWORD>(length)) == length);
    index.end = index.start + length;
    index.firstRecord = first < 0 ? -1 : index.start + first % (length + 1);
    std::memcpy(stream->indexTable.storage + kXLIndexEntrySize, &index, sizeof index);
    // A fresh output file for each input.
    plvfuzz::Check(XLStreamEndFileOutput(stream) == 0);
    plvfuzz::Check(XLStreamOpenFile(stream, OutputPath().c_str()) == 0);

    const int result = XLReplayPage(pdev, 1, mask, kXLNoPage, 0xFFFF, 0);
    plvfuzz::Check(result == 0 || result == -1);
    plvfuzz::Check(OutputSize(stream) <= length);
    plvfuzz::Check(stream->cursor.state == 0);
    plvfuzz::Check(XLReplayPage(pdev, 0, kXLReplayPageEnd, kXLNoPage, 0xFFFF, 0) == 0);
    return 0;
}
