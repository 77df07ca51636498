// A small settings access library of a test driver family, built against the session record
// (ddmif/access/DdmAccessHandle.h) as an access library of this machine is. It keeps its
// settings where such a library keeps them: a few in the DEVMODE's private part (the family's
// signature at 0, the DM version at 2, then integers and the document-properties file name) and
// the rest in the N_Dev data that the session appends to the DEVMODE. Its lists' records start
// with a 32-byte name. PLV_WITHOUT_LOGFONT_SETTER leaves out a required entry point.
//
// Its document-properties file holds the four blocks as the extraction hands them over, each as
// a 32-bit size and its bytes, after a 4-byte tag that tells the two extractions apart ("QKDP"
// from DMA_ExtractDocProp, "QKDX" from DMA_ExtractDocPropEx). Its user setting block is 8 bytes:
// a tag and setting 50.
//
// What it does not model of a real one: DMA_CheckAndUpdateNonDev is absent (the session skips
// it), DMA_ExtractOneTime only answers, and its settings have no constraints between them.
#include "ddmif/access/DdmAccessHandle.h"

#include "platform/codepage.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/module.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using plvddm::DdmAccessHandle;
using plvddm::DdmIdItem;
using plvddm::DdmListDescriptor;

// The region from whose start the offset of a setting counts; Place turns the pair into an
// address.
enum EWhere
{
    kPrivate,
    kNDev
};
enum EType
{
    kInteger,
    kString,
    kLogFont
};
// Describes one stored setting. The room is its full length in bytes, which for a string includes
// the NUL, so 32 bytes hold 31 characters.
struct CSetting
{
    WORD id;
    EWhere where;
    DWORD offset;
    DWORD room;
    EType type;
};

// The N_Dev data are 148 bytes; the private part 276.
constexpr CSetting kSettings[] = {
    {3, kPrivate, 2, 2, kInteger},     {10, kPrivate, 4, 4, kInteger},    {439, kPrivate, 8, 4, kInteger},
    {4110, kPrivate, 12, 4, kInteger}, {374, kPrivate, 16, 260, kString}, {11, kNDev, 0, 4, kInteger},
    {20, kNDev, 4, 32, kString},       {30, kNDev, 36, 60, kLogFont},     {40, kNDev, 96, 4, kInteger},
    {45, kNDev, 100, 16, kString},     {46, kNDev, 116, 12, kString},     {41, kNDev, 128, 4, kInteger},
    {42, kNDev, 132, 4, kInteger},     {43, kNDev, 136, 4, kInteger},     {44, kNDev, 140, 4, kInteger},
    {50, kNDev, 144, 4, kInteger},
};

// Returns null for an unknown id, which the value functions answer with -1. The fixed ids 3, 50
// and 374 are used further down without a null test, so they must stay in the table.
const CSetting* Find(WORD id)
{
    for (const CSetting& s : kSettings)
        if (s.id == id) return &s;
    return nullptr;
}

BYTE* Place(DdmAccessHandle* h, const CSetting& s)
{
    WORD publicSize = 0;
    // The public size of a DEVMODE follows the device name and two WORDs: at 36 with a 32-byte
    // ANSI name, at 68 with a 64-byte wide one.
    std::memcpy(&publicSize, h->Devmode + (h->DriverVersion == 0 ? 36 : 68), 2);
    // With a public size of 220, setting 10 lies at 224 in the DEVMODE. The N_Dev data begin right
    // behind DevmodeSize bytes, so setting 50 lies at DevmodeSize + 144, and the buffer must reach
    // that far.
    return s.where == kPrivate ? h->Devmode + publicSize + s.offset : h->Devmode + h->DevmodeSize + s.offset;
}

// The code tells the caller which type the setting really has, not which one was asked for.
INT32 Mismatch(EType type)
{
    return type == kString ? -2 : type == kLogFont ? -7 : -3;
}

// Record sizes and where each kind's name and values lie.
constexpr DWORD kNameSize = 32;
// A size of 0 marks a kind that has no records. The named kinds add their values to the 32-byte
// name: 32 + 4 for a stamp, 32 + 16 for margins.
DWORD RecordSize(INT32 kind)
{
    switch (kind) {
    case 2:
        return 36; // name, stamp value (id 40)
    case 3:
    case 7:
        return 48; // name, number (id 45)
    case 4:
        return 48; // name, four margins (ids 41-44)
    case 5:
        return 12; // number (id 46)
    case 6:
        return 8; // count, reserved
    default:
        return 0;
    }
}

// Kinds 1 and 6 have no descriptor here and give null, which FindRecord and DMA_ApplyData test
// before they use the list.
DdmListDescriptor* List(DdmAccessHandle* h, INT32 kind)
{
    switch (kind) {
    case 2:
        return &h->StampList;
    case 3:
        return &h->FaxSenderList;
    case 4:
        return &h->PaperMarginList;
    case 5:
        return &h->FaxAddressList;
    case 7:
        return &h->FaxSender2List;
    default:
        return nullptr;
    }
}

// The current values an entry of `kind` carries: their place in the N_Dev data and length.
void EntryValues(INT32 kind, DWORD* ndevOffset, DWORD* recordOffset, DWORD* length)
{
    // These offsets repeat those in kSettings: 96 is id 40, 100 is id 45, 116 is id 46, and 128
    // starts ids 41 to 44, which lie side by side and are copied as one run of 16 bytes. A change
    // to the table has to be made here as well.
    switch (kind) {
    case 2:
        *ndevOffset = 96, *recordOffset = kNameSize, *length = 4;
        return;
    case 3:
    case 7:
        *ndevOffset = 100, *recordOffset = kNameSize, *length = 16;
        return;
    case 4:
        *ndevOffset = 128, *recordOffset = kNameSize, *length = 16;
        return;
    // Kind 5 ends here. Callers have turned away kinds without a list before they call.
    default:
        *ndevOffset = 116, *recordOffset = 0, *length = 12;
        return;
    }
}

// The present record of that name (kind 5: of that record number from 1), or -1.
long FindRecord(DdmAccessHandle* h, INT32 kind, const void* name)
{
    DdmListDescriptor* list = List(h, kind);
    if (!list || !name) return -1;
    if (kind == 5) {
        WORD number = 0;
        // For this kind the name points at a 2-byte number and not at text; copying it makes no
        // demand on its alignment.
        std::memcpy(&number, name, 2);
        // Record number 1 is index 0; 0 and numbers above the count find nothing.
        return number >= 1 && number <= list->Count ? long(number) - 1 : -1;
    }
    for (DWORD i = 0; i < list->Count; ++i) {
        // Deleted records keep their place in the list, so they are stepped over and a name used
        // again finds its newer record.
        if (list->Flags[i] != plvddm::kDdmRecordPresent) continue;
        // The comparison ends after 32 bytes, so a name that fills its field does not run on into
        // the values.
        if (strncmp(reinterpret_cast<const char*>(list->Records + i * list->RecordSize),
                    static_cast<const char*>(name), kNameSize) == 0)
            return long(i);
    }
    return -1;
}

} // namespace

PLV_EXPORT INT32 DMA_GetValue(void* handle, WORD id, INT32* value)
{
    const CSetting* s = Find(id);
    if (!s) return -1;
    if (s->type != kInteger) return Mismatch(s->type);
    auto* h = static_cast<DdmAccessHandle*>(handle);
    // Starts from zero because setting 3 fills two bytes only; the upper half of the result would
    // be undefined otherwise.
    INT32 v = 0;
    std::memcpy(&v, Place(h, *s), s->room);
    *value = v;
    return 1;
}

PLV_EXPORT INT32 DMA_SetValue(void* handle, WORD id, INT32 value)
{
    const CSetting* s = Find(id);
    if (!s) return -1;
    if (s->type != kInteger) return Mismatch(s->type);
    // Copies as many low bytes as the setting has room for: setting 3 given 0x15200 keeps 0x5200.
    std::memcpy(Place(static_cast<DdmAccessHandle*>(handle), *s), &value, s->room);
    return 1;
}

namespace {

INT32 GetData(void* handle, WORD id, EType type, void* buffer, DWORD* size, bool exact)
{
    const CSetting* s = Find(id);
    if (!s) return -1;
    if (s->type != type) return Mismatch(s->type);
    const BYTE* place = Place(static_cast<DdmAccessHandle*>(handle), *s);
    // With "abc" in setting 20 the exact form needs 4 bytes and the other form the whole 32. The
    // search stops one byte short of the room, so the need cannot exceed the field.
    const DWORD need = exact && type == kString
                           ? DWORD(strnlen(reinterpret_cast<const char*>(place), s->room - 1) + 1)
                           : s->room;
    // A null buffer is how a caller asks for the size: the need goes into the size, and -5 says to
    // call again. The size pointer itself must not be null.
    if (!buffer || *size < need) {
        *size = need;
        return -5;
    }
    std::memcpy(buffer, place, need);
    // Ends the copy with a NUL even if the stored field has none, at the cost of its last byte.
    if (type == kString) static_cast<char*>(buffer)[need - 1] = 0;
    return 1;
}

INT32 SetData(void* handle, WORD id, EType type, const void* data, DWORD size)
{
    const CSetting* s = Find(id);
    if (!s) return -1;
    if (s->type != type) return Mismatch(s->type);
    // Data that are too long are refused whole and the setting keeps its old value.
    if (size > s->room) return -6;
    BYTE* place = Place(static_cast<DdmAccessHandle*>(handle), *s);
    // Clears the field first, so a shorter value leaves nothing of a longer one behind it.
    std::memset(place, 0, s->room);
    std::memcpy(place, data, size);
    // A string that fills the field loses its last byte to the NUL: setting 46 keeps 11 characters
    // of 12.
    if (type == kString) place[s->room - 1] = 0;
    return 1;
}

} // namespace

// Demands room for the whole field, however short the string in it is.
PLV_EXPORT INT32 DMA_GetStringData(void* h, WORD id, char* buffer, DWORD* size)
{
    return GetData(h, id, kString, buffer, size, false);
}
// Asks just for the length of the string and its NUL, so a smaller buffer will do than for
// DMA_GetStringData.
PLV_EXPORT INT32 DMA_GetStringData_StrLength(void* h, WORD id, char* buffer, DWORD* size)
{
    return GetData(h, id, kString, buffer, size, true);
}
PLV_EXPORT INT32 DMA_GetLogFontData(void* h, WORD id, void* buffer, DWORD* size)
{
    return GetData(h, id, kLogFont, buffer, size, false);
}
PLV_EXPORT INT32 DMA_SetStringData(void* h, WORD id, const char* data, DWORD size)
{
    return SetData(h, id, kString, data, size);
}
// Acts the same as DMA_SetStringData; the two forms differ in the getters alone.
PLV_EXPORT INT32 DMA_SetStringData_StrLength(void* h, WORD id, const char* data, DWORD size)
{
    return SetData(h, id, kString, data, size);
}
#ifndef PLV_WITHOUT_LOGFONT_SETTER
PLV_EXPORT INT32 DMA_SetLogFontData(void* h, WORD id, const void* data, DWORD size)
{
    return SetData(h, id, kLogFont, data, size);
}
#endif

PLV_EXPORT DWORD DMA_QueryStructSize(INT32 kind)
{
    return RecordSize(kind);
}

PLV_EXPORT INT32 DMA_GetNameFromInfo(const BYTE* record, INT32 kind, DWORD* size, char* buffer)
{
    if (!record || !size || RecordSize(kind) == 0) return -10;
    // A record of kind 5 has no name, so its 12-byte number is handed out in place of one.
    const DWORD room = kind == 5 ? 12 : kNameSize;
    const DWORD need = DWORD(strnlen(reinterpret_cast<const char*>(record), room - 1) + 1);
    if (!buffer || *size < need) {
        *size = need;
        return -5;
    }
    // Copies the text without its end and adds the NUL itself, so a name that fills its field
    // still comes out terminated, one character shorter.
    std::memcpy(buffer, record, need - 1);
    buffer[need - 1] = 0;
    return 1;
}

PLV_EXPORT INT32 DMA_AccessibleData(void* handle, INT32 kind, const void* name)
{
    auto* h = static_cast<DdmAccessHandle*>(handle);
    // Kind 1 has no entries to choose from, so there is nothing to copy.
    if (kind == 1) return 1;
    const long at = FindRecord(h, kind, name);
    if (at < 0) return -10;
    DWORD ndev = 0, offset = 0, length = 0;
    EntryValues(kind, &ndev, &offset, &length);
    DdmListDescriptor* list = List(h, kind);
    // Loads the entry into the current settings, the opposite direction to DMA_ApplyData. For kind
    // 3 that is 16 bytes from offset 32 of the record to offset 100 of the N_Dev data.
    std::memcpy(h->Devmode + h->DevmodeSize + ndev, list->Records + at * list->RecordSize + offset, length);
    return 1;
}

PLV_EXPORT INT32 DMA_ApplyData(void* handle, INT32 kind, INT32 isNew, const void* name)
{
    auto* h = static_cast<DdmAccessHandle*>(handle);
    DdmListDescriptor* list = List(h, kind);
    if (!list || !name) return -10;
    long at = -1;
    if (isNew) {
        // The session has added a zero-filled record at the end; a name that does not fit a
        // record is refused.
        if (kind != 5 && strnlen(static_cast<const char*>(name), kNameSize) >= kNameSize) return -10;
        // The count already includes the added record, so the new one is the last; a count of 0
        // means none was added.
        at = long(list->Count) - 1;
        if (at < 0) return -10;
        // The name goes in without its NUL, which the zero fill supplies; the length check above
        // leaves at least one zero byte. Kind 5 stores no name because its place in the list is
        // its number.
        if (kind != 5)
            std::memcpy(list->Records + at * list->RecordSize, name,
                        std::strlen(static_cast<const char*>(name)));
    } else {
        at = FindRecord(h, kind, name);
        // A missing paper margin entry has a code of its own, apart from the other kinds.
        if (at < 0) return kind == 4 ? -21 : -22;
    }
    DWORD ndev = 0, offset = 0, length = 0;
    EntryValues(kind, &ndev, &offset, &length);
    // Saves the current settings into the record, for a new entry and an existing one alike.
    std::memcpy(list->Records + at * list->RecordSize + offset, h->Devmode + h->DevmodeSize + ndev, length);
    return 1;
}

PLV_EXPORT INT32 DMA_DeleteData(void* handle, INT32 kind, const void* name)
{
    auto* h = static_cast<DdmAccessHandle*>(handle);
    const long at = FindRecord(h, kind, name);
    if (at < 0) return -10;
    // Marks the record and leaves the records and the count alone, so the indexes and numbers of
    // the others do not shift. The list cannot be null here, since FindRecord returned an index
    // from it.
    List(h, kind)->Flags[at] = plvddm::kDdmRecordDeleted;
    return 1;
}

PLV_EXPORT INT32 DMA_SetFaxAddressNum(void* handle, INT32 a, INT32 b)
{
    auto* h = static_cast<DdmAccessHandle*>(handle);
    if (!h->FaxAddressHeader) return -10;
    DWORD count = 0;
    // The pair 1, 1 writes the count of the list and 0, 0 writes zero; other pairs are refused and
    // leave the header unchanged.
    if (a == 1 && b == 1)
        count = h->FaxAddressList.Count;
    else if (a != 0 || b != 0)
        return -10;
    std::memcpy(h->FaxAddressHeader, &count, 4);
    return 1;
}

PLV_EXPORT INT32 DMA_GetFaxAddressNum(const BYTE* header, DWORD* count)
{
    if (!header || !count) return -10;
    std::memcpy(count, header, 4);
    return 1;
}

PLV_EXPORT INT32 DMA_EnumDMAID_ByTargetInfo(void*, INT32 kind, WORD* count, DdmIdItem* list)
{
    // The last number of an entry follows the order of EType: 0 for an integer, 1 for a string, 2
    // for a LOGFONT. It has to agree with the type in kSettings.
    static const DdmIdItem kIds[] = {{10, 0, 0}, {11, 0, 0}, {20, 0, 1}, {30, 0, 2}};
    static const DdmIdItem kStamp[] = {{40, 0, 0}};
    static const DdmIdItem kSender[] = {{45, 0, 1}};
    static const DdmIdItem kMargin[] = {{41, 0, 0}, {42, 0, 0}, {43, 0, 0}, {44, 0, 0}};
    static const DdmIdItem kAddress[] = {{46, 0, 1}};
    const DdmIdItem* items = nullptr;
    WORD n = 0;
    switch (kind) {
    case 1:
        items = kIds, n = 4;
        break;
    case 2:
        items = kStamp, n = 1;
        break;
    case 3:
    case 7:
        items = kSender, n = 1;
        break;
    case 4:
        items = kMargin, n = 4;
        break;
    case 5:
        items = kAddress, n = 1;
        break;
    default:
        return -19;
    }
    // The count is in entries, not bytes. A null list or too small a count gets the number needed
    // and -5, as with the data getters.
    if (!list || *count < n) {
        *count = n;
        return -5;
    }
    std::memcpy(list, items, n * sizeof(DdmIdItem));
    *count = n;
    return 1;
}

namespace {

// DMA_GetUserSettingInfo puts this in front of its block, and DMA_SetUserSettingInfo refuses a
// block without it.
constexpr BYTE kUserTag[4] = {'Q', 'K', 'U', 'S'};

// Points into the DEVMODE itself, so the text changes with setting 374 and lasts no longer than
// that buffer.
const char* DocPropFile(DdmAccessHandle* h)
{
    return reinterpret_cast<const char*>(Place(h, *Find(374)));
}

std::u16string Wide(const char* text)
{
    // 300 characters leave room for the 260-byte file name field; the length of -1 below makes the
    // conversion take the NUL along.
    WCHAR wide[300] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 300);
    return wide;
}

INT32 WriteDocProp(DdmAccessHandle* h, const char* tag, const plvddm::DdmDocPropPair (&pairs)[4])
{
    std::vector<BYTE> bytes(tag, tag + 4);
    for (const auto& pair : pairs) {
        // An empty pair still writes its size, so the reader can count on four entries. One block
        // of 148 bytes and three empty ones make 4 + 4 + 148 + 12 = 168 bytes.
        const BYTE* size = reinterpret_cast<const BYTE*>(&pair.Size);
        bytes.insert(bytes.end(), size, size + 4);
        if (pair.Size) bytes.insert(bytes.end(), pair.Data, pair.Data + pair.Size);
    }
    // TRUNCATE_EXISTING needs a file that is already there and drops its old contents, so a file
    // that was not made beforehand is a failure.
    const HANDLE file =
        CreateFileW(Wide(DocPropFile(h)).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -10;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write is a failure too, and by then the earlier contents are gone.
    return ok && written == bytes.size() ? 1 : -10;
}

bool ReadDocProp(DdmAccessHandle* h, std::vector<BYTE>* bytes)
{
    const HANDLE file =
        CreateFileW(Wide(DocPropFile(h)).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bytes->assign(size, 0);
    DWORD read = 0;
    // A read that brings fewer bytes than the file size counts as a failure.
    const BOOL ok = size < 0x100000 && ReadFile(file, bytes->data(), size, &read, nullptr) && read == size;
    CloseHandle(file);
    return ok;
}

} // namespace

PLV_EXPORT INT32 DMA_GetUserSettingInfo(void* handle, void* buffer, DWORD* size)
{
    if (!size) return -10;
    // The 8 bytes are the 4-byte tag and the 4-byte integer of setting 50.
    if (!buffer || *size < 8) {
        *size = 8;
        return -5;
    }
    auto* h = static_cast<DdmAccessHandle*>(handle);
    std::memcpy(buffer, kUserTag, 4);
    std::memcpy(static_cast<BYTE*>(buffer) + 4, Place(h, *Find(50)), 4);
    *size = 8;
    return 1;
}

PLV_EXPORT INT32 DMA_SetUserSettingInfo(void* handle, const void* data, DWORD size)
{
    // Size and tag are checked before the setting is touched, so a refused block changes nothing.
    if (!data || size != 8 || std::memcmp(data, kUserTag, 4) != 0) return -10;
    std::memcpy(Place(static_cast<DdmAccessHandle*>(handle), *Find(50)), static_cast<const BYTE*>(data) + 4,
                4);
    return 1;
}

PLV_EXPORT INT32 DMA_ExtractDocProp(void* handle, BYTE* nDev, DWORD nDevSize, BYTE* nqd, DWORD nqdSize,
                                    BYTE* fax, DWORD faxSize, BYTE* sp, DWORD spSize)
{
    auto* h = static_cast<DdmAccessHandle*>(handle);
    // Two bytes are copied into four, so the rest must be zero for the comparison below to hold.
    INT32 version = 0;
    std::memcpy(&version, Place(h, *Find(3)), 2);
    // Libraries below 0x5200 know three pairs only.
    if (version < 0x5200) sp = nullptr, spSize = 0;
    // A fourth pair that was dropped is still written, as a size of 0, so the file has the same
    // form for both versions.
    const plvddm::DdmDocPropPair pairs[4] = {{nDev, nDevSize}, {nqd, nqdSize}, {fax, faxSize}, {sp, spSize}};
    return WriteDocProp(h, "QKDP", pairs);
}

PLV_EXPORT INT32 DMA_ExtractDocPropEx(void* handle, plvddm::DdmDocPropBlocks* blocks)
{
    if (!blocks) return -10;
    // Copies the pointers and sizes, not the data. The order must match the one in which
    // DMA_ReplaceDocProp reads, and the fourth block goes along whatever version setting 3 holds.
    const plvddm::DdmDocPropPair pairs[4] = {blocks->NDev, blocks->Nqd, blocks->FaxAddress, blocks->Sp};
    return WriteDocProp(static_cast<DdmAccessHandle*>(handle), "QKDX", pairs);
}

PLV_EXPORT INT32 DMA_ExtractOneTime(void*, BYTE*, DWORD, BYTE*, DWORD, BYTE* fax, DWORD faxSize, BYTE*, DWORD)
{
    // The answer depends on the fax block alone: 1 when it has data, -10 when it is null or empty.
    return fax && faxSize ? 1 : -10;
}

PLV_EXPORT INT32 DMA_ReplaceDocProp(void* handle, plvddm::DdmDocPropBlocks* blocks)
{
    auto* h = static_cast<DdmAccessHandle*>(handle);
    std::vector<BYTE> bytes;
    // Four bytes are needed for the tag, which is stepped over without a comparison, so files from
    // both extractions are read.
    if (!blocks || !ReadDocProp(h, &bytes) || bytes.size() < 4) return -10;
    plvddm::DdmDocPropPair* pairs[4] = {&blocks->NDev, &blocks->Nqd, &blocks->FaxAddress, &blocks->Sp};
    size_t at = 4;
    bool sizesOnly = false;
    for (auto* pair : pairs) {
        DWORD size = 0;
        // The position does not pass the end, because each step is checked first; the subtraction
        // therefore cannot wrap, and a large stored size cannot slip through as a sum would let
        // it.
        if (bytes.size() - at < 4) return -10;
        std::memcpy(&size, bytes.data() + at, 4);
        at += 4;
        if (bytes.size() - at < size) return -10;
        // A null pointer asks for the size. The loop goes on, so one call with four null pointers
        // reports all four sizes, and a second call with buffers gets the data.
        if (!pair->Data) {
            sizesOnly = true;
            pair->Size = size;
        } else {
            // On entry the size is the room in the caller's buffer, and afterwards the length
            // stored. A buffer that is too small ends the call with -10, when earlier pairs may
            // already be filled.
            if (pair->Size < size) return -10;
            pair->Size = size;
            std::memcpy(pair->Data, bytes.data() + at, size);
        }
        at += size;
    }
    // One null pointer is enough for -5, even if the other blocks were copied.
    return sizesOnly ? -5 : 1;
}
