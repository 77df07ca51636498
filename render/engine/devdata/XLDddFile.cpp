/*
 * Opens a pair of device data files, a .ddd and its .cdd, into memory and answers lookups by
 * field, key or ordinal from the copies. An open copies and checks the .ddd first, then the .cdd,
 * which joins the first file's pool; if either step fails, both are closed. Reads work through
 * each file's `position`: XLDddLocate and the field functions set it, and XLDddReadText reads from
 * it and moves it on. Text is decoded either as complemented bytes or as a reference to a string
 * resource, whose library and scratch buffers come from the shared pool. The format revision is
 * the one value kept outside the file objects, under the device data lock.
 */
#include "render/engine/devdata/XLDddFile.h"

#include "framework/foundation/outside_library.h"
#include "render/engine/global_memory.h"
#include "render/engine/probes/locks.h"

#include "platform/byte_reader.h"
#include "platform/codepage.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/memoryapi.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <cstring>

// Each entry is {count, size}. A count of 0 means that a 16-bit count is stored before the
// records, and a size of 0 that each record carries its own 16-bit length. The fields lie one
// after another without an index, so a wrong entry shifts every later field. Entry 35, {0, 0}, is
// the counted list of library names.
const XLDddFieldShape kXLDddFixedFields[kXLDddFieldCount] = {
    {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4}, {1, 2},
    {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4}, {1, 2}, {1, 2},
};

namespace {

// Header layout as ParseHeader reads it: title at 0 to 63, version text at 64 to 87, revision at
// 92 to 95 and model name at 96 to 159. A file shorter than 160 bytes therefore has no complete
// header.
constexpr size_t kTitleOffset = 0;
constexpr size_t kVersionOffset = 64;
constexpr size_t kVersionSize = 24;
constexpr size_t kRevisionOffset = 92;
constexpr size_t kModelOffset = 96;
constexpr size_t kNameBlock = 64;
constexpr size_t kScratchMinimum = 1024;

// Shared by the whole module and touched only under kXLLockDeviceData; 0 until a pair has opened
// whole.
DWORD g_revision = 0;

// Converts a fixed-size block in the system's ANSI code page (0), up to its first zero byte or to
// its end when it has none.
std::u16string AnsiBlock(std::span<const BYTE> block)
{
    size_t n = 0;
    while (n < block.size() && block[n]) ++n;
    // MultiByteToWideChar fails for a length of 0, so an empty block is answered before the call.
    if (n == 0) return {};
    const int chars = MultiByteToWideChar(0, 0, reinterpret_cast<const char*>(block.data()),
                                          static_cast<int>(n), nullptr, 0);
    // The first call only measures. A block that cannot be converted gives an empty string, not an
    // error.
    if (chars <= 0) return {};
    std::u16string text(static_cast<size_t>(chars), u'\0');
    MultiByteToWideChar(0, 0, reinterpret_cast<const char*>(block.data()), static_cast<int>(n), text.data(),
                        chars);
    return text;
}

std::u16string NameAfterBackslash(std::u16string_view path)
{
    // Either slash counts as a separator; a path without one is returned whole.
    const size_t slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The version text: skip to the first ':', then three decimal numbers each ended by one
// non-digit. False when a part is missing or too large.
bool ParseVersion(std::span<const BYTE> text, WORD* major, WORD* minor, WORD* build)
{
    // Example: "x:1.20.345" gives 1, 20 and 345. Blanks are not skipped, so "x: 1.20.345" fails
    // because the first part has no digits.
    size_t i = 0;
    while (i < text.size() && text[i] != ':') ++i;
    if (i == text.size()) return false;
    ++i;
    DWORD parts[3] = {};
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        DWORD value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<DWORD>(text[i] - '0');
            // Checked after each digit, so the value cannot overflow however long the run of
            // digits is.
            if (value > 65535) return false;
            ++i;
            ++digits;
        }
        if (digits == 0) return false;
        parts[part] = value;
        if (part < 2) {
            // The first two numbers need a separator, which may be any non-digit except zero. The
            // third may run up to the end of the block.
            if (i >= text.size() || text[i] == 0) return false;
            ++i; // one separator
        }
    }
    // Major and minor must each fit one byte, because ReadHeaderIntoFile packs them into the upper
    // word of the version.
    if (parts[0] > 255 || parts[1] > 255) return false;
    *major = static_cast<WORD>(parts[0]);
    *minor = static_cast<WORD>(parts[1]);
    *build = static_cast<WORD>(parts[2]);
    return true;
}

// Fills `node` from the file's buffer. It needs only the buffer, name and role, which the open
// functions set before calling. Nothing is written to the node until all the reads have succeeded,
// and the names only after the version has parsed.
WORD ParseHeader(XLDddFile* file, XLDddHeaderNode* node)
{
    CByteReader r(file->buffer);
    const std::span<const BYTE> title = r.BytesAt(kTitleOffset, kNameBlock);
    const std::span<const BYTE> version = r.BytesAt(kVersionOffset, kVersionSize);
    const DWORD revision = r.U32At(kRevisionOffset);
    const std::span<const BYTE> model = r.BytesAt(kModelOffset, kNameBlock);
    if (r.Failed()) return kXLDddBad;
    if (!ParseVersion(version, &node->major, &node->minor, &node->build)) return kXLDddBad;
    node->title = AnsiBlock(title);
    node->modelName = AnsiBlock(model);
    // Reverses the byte order: 0x01020304 becomes 0x04030201.
    node->revision = ((revision & 0xFF) << 24) | ((revision & 0xFF00) << 8) | ((revision >> 8) & 0xFF00) |
                     (revision >> 24);
    node->fileName = file->fileName;
    node->type = kXLDddNodeHeader;
    node->file = file;
    node->source = file->role == kXLDddRoleKeys ? kXLDddSourceKeys : 0;
    return kXLDddOk;
}

WORD ReadHeaderIntoFile(XLDddFile* file)
{
    XLDddHeaderNode node;
    const WORD status = ParseHeader(file, &node);
    if (status != kXLDddOk) return status;
    // Packs the version so that versions compare as plain numbers: 1.20.345 gives (1 x 256 + 20)
    // << 16, plus 345, which is 0x01140159.
    file->version = ((DWORD(node.major) * 256 + node.minor) << 16) + node.build;
    file->revision = node.revision;
    return kXLDddOk;
}

// Copies the whole file at `path` into the file object (lock 0).
WORD MapFile(const WCHAR* path, XLDddFile* file)
{
    const CXLLockGuard lock(kXLLockDeviceData);
    const HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return kXLDddBad;
    DWORD high = 0;
    const DWORD size = GetFileSize(handle, &high);
    // Empty files, sizes that need the high word and files above the limit are refused before
    // anything is mapped, so `size` is the whole length of the copy below.
    if (size == INVALID_FILE_SIZE || high != 0 || size == 0 || size > kXLDddMaxFileSize) {
        CloseHandle(handle);
        return kXLDddBad;
    }
    const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    // The mapping keeps the file open by itself, and the view does the same for the mapping, so
    // each handle can be closed as soon as the next step has been tried.
    CloseHandle(handle);
    if (!mapping) return kXLDddBad;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (!view) return kXLDddBad;
    WORD status = kXLDddOk;
    // The exception is caught here, not left to the caller, so that the view is unmapped on this
    // path too.
    try {
        file->buffer.assign(static_cast<const BYTE*>(view), static_cast<const BYTE*>(view) + size);
    } catch (const std::bad_alloc&) {
        status = kXLDddNoMemory;
    }
    UnmapViewOfFile(view);
    if (status != kXLDddOk) return status;
    file->position = 0;
    file->loaded = true;
    return kXLDddOk;
}

// Gives a file its pool: a new one without a partner, otherwise the partner's. Sharing means that
// library 1, the scratch buffers and the switch for references are common to the pair. The partner
// must have been attached first.
void Attach(XLDddFile* file, XLDddFile* partner)
{
    if (partner) {
        file->partner = partner;
        file->pool = partner->pool;
        file->ownsPool = false;
    } else {
        file->pool = std::make_shared<XLDddPool>();
        file->ownsPool = true;
    }
}

// True for "ddd" in any mix of case after the last dot. Only ASCII letters are folded, so the
// result does not depend on the locale.
bool HasDddExtension(std::u16string_view path)
{
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    const std::u16string_view ext = path.substr(dot + 1);
    if (ext.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        const char16_t c = ext[i] >= u'a' && ext[i] <= u'z' ? char16_t(ext[i] - u'a' + u'A') : ext[i];
        if (c != u"DDD"[i]) return false;
    }
    return true;
}

void StoreRevision(DWORD revision)
{
    const CXLLockGuard lock(kXLLockDeviceData);
    g_revision = revision;
}

// Moves the reader to the first count or record of `field`; false when the table ends or the
// file does.
bool SeekField(CByteReader& r, int field)
{
    if (field < 0 || field >= kXLDddFieldCount) return false;
    r.Seek(kXLDddFixedFieldOffset);
    for (int f = 0; f < field; ++f) {
        const XLDddFieldShape shape = kXLDddFixedFields[f];
        const DWORD count = shape.count ? shape.count : r.ReadU16();
        // The check for failure ends the loop early when a damaged count runs past the end of the
        // file.
        for (DWORD i = 0; i < count && !r.Failed(); ++i) {
            const DWORD size = shape.size ? shape.size : r.ReadU16();
            r.Skip(size);
        }
        if (r.Failed()) return false;
    }
    // For a counted field the reader now stands on the count, which the caller still has to read;
    // for a fixed one it stands on the first record.
    return !r.Failed();
}

// The k-th (1-based) name of field 35 of `file` (a bare file name), or empty.
std::u16string LibraryName(XLDddFile* file, WORD k)
{
    XLDddText name;
    if (k == 0 || XLDddReadFieldText(file, kXLDddFieldLibraries, k - 1u, &name) != kXLDddOk) return {};
    return name.text;
}

// Loads the library for its resources only; as a data file it is mapped without its code being
// run. The caller owns the handle.
HMODULE LoadLibraryAsData(const std::u16string& name)
{
    // Only a bare name, from the renderer module's own folder; the path must stay below 260.
    const std::u16string path = Zqpf::PathBesidePlugIn(name);
    if (path.empty()) return nullptr;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

// The string of a reference, or false (the field is then complemented text).
bool ResolveReference(XLDddFile* file, WORD library, WORD id, std::u16string* out)
{
    // Library 1 is named by the keys file and kept in the pool; other numbers are looked up in the
    // file that holds the reference, and loaded and freed for each string. Reading a library name
    // moves `position`, so it is saved and restored around the lookup.
    XLDddPool* pool = file->pool.get();
    if (!pool || !pool->referencesEnabled) return false;
    HMODULE module = nullptr;
    bool own = false;
    if (library == 1) {
        if (!pool->library1Tried) {
            // Set before the name is read: a name that is itself a reference to library 1 then
            // finds no module and is read as complemented text, instead of coming back here
            // without end.
            pool->library1Tried = true;
            XLDddFile* keys = file->role == kXLDddRoleKeys ? file : file->partner;
            const DWORD keep = keys ? keys->position : 0;
            const std::u16string name = keys ? LibraryName(keys, 1) : std::u16string();
            if (keys) keys->position = keep;
            pool->library1 = name.empty() ? nullptr : LoadLibraryAsData(name);
            // One failed load of library 1 turns references off for both files of the pair, so
            // later texts do not try again.
            if (!pool->library1) pool->referencesEnabled = false;
        }
        module = pool->library1;
    } else {
        const DWORD keep = file->position;
        const std::u16string name = LibraryName(file, library);
        file->position = keep;
        if (name.empty()) return false;
        module = LoadLibraryAsData(name);
        own = true;
    }
    if (!module) return false;
    WCHAR text[kXLDddMaxStringChars + 1] = {};
    const int n = LoadStringW(module, id, text, static_cast<int>(kXLDddMaxStringChars + 1));
    // The string is already copied into `text`, so the library can go before the result is used.
    if (own) FreeLibrary(module);
    // A missing string and an empty one both count as unresolved.
    if (n <= 0) return false;
    out->assign(text, static_cast<size_t>(n));
    return true;
}

// Hands out the first free buffer of the pool, or null when all are in use. Buffers only grow and
// start at 1024 bytes, so 20 bytes asked for get 1024 and 3000 get 3000. The buffer may be longer
// than the text and hold old bytes, so callers must keep to their own length. The caller clears
// `inUse`.
XLDddScratch* TakeScratch(XLDddPool* pool, size_t size)
{
    for (XLDddScratch& s : pool->scratch) {
        if (s.inUse) continue;
        if (s.bytes.size() < size) s.bytes.assign(size < kScratchMinimum ? kScratchMinimum : size, 0);
        s.inUse = true;
        return &s;
    }
    return nullptr;
}

} // namespace

// Runs when the last holder lets go of the pool, so library 1 stays loaded while either file of
// the pair is open.
XLDddPool::~XLDddPool()
{
    if (library1) FreeLibrary(library1);
}

// The revision of the .ddd in the pair most recently opened whole; closing that pair does not
// reset it.
DWORD XLDddFormatRevision()
{
    const CXLLockGuard lock(kXLLockDeviceData);
    return g_revision;
}

namespace {

// The end of an open: a pair that did not open whole is closed again; an opened one sets the
// format revision.
WORD FinishOpen(WORD status, XLDddFile* ddd, XLDddFile* cdd)
{
    if (status != kXLDddOk) {
        // The .cdd may never have been attached or loaded; closing it is harmless then, and the
        // result is ignored.
        XLDddCloseFile(cdd);
        XLDddCloseFile(ddd);
        return status;
    }
    StoreRevision(ddd->revision);
    return kXLDddOk;
}

} // namespace

// Both objects must be given, and the path must end in .ddd. On failure both files are left closed
// and the format revision keeps its earlier value.
WORD XLOpenDeviceData(const WCHAR* path, XLDddFile* ddd, XLDddFile* cdd)
{
    if (!path || !ddd || !cdd) return kXLDddBad;
    const std::u16string dddPath(path);
    if (!HasDddExtension(dddPath)) return kXLDddBad;
    WORD status = kXLDddOk;
    try {
        Attach(ddd, nullptr);
        ddd->role = kXLDddRoleKeys;
        ddd->fileName = NameAfterBackslash(dddPath);
        status = MapFile(path, ddd);
        if (status == kXLDddOk) status = ReadHeaderIntoFile(ddd);
        // The .cdd is tried only after the .ddd's header has parsed, and it takes over the pool
        // created above.
        if (status == kXLDddOk) {
            // The extension check guarantees a dot, so "Model.ddd" gives "Model.cdd" in the same
            // folder.
            const std::u16string cddPath = dddPath.substr(0, dddPath.rfind(u'.')) + u".cdd";
            Attach(cdd, ddd);
            cdd->fileName = NameAfterBackslash(cddPath);
            status = MapFile(cddPath.c_str(), cdd);
            if (status == kXLDddOk) status = ReadHeaderIntoFile(cdd);
        }
    } catch (const std::bad_alloc&) {
        status = kXLDddNoMemory;
    }
    return FinishOpen(status, ddd, cdd);
}

// The same open from bytes in memory, which are copied, so the caller may release them afterwards.
// The name is not checked for its extension and serves only as a label; without a dot it simply
// gets ".cdd" appended for the second file.
WORD XLOpenDeviceDataBytes(std::span<const BYTE> dddBytes, std::span<const BYTE> cddBytes,
                           const std::u16string& dddName, XLDddFile* ddd, XLDddFile* cdd)
{
    if (!ddd || !cdd || dddBytes.empty() || cddBytes.empty()) return kXLDddBad;
    WORD status = kXLDddOk;
    try {
        Attach(ddd, nullptr);
        ddd->role = kXLDddRoleKeys;
        ddd->fileName = dddName;
        ddd->buffer.assign(dddBytes.begin(), dddBytes.end());
        ddd->loaded = true;
        status = ReadHeaderIntoFile(ddd);
        if (status == kXLDddOk) {
            Attach(cdd, ddd);
            cdd->fileName = dddName.substr(0, dddName.rfind(u'.')) + u".cdd";
            cdd->buffer.assign(cddBytes.begin(), cddBytes.end());
            cdd->loaded = true;
            status = ReadHeaderIntoFile(cdd);
        }
    } catch (const std::bad_alloc&) {
        status = kXLDddNoMemory;
    }
    return FinishOpen(status, ddd, cdd);
}

// Releases the buffer and this file's share of the pool. Closing a file that is not loaded returns
// kXLDddBad but still clears the fields, which lets FinishOpen use it on half-opened pairs. The
// role, version and revision stay as they were.
WORD XLDddCloseFile(XLDddFile* file)
{
    if (!file) return kXLDddBad;
    const bool wasLoaded = file->loaded;
    file->buffer.clear();
    file->buffer.shrink_to_fit();
    file->loaded = false;
    file->position = 0;
    file->pool.reset();
    file->ownsPool = false;
    file->partner = nullptr;
    file->fileName.clear();
    return wasLoaded ? kXLDddOk : kXLDddBad;
}

// Parses the header anew into a node that the caller owns and must delete. `*node` is null on
// every failure.
WORD XLDddReadHeaderNode(XLDddFile* file, XLDddHeaderNode** node)
{
    if (!node) return kXLDddBad;
    *node = nullptr;
    if (!file || !file->loaded) return kXLDddBad;
    auto* header = new (std::nothrow) XLDddHeaderNode;
    if (!header) return kXLDddNoMemory;
    const WORD status = ParseHeader(file, header);
    if (status != kXLDddOk) {
        delete header;
        return status;
    }
    *node = header;
    return kXLDddOk;
}

// Leaves `position` on the field's first record, ready for the reads that follow. A result of 0
// can mean an empty field, an unknown one or a damaged file.
DWORD XLDddGetFieldCount(XLDddFile* file, int field)
{
    if (!file || !file->loaded) return 0;
    CByteReader r(file->buffer);
    if (!SeekField(r, field)) return 0;
    const XLDddFieldShape shape = kXLDddFixedFields[field];
    const DWORD count = shape.count ? shape.count : r.ReadU16();
    file->position = static_cast<DWORD>(r.Position());
    return r.Failed() ? 0 : count;
}

// Reads one number of 1 to 4 bytes; the caller supplies the record size, which is not compared
// with the table. An index at or beyond the count reads the record at the field's start.
// `position` ends up behind the record read.
DWORD XLDddGetFieldU32(XLDddFile* file, int field, DWORD recordSize, DWORD index)
{
    if (!file || !file->loaded || recordSize < 1 || recordSize > 4) return 0;
    CByteReader r(file->buffer);
    if (!SeekField(r, field)) return 0;
    const XLDddFieldShape shape = kXLDddFixedFields[field];
    const DWORD count = shape.count ? shape.count : r.ReadU16();
    // Multiplied in 64 bits, so a large index cannot wrap round to a small offset.
    if (index < count && index != 0) r.Skip(UINT64(index) * recordSize);
    const std::span<const BYTE> record = r.ReadBytes(recordSize);
    file->position = static_cast<DWORD>(r.Position());
    if (r.Failed()) return 0;
    DWORD value = 0;
    // The lowest byte is stored first, so the loop runs from the last one: bytes 34 12 give
    // 0x1234.
    for (DWORD i = recordSize; i-- > 0;) value = (value << 8) | record[i];
    return value;
}

// Meant for fields whose records carry their own length. It steps over `index` records by their
// length words, leaves `position` on the wanted one's length word and lets XLDddReadText do the
// rest.
WORD XLDddReadFieldText(XLDddFile* file, int field, DWORD index, XLDddText* text)
{
    if (!file || !file->loaded || !text) return kXLDddBad;
    CByteReader r(file->buffer);
    if (!SeekField(r, field)) return kXLDddBad;
    const XLDddFieldShape shape = kXLDddFixedFields[field];
    const DWORD count = shape.count ? shape.count : r.ReadU16();
    if (r.Failed() || index >= count) return kXLDddBad;
    for (DWORD i = 0; i < index && !r.Failed(); ++i) r.Skip(r.ReadU16());
    if (r.Failed()) return kXLDddBad;
    file->position = static_cast<DWORD>(r.Position());
    return XLDddReadText(file, text);
}

// Returns a copy from XLAllocZero that the caller must free, or null on failure. An empty text
// gives an empty string, not null.
WCHAR* XLDddGetEntry(XLDddFile* file, int field, DWORD index)
{
    XLDddText text;
    if (XLDddReadFieldText(file, field, index, &text) != kXLDddOk) return nullptr;
    // The extra character is never written below; the zeroed block supplies the terminator.
    auto* copy = static_cast<WCHAR*>(XLAllocZero((text.text.size() + 1) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text.text.data(), text.text.size() * sizeof(WCHAR));
    return copy;
}

WORD XLDddReadText(XLDddFile* file, XLDddText* text)
{
    if (!file || !file->loaded || !text) return kXLDddBad;
    CByteReader r(file->buffer);
    r.Seek(file->position);
    const WORD n = r.ReadU16();
    const std::span<const BYTE> bytes = r.ReadBytes(n);
    if (r.Failed()) return kXLDddBad;
    // Moved past the record before decoding, so consecutive calls read consecutive texts. When the
    // record does not fit in the file, `position` stays where it was.
    file->position = static_cast<DWORD>(r.Position());
    return XLDddDecodeText(file, bytes, text);
}

// Decodes one record. A last byte of zero marks a possible reference; anything else, and any
// reference that cannot be resolved, is text with every bit inverted. Example: BE CB FF inverts to
// 41 34 00, which is "A4".
WORD XLDddDecodeText(XLDddFile* file, std::span<const BYTE> bytes, XLDddText* text)
{
    if (!file || !text || !file->pool) return kXLDddBad;
    text->text.clear();
    text->bytes = 0;
    const size_t n = bytes.size();
    if (n == 0) return kXLDddOk;
    // Held until the text is finished. Resolving a reference can read a library name and so enter
    // this function again with another buffer; a chain of such names ends with kXLDddNoMemory once
    // the pool has none left.
    XLDddScratch* scratch = TakeScratch(file->pool.get(), n);
    if (!scratch) return kXLDddNoMemory;
    std::memcpy(scratch->bytes.data(), bytes.data(), n);
    const BYTE* b = scratch->bytes.data();
    bool resolved = false;
    if (b[n - 1] == 0 && n > 5) {
        // The five last bytes are the library, the string id and the zero, low byte first: 02 00
        // 65 00 00 means string 101 of library 2. Zero is not valid for either number.
        const WORD library = static_cast<WORD>(b[n - 5] | (b[n - 4] << 8));
        const WORD id = static_cast<WORD>(b[n - 3] | (b[n - 2] << 8));
        if (library != 0 && id != 0) {
            const DWORD keep = file->position;
            resolved = ResolveReference(file, library, id, &text->text);
            file->position = keep;
        }
    }
    if (!resolved) {
        // Inverted in the scratch copy, so the file's buffer stays as loaded and the same record
        // can be decoded again.
        for (size_t i = 0; i < n; ++i) scratch->bytes[i] = static_cast<BYTE>(~scratch->bytes[i]);
        text->text = AnsiBlock(std::span<const BYTE>(scratch->bytes.data(), n));
    }
    scratch->inUse = false;
    // The size in bytes as UTF-16 with its terminator: "A4" gives 6.
    text->bytes = static_cast<DWORD>(2 * text->text.size() + 2);
    return kXLDddOk;
}

// The number of records in the table of `type`; 0 also for an unknown type, an absent table or a
// damaged file.
WORD XLDddIndexCount(XLDddFile* ddd, WORD type)
{
    if (!ddd || !ddd->loaded) return 0;
    size_t slot = 0;
    while (slot < std::size(kXLDddDirectoryTypes) && kXLDddDirectoryTypes[slot] != type) ++slot;
    if (slot == std::size(kXLDddDirectoryTypes)) return 0;
    CByteReader r(ddd->buffer);
    const UINT64 length = r.U32At(kXLDddFixedFieldOffset);
    // Field 0 holds a length; the directory starts that many bytes plus 10 after the fixed fields.
    // Its entries take 7 bytes, with the table's offset at byte 3, so a length of 100 and slot 2
    // lead to 10 + 100 + 14 + 3 = 127. The sum is made in 64 bits so that a damaged length cannot
    // wrap.
    const UINT64 table = r.U32At(kXLDddFixedFieldOffset + 10 + length + 7 * UINT64(slot) + 3);
    if (r.Failed() || table == 0) return 0;
    const WORD count = r.U16At(table + 4);
    return r.Failed() ? 0 : count;
}

// Finds a record by key or by 1-based ordinal and sets `position` in the file that holds its data,
// so the caller can read on from there. `source` may be null; it tells which file was chosen and
// is written only on success.
WORD XLDddLocate(bool byOrdinal, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD keyOrOrdinal, WORD* source)
{
    if (!ddd || !cdd || !ddd->loaded || !cdd->loaded) return kXLDddBad;
    size_t slot = 0;
    while (slot < std::size(kXLDddDirectoryTypes) && kXLDddDirectoryTypes[slot] != type) ++slot;
    if (slot == std::size(kXLDddDirectoryTypes)) return kXLDddNotFound;
    CByteReader r(ddd->buffer);
    const UINT64 length = r.U32At(kXLDddFixedFieldOffset);
    const UINT64 table = r.U32At(kXLDddFixedFieldOffset + 10 + length + 7 * UINT64(slot) + 3);
    if (r.Failed()) return kXLDddBad;
    // Ordinal 0 is a bad argument, while one beyond the count is merely not found, so a caller can
    // count up from 1 until kXLDddNotFound.
    if (byOrdinal && keyOrOrdinal == 0) return kXLDddBad;
    if (table == 0) return kXLDddNotFound;
    const WORD count = r.U16At(table + 4);
    if (r.Failed()) return kXLDddBad;
    // The whole table must lie inside the file before any record of it is read.
    if (!r.Fits(table + 6, UINT64(count) * 7)) return kXLDddBad;
    UINT64 record = 0;
    if (byOrdinal) {
        if (keyOrOrdinal > count) return kXLDddNotFound;
        // Records follow the 6-byte table head and take 7 bytes each: source at 0, key at 1 and
        // offset at 3. Ordinal 3 is thus at table + 20.
        record = table + 6 + 7 * UINT64(keyOrOrdinal - 1);
    } else {
        WORD i = 0;
        // A linear search, so the table need not be sorted; with duplicate keys the first record
        // wins.
        for (; i < count; ++i)
            if (r.U16At(table + 6 + 7 * UINT64(i) + 1) == keyOrOrdinal) break;
        if (i == count) return kXLDddNotFound;
        record = table + 6 + 7 * UINT64(i);
    }
    const BYTE where = r.U8At(record);
    const DWORD offset = r.U32At(record + 3);
    if (r.Failed()) return kXLDddBad;
    // Only the keys value selects the .ddd; any other source byte means the .cdd.
    XLDddFile* file = where == kXLDddSourceKeys ? ddd : cdd;
    // Checks only that the data starts inside the chosen file; its length is checked by the reads
    // that follow.
    if (offset >= file->buffer.size()) return kXLDddBad;
    file->position = offset;
    if (source) *source = where == kXLDddSourceKeys ? kXLDddSourceKeys : where;
    return kXLDddOk;
}
