/*
 * Runs a session with a printer driver over ExtEscape: every request is one packet, a header and
 * optional data, which the receiver answers in place. Open creates the device context, shakes
 * hands and reads the setting table; from then on lookups and stores work on that local copy, and
 * the four margins live in the handle image. Local changes reach the receiver when a method sends
 * them first, as Save, ExtractDevmode and the watermark commands do with the table. Whatever may
 * change the table on the receiver's side is followed by a re-read, checked against the shape
 * fixed at opening.
 */
#include "ddmif/escape/CDdmEscapeSession.h"

#include "ddmif/escape/setting_table.h"
#include "ddmif/plvddm.h"
#include "ddmif/strings/ddm_strings.h"

#include "framework/ddm/escape/ddm_escape.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/printer_dc.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <type_traits>

namespace plvddm {

using namespace Zqpf;

// What the session owns beyond its plain image. Open hands the object over as a raw pointer and
// Close deletes it together with the device context. The table's size never changes after Open.
struct CSessionObjects
{
    HDC dc = nullptr;
    std::vector<BYTE> table;
};

// A handle is the session's address, and Is reads the magic from its first bytes. Standard layout
// guarantees that the first member sits at offset zero, so a virtual method, for example, must not
// be added to the class.
static_assert(std::is_standard_layout_v<CDdmEscapeSession>);

namespace {

// The longest name accepted, without its terminator: 259 characters pass, 260 are refused.
constexpr size_t kMaxPrinterName = 259;
// Ten tries have nine pauses between them, so a blocked opening gives up after about 9 x 250 ms =
// 2.25 seconds.
constexpr int kMutexTries = 10;
constexpr DWORD kMutexPause = 250;
constexpr SHORT kInitialMargin = 46;
// One byte less than the field, so that a terminating zero always fits.
constexpr DWORD kMaxDeviceText = kDdmDeviceTextSize - 1;

// A nonzero token for the session's table: the value the image names it by.
DWORD NewTableToken()
{
    // The token is random, not an address: ReplaceData compares it, and so a record saved from an
    // earlier session on the same printer is refused even if the device context value happens to
    // come back. Zero is drawn again, being what a cleared image holds.
    std::random_device random;
    DWORD token = 0;
    while (token == 0) token = static_cast<DWORD>(random());
    return token;
}

// The mutex that the receiver looks for while the device context is created; the code that
// ends the opening otherwise (null mutex then).
INT32 TakeOpeningMutex(bool postScript, HANDLE* mutex)
{
    *mutex = nullptr;
    // The PostScript opening does not wait: a mutex that already exists is reported as busy at
    // once, and the caller decides whether to try again.
    if (postScript) {
        HANDLE made = CreateMutexA(nullptr, TRUE, kDdmMutexPostScript);
        if (!made) return kDdmFailed;
        // CreateMutexA returns a valid handle even when the name is taken; only the last error
        // tells the two cases apart, so it must be read before any other system call.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(made);
            return kDdmPostScriptBusy;
        }
        *mutex = made;
        return kDdmOk;
    }
    for (int attempt = 0; attempt < kMutexTries; ++attempt) {
        HANDLE made = CreateMutexA(nullptr, TRUE, kDdmMutexUnidrv);
        // Two cases fall through to another try: no handle at all, and a handle to a mutex that
        // someone else made.
        if (made && GetLastError() != ERROR_ALREADY_EXISTS) {
            *mutex = made;
            return kDdmOk;
        }
        // The handle must be closed before the pause. Kept open, it would itself keep the name
        // alive, and each later try would find the mutex existing.
        if (made) CloseHandle(made);
        if (attempt + 1 < kMutexTries) Sleep(kMutexPause);
    }
    return kDdmFailed;
}

} // namespace

bool CDdmEscapeSession::Is(const void* handle)
{
    // Reads two bytes and no more, by memcpy, so the handle needs no particular alignment or type.
    // Close clears the image, magic included, before it deletes the session.
    if (!handle) return false;
    WORD magic = 0;
    std::memcpy(&magic, handle, sizeof(magic));
    return magic == kDdmEscapeMagic;
}

CDdmEscapeSession* CDdmEscapeSession::Open(const char* printerName, DWORD mode, bool postScript, INT32* result)
{
    // Gives the code a place to go when the caller passes no `result`, so the steps below can
    // write it without a test.
    INT32 ignored = 0;
    INT32& code = result ? *result : ignored;
    code = kDdmFailed;
    // strnlen stops after 260 characters, so an overlong name is refused without being read to its
    // end.
    if (!printerName || strnlen(printerName, kMaxPrinterName + 1) > kMaxPrinterName) return nullptr;
    // The upper 16 bits of the mode are dropped and do not cause a refusal.
    const WORD lowMode = static_cast<WORD>(mode & 0xFFFF);
    if (lowMode != kDdmModePrinter && lowMode != kDdmModeUser) return nullptr;

    // The mutex has to exist before CreateDCA and until it returns, as the receiver looks for it
    // during that call; opening it later would have no effect.
    HANDLE mutex = nullptr;
    code = TakeOpeningMutex(postScript, &mutex);
    if (code != kDdmOk) return nullptr;
    HDC dc = CreateDCA(nullptr, printerName, nullptr, nullptr);
    // The receiver has decided at the DC's creation: the mutex has done its work.
    CloseHandle(mutex);
    // TakeOpeningMutex left kDdmOk in `code`. It goes back to failure here, so that the early
    // returns below do not report success with a null session.
    code = kDdmFailed;
    if (!dc) return nullptr;

    // Both objects stay with their unique_ptr until the opening has succeeded. The device context
    // has no such owner and must be deleted by hand on each failing return.
    std::unique_ptr<CSessionObjects> objects(new (std::nothrow) CSessionObjects);
    std::unique_ptr<CDdmEscapeSession> session(new (std::nothrow) CDdmEscapeSession);
    if (!objects || !session) {
        DeleteDC(dc);
        return nullptr;
    }
    // The cleared image matters twice: the name is copied later without its terminator and relies
    // on the zeros behind it, and the magic stays zero until all steps are done.
    std::memset(&session->m_image, 0, sizeof(session->m_image));
    objects->dc = dc;
    // Needed before the first packet, since Command, QuerySize and Get find the device context
    // through this pointer. The unique_ptr still owns the object.
    session->m_objects = objects.get();

    const auto fail = [&]() -> CDdmEscapeSession* {
        DeleteDC(dc);
        code = kDdmFailed;
        return nullptr;
    };
    const INT32 openValue = lowMode == kDdmModePrinter ? DDMESC_MODE_PRINTER : DDMESC_MODE_USER;
    // The order is fixed by this protocol: open with the mode, confirm, then ask for sizes and
    // data.
    if (session->Command(DDMESC_OPEN, openValue) != kDdmOk) return fail();
    if (session->Command(DDMESC_CONFIRM, 0) != kDdmOk) return fail();
    // A DEVMODE size of zero does not stop the opening; ExtractDevmode then answers kDdmTooSmall
    // and ReplaceDevmode kDdmWrongSize. A table of size zero does stop it, as there would be no
    // settings to work on.
    DWORD devmodeSize = 0;
    if (session->QuerySize(DDMESC_DEVMODE, 0, &devmodeSize) != kDdmOk) return fail();
    DWORD tableSize = 0;
    if (session->QuerySize(DDMESC_SETTINGTABLE, 0, &tableSize) != kDdmOk || tableSize == 0) return fail();
    try {
        objects->table.assign(tableSize, 0);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    DWORD room = tableSize;
    if (session->Get(DDMESC_SETTINGTABLE, 0, objects->table.data(), &room) != kDdmOk) return fail();
    // Later lookups and stores follow the offsets in the table's own entries, so a table whose
    // entries leave its data area must not become the session's.
    if (!IsSoundSettingTable(objects->table)) return fail();

    DdmEscapeHandle& image = session->m_image;
    image.Magic = kDdmEscapeMagic;
    std::memcpy(image.PrinterName, printerName, std::strlen(printerName));
    image.InterfaceVersion = kDdmInterfaceVersion;
    // Cut to 32 bits because the image only uses it to recognise the session in ReplaceData;
    // packets go through the full handle in m_objects.
    image.DeviceContext = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(dc));
    image.DevmodeSize = devmodeSize;
    image.SettingTable = NewTableToken();
    image.Margin545 = image.Margin546 = image.Margin547 = image.Margin548 = kInitialMargin;
    // From here m_objects is the owner and Close must free it. Nothing after this line can fail,
    // so the object cannot be lost on the way out.
    objects.release();
    code = kDdmOk;
    return session.release();
}

// Undoes Open: device context, objects, then the session itself. It sends no packet, so table
// changes that were not saved or sent before are dropped.
INT32 CDdmEscapeSession::Close(CDdmEscapeSession* session)
{
    if (!session) return kDdmFailed;
    if (session->m_objects) {
        if (session->m_objects->dc) DeleteDC(session->m_objects->dc);
        delete session->m_objects;
    }
    // A handle used after its end must not pass for a live one.
    std::memset(&session->m_image, 0, sizeof(session->m_image));
    delete session;
    return kDdmOk;
}

// --- packets --------------------------------------------------------------------------------

namespace {

// Sends one packet of `data` (the header's DataSize bytes after it) and gives the Result.
INT32 Exchange(HDC dc, std::vector<BYTE>& packet)
{
    (void)ExtEscape(dc, DDMESC_INTERFACE, static_cast<int>(packet.size()), reinterpret_cast<LPCSTR>(packet.data()),
                    0, nullptr);
    // The receiver writes its answer into the packet that was passed as input, so the result is
    // read from its first four bytes and not from ExtEscape's return value. MakePacket puts
    // DDMESC_ERR_FAILED there, so a driver that ignores the escape counts as failed.
    INT32 result = 0;
    std::memcpy(&result, packet.data(), sizeof(result));
    return result;
}

bool MakePacket(WORD commandClass, WORD subCommand, INT32 value, DWORD dataSize, std::vector<BYTE>* packet)
{
    // ExtEscape takes the length as a signed int, so header and data together must not pass
    // 0x7FFFFFFF; the subtraction keeps the test itself from overflowing.
    if (dataSize > 0x7FFFFFFF - kDdmPacketHeaderSize) return false;
    try {
        // The data area starts as zeros, so bytes that the receiver leaves untouched reach the
        // caller of Get as zeros.
        packet->assign(kDdmPacketHeaderSize + size_t(dataSize), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const DDMESC_PACKET header{DDMESC_ERR_FAILED, commandClass, subCommand, value, dataSize};
    std::memcpy(packet->data(), &header, sizeof(header));
    return true;
}

} // namespace

// Sends a bare header: the whole request is the subcommand and its value, and the answer is the
// result alone.
INT32 CDdmEscapeSession::Command(WORD subCommand, INT32 value)
{
    std::vector<BYTE> packet;
    if (!MakePacket(DDMESC_CLASS_SESSION, subCommand, value, 0, &packet)) return kDdmFailed;
    return Exchange(m_objects->dc, packet);
}

INT32 CDdmEscapeSession::QuerySize(WORD subCommand, INT32 value, DWORD* size)
{
    std::vector<BYTE> packet;
    if (!MakePacket(DDMESC_CLASS_QUERYSIZE, subCommand, value, 0, &packet)) return kDdmFailed;
    const INT32 result = Exchange(m_objects->dc, packet);
    if (!size) return kDdmFailed;
    // The receiver answers in the header's DataSize field, at offset 4 + 2 + 2 + 4 = 12. The value
    // is copied whatever the result is, so callers test the result before they use the size.
    std::memcpy(size, packet.data() + 12, sizeof(*size));
    return result;
}

// Asks for exactly *size bytes and copies that many out even when the receiver reports failure;
// *size is not updated. Callers that must keep their old data on failure read into a scratch
// buffer, as ReReadTable and ExtractDevmode do.
INT32 CDdmEscapeSession::Get(WORD subCommand, INT32 value, void* buffer, DWORD* size)
{
    if (!buffer || !size || *size == 0) return kDdmFailed;
    std::vector<BYTE> packet;
    if (!MakePacket(DDMESC_CLASS_GET, subCommand, value, *size, &packet)) return kDdmFailed;
    const INT32 result = Exchange(m_objects->dc, packet);
    std::memcpy(buffer, packet.data() + kDdmPacketHeaderSize, *size);
    return result;
}

INT32 CDdmEscapeSession::Set(WORD subCommand, INT32 value, const void* data, DWORD size)
{
    // An empty block is refused before anything is sent, so the methods built on Set cannot be
    // used to send a zero-length block.
    if (!data || size == 0) return kDdmFailed;
    std::vector<BYTE> packet;
    if (!MakePacket(DDMESC_CLASS_SET, subCommand, value, size, &packet)) return kDdmFailed;
    std::memcpy(packet.data() + kDdmPacketHeaderSize, data, size);
    return Exchange(m_objects->dc, packet);
}

// Brings the receiver up to date with the local copy. It has to come before any command whose
// outcome depends on the settings.
INT32 CDdmEscapeSession::SendTable()
{
    std::vector<BYTE>& table = m_objects->table;
    return Set(DDMESC_SETTINGTABLE, 0, table.data(), static_cast<DWORD>(table.size()));
}

INT32 CDdmEscapeSession::ReReadTable()
{
    // Read into a second buffer and swapped in after the checks, so that a failed re-read leaves
    // the session's table as it was.
    std::vector<BYTE> fresh(m_objects->table.size(), 0);
    DWORD size = static_cast<DWORD>(fresh.size());
    const INT32 result = Get(DDMESC_SETTINGTABLE, 0, fresh.data(), &size);
    if (result != kDdmOk) return result;
    // The receiver builds the table from the driver's setting list: a re-read whose shape
    // differs, or whose entries leave its data area, is not the session's table.
    if (!IsSoundSettingTable(fresh) || !HaveSameShape(fresh, m_objects->table)) return kDdmFailed;
    m_objects->table.swap(fresh);
    return kDdmOk;
}

// --- settings by id ---------------------------------------------------------------------------

namespace {

// The image's four margins as the 8-byte block the receiver exchanges.
BYTE* MarginBlock(DdmEscapeHandle* image)
{
    // Works only while the four SHORT margins stay adjacent and in this order in the image: 4 x 2
    // bytes give the 8 that Access and Apply copy.
    return reinterpret_cast<BYTE*>(image) + offsetof(DdmEscapeHandle, Margin545);
}

bool IsMarginId(WORD id)
{
    // Takes the ids from left to bottom as one unbroken range. The switches below rely on it:
    // their default branch stands for the bottom margin.
    return id >= kDdmMarginLeftId && id <= kDdmMarginBottomId;
}

} // namespace

INT32 CDdmEscapeSession::GetData(WORD id, WORD type, void* buffer, DWORD* size)
{
    // Margins live in the image and not in the table, so they are handled before the lookup. They
    // are integers, and each other type asked for gets a refusal code of its own.
    if (IsMarginId(id)) {
        if (type == DDM_TYPE_STRING) return kDdmHoldsString;
        if (type == DDM_TYPE_LOGFONT) return kDdmHoldsLogFont;
        if (!buffer) return kDdmFailed;
        SHORT margin = 0;
        switch (id) {
        case kDdmMarginLeftId:
            margin = m_image.Margin545;
            break;
        case kDdmMarginRightId:
            margin = m_image.Margin546;
            break;
        case kDdmMarginTopId:
            margin = m_image.Margin547;
            break;
        default:
            margin = m_image.Margin548;
            break;
        }
        // Passing through WORD keeps the upper half zero: a margin of -1 comes out as 0x0000FFFF,
        // not 0xFFFFFFFF. A caller who wants the sign must cast back to 16 bits.
        const DWORD widened = static_cast<WORD>(margin);
        std::memcpy(buffer, &widened, sizeof(widened));
        return kDdmOk;
    }
    return LookUpSetting(m_objects->table, id, type, size, buffer);
}

INT32 CDdmEscapeSession::SetData(WORD id, WORD type, const void* data, DWORD size)
{
    if (IsMarginId(id)) {
        if (type == DDM_TYPE_STRING) return kDdmHoldsString;
        if (type == DDM_TYPE_LOGFONT) return kDdmHoldsLogFont;
        if (!data) return kDdmFailed;
        DWORD value = 0;
        // Data shorter than four bytes fills the low bytes and leaves the rest zero; longer data
        // is cut at four.
        std::memcpy(&value, data, std::min<DWORD>(size, sizeof(value)));
        // Just the low 16 bits are stored: 0x0001002E gives 0x002E = 46.
        const SHORT low = static_cast<SHORT>(value & 0xFFFF);
        switch (id) {
        case kDdmMarginLeftId:
            m_image.Margin545 = low;
            break;
        case kDdmMarginRightId:
            m_image.Margin546 = low;
            break;
        case kDdmMarginTopId:
            m_image.Margin547 = low;
            break;
        default:
            m_image.Margin548 = low;
            break;
        }
        // The new margin is in the image alone; the receiver learns of it when Apply is called for
        // the margin list.
        return kDdmOk;
    }
    // Changes the local table in place. The receiver does not know the new value until SendTable
    // runs.
    return StoreSetting(m_objects->table, id, type, data, size);
}

INT32 CDdmEscapeSession::GetValue(WORD id, DWORD* value)
{
    DWORD room = sizeof(DWORD);
    return GetData(id, DDM_TYPE_INTEGER, value, &room);
}

INT32 CDdmEscapeSession::SetValue(WORD id, DWORD value)
{
    return SetData(id, DDM_TYPE_INTEGER, &value, sizeof(value));
}

// --- DEVMODE ----------------------------------------------------------------------------------

INT32 CDdmEscapeSession::ExtractDevmode(DWORD* size, void* buffer, bool ex, DWORD flags)
{
    // The ANSI flag counts only in the extended form. It changes the size the caller must provide,
    // while the exchange with the receiver stays wide.
    const bool ansi = ex && (flags & kDdmDevmodeAnsi);
    const DWORD devmodeSize = m_image.DevmodeSize;
    const DWORD needed = ansi ? AnsiDevmodeSize(devmodeSize) : devmodeSize;
    if (!size) return kDdmFailed;
    // The size question is a null buffer with *size set to zero; its answer comes with
    // kDdmTooSmall, which here means that *size now holds the need.
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = needed;
        return kDdmTooSmall;
    }
    if (*size < needed || needed == 0) return kDdmTooSmall;
    // The receiver makes the DEVMODE from its own settings, so the local table must go first or
    // recent SetValue calls would be missing from the result.
    INT32 result = SendTable();
    if (result != kDdmOk) return result;
    const INT32 value = !ex ? 0 : (flags & kDdmDevmodeWithFile) ? DDMESC_DEVMODE_NEWFILE : DDMESC_DEVMODE_DOCFILE;
    // The wide DEVMODE lands here first, so the caller's buffer stays untouched if the exchange
    // fails, and the ANSI conversion has a source apart from its target.
    std::vector<BYTE> scratch(devmodeSize, 0);
    DWORD room = devmodeSize;
    result = Get(DDMESC_DEVMODE, value, scratch.data(), &room);
    if (result != kDdmOk) return result;
    if (ansi) {
        if (!DevmodeWideToAnsi(m_image.PrinterName, scratch.data(), static_cast<BYTE*>(buffer), devmodeSize))
            return kDdmFailed;
        return kDdmOk;
    }
    std::memcpy(buffer, scratch.data(), devmodeSize);
    return kDdmOk;
}

INT32 CDdmEscapeSession::ReplaceDevmode(DWORD size, const void* buffer, bool ex, DWORD flags)
{
    const bool ansi = ex && (flags & kDdmDevmodeAnsi);
    const DWORD devmodeSize = m_image.DevmodeSize;
    const DWORD expected = ansi ? AnsiDevmodeSize(devmodeSize) : devmodeSize;
    // The size must match exactly, unlike ExtractDevmode, where a larger buffer will do.
    if (size != expected || expected == 0) return kDdmWrongSize;
    if (!buffer) return kDdmFailed;
    std::vector<BYTE> scratch(devmodeSize, 0);
    if (ansi) {
        if (!DevmodeAnsiToWide(m_image.PrinterName, static_cast<const BYTE*>(buffer), scratch.data(), devmodeSize))
            return kDdmFailed;
    } else {
        std::memcpy(scratch.data(), buffer, devmodeSize);
    }
    const INT32 result = Set(DDMESC_DEVMODE, ex ? DDMESC_DEVMODE_DOCFILE : 0, scratch.data(), devmodeSize);
    if (result != kDdmOk) return result;
    // The receiver's settings now follow the new DEVMODE, so the local table is out of date. The
    // re-read replaces it, and with it any local change that had not been sent.
    return ReReadTable();
}

// --- the handle image -------------------------------------------------------------------------

INT32 CDdmEscapeSession::ExtractData(DWORD* size, void* buffer) const
{
    if (!size) return kDdmFailed;
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = kDdmEscapeImageSize;
        return kDdmTooSmall;
    }
    if (*size < kDdmEscapeImageSize) return kDdmTooSmall;
    std::memcpy(buffer, &m_image, kDdmEscapeImageSize);
    return kDdmOk;
}

INT32 CDdmEscapeSession::ReplaceData(DWORD size, const void* buffer)
{
    if (size != kDdmEscapeImageSize) return kDdmWrongSize;
    if (!buffer) return kDdmFailed;
    // Copied into a local record first, so the caller's buffer needs no alignment and the fields
    // can be compared by name.
    DdmEscapeHandle record;
    std::memcpy(&record, buffer, sizeof(record));
    // Only a record of this very session is taken, and of it only the margins: the rest names
    // the session's device context and table, which no record may replace.
    const bool same = record.Magic == m_image.Magic &&
                      std::memcmp(record.PrinterName, m_image.PrinterName, sizeof(record.PrinterName)) == 0 &&
                      record.InterfaceVersion == m_image.InterfaceVersion &&
                      record.DeviceContext == m_image.DeviceContext && record.SettingTable == m_image.SettingTable &&
                      record.DevmodeSize == m_image.DevmodeSize;
    if (!same) return kDdmOtherSession;
    m_image.Margin545 = record.Margin545;
    m_image.Margin546 = record.Margin546;
    m_image.Margin547 = record.Margin547;
    m_image.Margin548 = record.Margin548;
    return kDdmOk;
}

// --- blocks: marking data, font table, the whole table, lists ---------------------------------

INT32 CDdmEscapeSession::GetMarkingData(DWORD* size, void* buffer)
{
    if (!size) return kDdmFailed;
    DWORD needed = 0;
    const INT32 result = QuerySize(DDMESC_MARKINGDATA, 0, &needed);
    if (result != kDdmOk) return result;
    // Zero bytes is an answer of its own, not an error of the exchange: the receiver has no
    // marking data.
    if (needed == 0) return kDdmNoMarkingData;
    // Here the size question is simply a *size that is too small, with or without a buffer. A null
    // buffer is an error only once the size would do.
    if (*size < needed) {
        *size = needed;
        return kDdmTooSmall;
    }
    if (!buffer) return kDdmFailed;
    DWORD room = needed;
    return Get(DDMESC_MARKINGDATA, 0, buffer, &room);
}

INT32 CDdmEscapeSession::SetMarkingData(DWORD size, const void* data)
{
    return Set(DDMESC_MARKINGDATA, 0, data, size);
}

// The shared two-step read of blocks that the session does not keep: first a null buffer with
// *size zero to learn the size, then a call with a buffer.
INT32 CDdmEscapeSession::SizeThenGet(WORD subCommand, DWORD* size, void* buffer)
{
    if (!size) return kDdmFailed;
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        DWORD needed = 0;
        const INT32 result = QuerySize(subCommand, 0, &needed);
        if (result != kDdmOk) return result;
        *size = needed;
        return kDdmTooSmall;
    }
    if (*size == 0) return kDdmFailed;
    // The caller's size is what is requested, without asking the receiver for the need again; all
    // *size bytes of the buffer are overwritten.
    DWORD room = *size;
    return Get(subCommand, 0, buffer, &room);
}

INT32 CDdmEscapeSession::GetFontTable(DWORD* size, void* buffer)
{
    return SizeThenGet(DDMESC_FONTTABLE, size, buffer);
}

INT32 CDdmEscapeSession::SetFontTable(DWORD size, const void* data)
{
    return Set(DDMESC_FONTTABLE, 0, data, size);
}

INT32 CDdmEscapeSession::GetSettingTable(DWORD* size, void* buffer) const
{
    if (!size) return kDdmFailed;
    // Answers from the local copy without a packet, so it includes changes that the receiver has
    // not seen yet.
    const DWORD whole = static_cast<DWORD>(m_objects->table.size());
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = whole;
        return kDdmTooSmall;
    }
    if (*size < whole) return kDdmFailed;
    std::memcpy(buffer, m_objects->table.data(), whole);
    return kDdmOk;
}

INT32 CDdmEscapeSession::SetSettingTable(DWORD size, const void* data)
{
    if (!data) return kDdmFailed;
    std::vector<BYTE>& table = m_objects->table;
    if (size != table.size()) return kDdmFailed;
    // Only the values may differ: other entries would send later lookups and stores outside
    // the table.
    const std::span<const BYTE> block(static_cast<const BYTE*>(data), size);
    if (!IsSoundSettingTable(block) || !HaveSameShape(block, table)) return kDdmFailed;
    // Reached only with a block of the same size and shape, so the entries keep their places and
    // just the values change. Nothing is sent here.
    std::memcpy(table.data(), data, size);
    return kDdmOk;
}

INT32 CDdmEscapeSession::GetIdList(INT32 kind, DWORD* size, WORD* count, WORD* ids) const
{
    if (kind != kDdmListIds) return kDdmUnknownKind;
    if (!size || !count) return kDdmFailed;
    const WORD entries = SettingCount(m_objects->table);
    // Two bytes for each id: 30 entries need 60 bytes. The list is drawn from the table alone.
    const DWORD needed = 2u * entries;
    // A null `ids` asks for the size whatever *size holds. *count is left alone in that case and
    // is set only on success.
    if (!ids || *size < needed) {
        *size = needed;
        return kDdmTooSmall;
    }
    *count = entries;
    SettingIds(m_objects->table, ids);
    return kDdmOk;
}

INT32 CDdmEscapeSession::GetNameList(INT32 kind, DWORD* size, char* buffer)
{
    if (kind == kDdmListWatermarks) return SizeThenGet(DDMESC_WATERMARKLIST, size, buffer);
    if (kind == kDdmListMargins) return SizeThenGet(DDMESC_MARGINLIST, size, buffer);
    return kDdmUnknownKind;
}

// --- named entries ----------------------------------------------------------------------------

INT32 CDdmEscapeSession::EntryCommand(INT32 kind, const char* name, INT32 action)
{
    if (!name) return kDdmFailed;
    // Any kind but watermarks becomes a margin entry here, so the callers must refuse unknown
    // kinds beforehand.
    const WORD subCommand = kind == kDdmListWatermarks ? DDMESC_WATERMARKENTRY : DDMESC_MARGINENTRY;
    // The terminator is sent too: "Draft" goes out as 6 bytes. Even an empty name is one byte long
    // and so passes Set's test for empty data.
    return Set(subCommand, action, name, static_cast<DWORD>(std::strlen(name) + 1));
}

INT32 CDdmEscapeSession::Access(INT32 kind, const char* name)
{
    if (kind != kDdmListWatermarks && kind != kDdmListMargins) return kDdmUnknownKind;
    if (!name) return kDdmFailed;
    INT32 result = kDdmOk;
    if (kind == kDdmListWatermarks) {
        // The table is sent before the entry is accessed so that local changes are part of what
        // the re-read brings back; without this step they would be overwritten.
        if ((result = SendTable()) != kDdmOk) return result;
        if ((result = EntryCommand(kind, name, DDMESC_ENTRY_ACCESS)) != kDdmOk) return result;
        return ReReadTable();
    }
    // Margins come back as a separate block. The image is written after both exchanges have
    // succeeded, so a failure leaves the old margins whole.
    if ((result = EntryCommand(kind, name, DDMESC_ENTRY_ACCESS)) != kDdmOk) return result;
    BYTE block[kDdmExtraValuesSize] = {};
    DWORD room = sizeof(block);
    if ((result = Get(DDMESC_EXTRAVALUES, 0, block, &room)) != kDdmOk) return result;
    std::memcpy(MarginBlock(&m_image), block, sizeof(block));
    return kDdmOk;
}

INT32 CDdmEscapeSession::Apply(INT32 kind, const char* name)
{
    if (kind != kDdmListWatermarks && kind != kDdmListMargins) return kDdmUnknownKind;
    if (!name) return kDdmFailed;
    INT32 result = kDdmOk;
    if (kind == kDdmListWatermarks) {
        // The receiver applies the entry from the settings it holds, so it needs the current table
        // first. No re-read follows, as the data flows from the session to the entry.
        if ((result = SendTable()) != kDdmOk) return result;
        return EntryCommand(kind, name, DDMESC_ENTRY_APPLY);
    }
    BYTE block[kDdmExtraValuesSize] = {};
    std::memcpy(block, MarginBlock(&m_image), sizeof(block));
    // The margins must arrive before the apply command, which carries only the entry's name.
    if ((result = Set(DDMESC_EXTRAVALUES, 0, block, sizeof(block))) != kDdmOk) return result;
    return EntryCommand(kind, name, DDMESC_ENTRY_APPLY);
}

INT32 CDdmEscapeSession::Delete(INT32 kind, const char* name)
{
    if (kind != kDdmListWatermarks && kind != kDdmListMargins) return kDdmUnknownKind;
    // Needs neither table nor margins, so nothing is sent ahead. A null name is refused in
    // EntryCommand.
    return EntryCommand(kind, name, DDMESC_ENTRY_DELETE);
}

// --- saving and the device options ------------------------------------------------------------

INT32 CDdmEscapeSession::Save(bool forPrinter)
{
    // The save command carries no settings of its own, just the target, so the table has to arrive
    // first; if that fails, nothing is saved. The image's margins are not part of it.
    const INT32 result = SendTable();
    if (result != kDdmOk) return result;
    return Command(DDMESC_SAVE, forPrinter ? DDMESC_MODE_PRINTER : DDMESC_MODE_USER);
}

INT32 CDdmEscapeSession::UpdateDeviceOptions(const char* address, const char* community)
{
    if (!address || !community) return kDdmFailed;
    // Looks one character past the limit, enough to tell a text that just fits from one that is
    // too long without reading further.
    const size_t addressLength = strnlen(address, kMaxDeviceText + 1);
    const size_t communityLength = strnlen(community, kMaxDeviceText + 1);
    if (addressLength > kMaxDeviceText || communityLength > kMaxDeviceText) return kDdmFailed;
    // The zeros give both texts their terminator, since the copies below leave it out. The
    // community starts at the fixed offset kDdmDeviceTextSize, however short the address is.
    BYTE block[kDdmDeviceOptionsSize] = {};
    std::memcpy(block, address, addressLength);
    std::memcpy(block + kDdmDeviceTextSize, community, communityLength);
    const INT32 result = Set(DDMESC_DEVICEOPTIONS, 0, block, sizeof(block));
    // The community name is a secret of the device: no copy of it stays behind.
    std::memset(block, 0, sizeof(block));
    return result;
}

} // namespace plvddm
