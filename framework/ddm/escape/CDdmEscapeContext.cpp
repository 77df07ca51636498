// The session's life: its making, the dispatch of packets, confirm and save.
#include "framework/ddm/escape/CDdmEscapeContext.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/escape/packet_bytes.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/devmode/CDevmodeHandler.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/document_file.h"
#include "framework/settings/private_part.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/printcore.h"
#include "platform/spooler.h"

#include <cstring>
#include <exception>
#include <iterator>
#include <new>

namespace Zqpf {

namespace {

// The settings transfers of the two modes.
constexpr INT kTransferUser = 2;
constexpr INT kTransferPrinter = 1;
// The capabilities whose stored answers a save refreshes, in this order.
constexpr WORD kRefreshedCaps[] = {2 /* DC_PAPERS */,  6 /* DC_BINS */,   5 /* DC_MAXEXTENT */,
                                   22 /* DC_COLLATE */, 7 /* DC_DUPLEX */, 30 /* DC_STAPLE */};
// The DEVMODE handler's mode for a settings session.
constexpr DWORD kDevmodeHandlerSession = 2;

// A printer handle opened for a save, closed when it ends.
class COpenedPrinter
{
public:
    ~COpenedPrinter()
    {
        // Each return path of Save after a successful Open ends here, the failing ones included,
        // so none of them closes the handle itself.
        if (m_printer) ClosePrinter(m_printer);
    }
    bool Open(const std::u16string& name)
    {
        // SetPrinterW at level 8 needs administer access. A user without it already fails at this
        // open, which lets Save give up before anything is stored.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        return OpenPrinterW(name.c_str(), &m_printer, &all) != FALSE;
    }
    HANDLE Get() const { return m_printer; }

private:
    HANDLE m_printer = nullptr;
};

// The printer's name (level 4); empty when it cannot be read.
std::u16string PrinterName(HANDLE printer)
{
    CPrinterInfo info(printer, 4);
    // The null test on the name matters because a string cannot be built from a null pointer. The
    // text is copied into the returned string before `info` goes out of scope.
    if (!info.Update() || !info.GetInfo4() || !info.GetInfo4()->pPrinterName) return {};
    return info.GetInfo4()->pPrinterName;
}

} // namespace

CDdmEscapeContext::CDdmEscapeContext(HANDLE printer, IPrintCoreHelper* helper, INT32 mode)
    : m_helper(helper), m_printer(printer), m_mode(mode)
{
}

CDdmEscapeContext::~CDdmEscapeContext()
{
    if (!m_docPropFile.empty()) {
        (void)DeleteFileW(m_docPropFile.c_str());
        // A destructor that lets an exception out ends the process, and building the registry path
        // can throw.
        try {
            const CCurrentUserRegAccess records(GetDriverRegistryPath(m_printer) + u"\\" + kDocumentFileRecordKey);
            (void)records.DeleteValue(m_docPropFile);
        } catch (...) {
            // The record is cleaned up with the other stale ones later.
        }
    }
    // Members are destroyed in reverse order of declaration, so m_devmode would be freed before
    // m_model. The model was given pointers into that buffer, so it is deleted here, while the
    // buffer still exists.
    m_model.reset();
}

std::unique_ptr<CDdmEscapeContext> CDdmEscapeContext::Create(HANDLE printer, IPrintCoreHelper* helper, INT escape,
                                                             PVOID packet, DWORD packetSize)
{
    if (escape != DDMESC_INTERFACE || !packet || packetSize < kDdmPacketHeaderSize) return nullptr;
    // The size was checked first, so the header reads here and the write at offset 0 below stay
    // within the packet.
    const std::span<BYTE> bytes(static_cast<BYTE*>(packet), packetSize);
    CPacketHeader header;
    if (!ReadPacketHeader(bytes, &header) || header.commandClass != DDMESC_CLASS_SESSION ||
        header.subCommand != DDMESC_OPEN)
        return nullptr;
    std::unique_ptr<CDdmEscapeContext> session;
    try {
        // Only bit 0 counts: a Value of 2 gives mode 0, a Value of 3 gives mode 1. The constructor
        // is private, which rules out make_unique.
        session.reset(new CDdmEscapeContext(printer, helper, header.value & 1));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Written last, once the session exists, so that a refused or failed open leaves the sender's
    // Result as it was.
    PutI32(bytes, 0, DDMESC_OK);
    return session;
}

bool CDdmEscapeContext::Dispatch(CDdmEscapeContext* session, IPrintCoreHelper* helper, INT escape, PVOID packet,
                                 DWORD packetSize, bool postScript)
{
    // Tested before the try block because the catch handler writes Result into the packet. It may
    // do so only when a full header is there.
    if (!session || escape != DDMESC_INTERFACE || !packet || packetSize < kDdmPacketHeaderSize) return false;
    const std::span<BYTE> bytes(static_cast<BYTE*>(packet), packetSize);
    try {
        return session->DispatchPacket(bytes, helper, postScript);
    } catch (const std::exception&) {
        PutI32(bytes, 0, DDMESC_ERR_FAILED);
        return true;
    }
}

// The casts are unchecked: `postScript` must match the core that m_helper came from, or the model
// gets a pointer of the wrong interface. m_helper must be up to date before the call.
void CDdmEscapeContext::GiveHelper(CDeviceModelMgrDdm& model, bool postScript)
{
    // The helper given is the core's interface of its kind, handed over as the common base.
    if (postScript)
        model.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(m_helper));
    else
        model.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(m_helper));
}

bool CDdmEscapeContext::DispatchPacket(std::span<BYTE> packet, IPrintCoreHelper* helper, bool postScript)
{
    CPacketHeader header;
    if (!ReadPacketHeader(packet, &header)) return false;
    // The helper can differ from one escape to the next. A changed one is handed to the model,
    // which is initialised again before the command runs. Without a model it is only remembered,
    // and Confirm passes it on when it builds one.
    if (helper != m_helper) {
        m_helper = helper;
        if (m_model) {
            GiveHelper(*m_model, postScript);
            (void)m_model->Initialize(0, 0, 0);
        }
    }

    // True means that the packet was handled, not that it succeeded: an error result also goes
    // through here and returns true. False is left for commands this session does not know.
    const auto answer = [&](INT32 result) {
        PutI32(packet, 0, result);
        return true;
    };
    // The size goes into bytes 12 to 15, the end of the header, so a size query needs no data
    // area. On an error these bytes keep what the sender put there.
    const auto answerSize = [&](INT32 result, DWORD size) {
        if (result == DDMESC_OK) PutU32(packet, 12, size);
        return answer(result);
    };

    switch (header.commandClass) {
    case DDMESC_CLASS_SESSION:
        if (header.subCommand == DDMESC_CONFIRM) return answer(Confirm(postScript));
        if (header.subCommand == DDMESC_SAVE) return answer(Save(header.value, postScript));
        return false;
    case DDMESC_CLASS_QUERYSIZE: {
        DWORD size = 0;
        switch (header.subCommand) {
        case DDMESC_DEVMODE:
            return answerSize(DDMESC_OK, m_devmodeSize);
        case DDMESC_MARKINGDATA:
            return answerSize(DDMESC_OK, static_cast<DWORD>(m_markingData.size()));
        case DDMESC_SETTINGTABLE: {
            // The query runs in its own statement because the order in which arguments are
            // evaluated is not fixed. Inside the call below, `size` could be copied while still 0.
            // The other queries do the same.
            const INT32 result = QuerySettingTableSize(&size);
            return answerSize(result, size);
        }
        case DDMESC_FONTTABLE: {
            const INT32 result = QueryFontTableSize(&size);
            return answerSize(result, size);
        }
        case DDMESC_WATERMARKLIST: {
            const INT32 result = QueryWatermarkListSize(&size);
            return answerSize(result, size);
        }
        case DDMESC_MARGINLIST: {
            const INT32 result = QueryMarginListSize(&size);
            return answerSize(result, size);
        }
        case DDMESC_SUPPORTIDLIST: {
            const INT32 result = QuerySupportIdListSize(header.value, &size);
            return answerSize(result, size);
        }
        default:
            return false;
        }
    }
    case DDMESC_CLASS_GET:
    case DDMESC_CLASS_SET:
        break;
    default:
        return false;
    }

    // The data area: DataSize bytes, which must lie within what the escape gave.
    if (header.dataSize > packet.size() - kDdmPacketHeaderSize) return false;
    // The subtraction above cannot wrap, as Dispatch refused anything shorter than the header.
    // With an input of 40 bytes and the 16-byte header, a DataSize of 24 passes and 25 is not
    // handled. Handlers see only this view, so input beyond DataSize stays out of their reach.
    const std::span<BYTE> data = packet.subspan(kDdmPacketHeaderSize, header.dataSize);

    if (header.commandClass == DDMESC_CLASS_GET) {
        switch (header.subCommand) {
        case DDMESC_MARKINGDATA:
            // Without marking data the answer is OK for a data area of whatever size, even none,
            // and nothing is written. The sender learns the length from the size query.
            if (!m_markingData.empty() && data.size() < m_markingData.size()) return answer(DDMESC_ERR_TOO_SMALL);
            if (!m_markingData.empty()) std::memcpy(data.data(), m_markingData.data(), m_markingData.size());
            return answer(DDMESC_OK);
        case DDMESC_EXTRAVALUES:
            if (data.size() < kDdmExtraValuesSize) return answer(DDMESC_ERR_TOO_SMALL);
            // The four values lie at byte offsets 0, 2, 4 and 6. The casts keep the bits: -1
            // travels as 0xFFFF, and the set turns it back into -1.
            for (size_t i = 0; i < m_extraValues.size(); ++i)
                PutU16(data, 2 * i, static_cast<WORD>(m_extraValues[i]));
            return answer(DDMESC_OK);
        case DDMESC_SETTINGTABLE:
            return answer(GetSettingTable(data));
        case DDMESC_DEVMODE:
            return answer(GetDevmode(data, header.value));
        case DDMESC_FONTTABLE:
            return answer(GetFontTable(data));
        case DDMESC_WATERMARKLIST:
            return answer(GetWatermarkList(data));
        case DDMESC_MARGINLIST:
            return answer(GetMarginList(data));
        case DDMESC_SUPPORTINFO:
            // No data area is passed: the answer is carried by Result alone.
            return answer(GetSupportInfo(header.value));
        case DDMESC_SUPPORTIDLIST:
            return answer(GetSupportIdList(header.value, data));
        default:
            return false;
        }
    }

    // Only the set class gets here, as each path of the get switch returns.
    switch (header.subCommand) {
    case DDMESC_EXTRAVALUES:
        if (data.size() < kDdmExtraValuesSize) return answer(DDMESC_ERR_TOO_SMALL);
        for (size_t i = 0; i < m_extraValues.size(); ++i)
            m_extraValues[i] = static_cast<SHORT>(GetU16(data, 2 * i));
        return answer(DDMESC_OK);
    case DDMESC_WATERMARKENTRY:
    case DDMESC_MARGINENTRY: {
        std::string name;
        if (!ReadName(data, &name)) return answer(DDMESC_ERR_FAILED);
        const bool watermark = header.subCommand == DDMESC_WATERMARKENTRY;
        // The flags are tested in the order access, apply, delete, and the first one set decides.
        // A Value with both apply and delete set applies the entry and does not delete it; a Value
        // with none of the three is an error.
        if (header.value & DDMESC_ENTRY_ACCESS)
            return answer(watermark ? AccessWatermarkEntry(name) : AccessMarginEntry(name));
        if (header.value & DDMESC_ENTRY_APPLY)
            return answer(watermark ? ApplyWatermarkEntry(name) : ApplyMarginEntry(name));
        if (header.value & DDMESC_ENTRY_DELETE)
            return answer(watermark ? DeleteWatermarkEntry(name) : DeleteMarginEntry(name));
        return answer(DDMESC_ERR_FAILED);
    }
    case DDMESC_SETTINGTABLE:
        return answer(SetSettingTable(data, postScript));
    case DDMESC_DEVMODE:
        return answer(SetDevmode(data, header.value, postScript));
    case DDMESC_FONTTABLE:
        return answer(SetFontTable(data));
    case DDMESC_MARKINGDATA:
        return answer(SetMarkingData(data));
    case DDMESC_DEVICEOPTIONS:
        return answer(UpdateDeviceOptions(data, postScript));
    default:
        return false;
    }
}

DEVMODEW* CDdmEscapeContext::Devmode()
{
    // The pointer leads into m_devmode's own storage, so it holds only until that vector is
    // resized or replaced. Null means that the session is not confirmed.
    return m_devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_devmode.data());
}

BYTE* CDdmEscapeContext::LocatePrivatePart(std::span<BYTE> devmode, bool postScript)
{
    // The part's place comes from the DEVMODE itself (the core's part size stored in it): it is
    // used only when the part, with its header and signature, lies within the DEVMODE.
    return GetPluginPrivatePart(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()),
                                postScript ? kCoreDriverPostScript : kCoreDriverUnidrv);
}

INT32 CDdmEscapeContext::Confirm(bool postScript)
{
    // A filled m_devmode is the mark of a confirmed session. The failures up to the move below
    // leave it empty, so the sender may confirm again after them.
    if (!m_devmode.empty()) return DDMESC_ERR_FAILED;
    const bool printerMode = m_mode == DDMESC_MODE_PRINTER;
    CPrinterInfo info(m_printer, printerMode ? 8 : 2);
    if (!info.Update()) return DDMESC_ERR_FAILED;
    const DEVMODEW* stored = printerMode ? (info.GetInfo8() ? info.GetInfo8()->pDevMode : nullptr)
                                         : (info.GetInfo2() ? info.GetInfo2()->pDevMode : nullptr);
    if (!stored) return DDMESC_ERR_FAILED;
    // The public part and the driver's extra bytes lie one after the other: a dmSize of 220 with a
    // dmDriverExtra of 1000 gives 1220 bytes to copy.
    const DWORD size = DWORD(stored->dmSize) + stored->dmDriverExtra;
    if (size == 0 || stored->dmSize < sizeof(DEVMODEW)) return DDMESC_ERR_FAILED;
    // `stored` points into the buffer of `info`, which ends with this call, so the session needs
    // its own copy.
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(stored), reinterpret_cast<const BYTE*>(stored) + size);

    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer);
    BYTE* part = LocatePrivatePart(copy, postScript);
    if (!description || !part) return DDMESC_ERR_FAILED;
    m_devmode = std::move(copy);
    m_devmodeSize = size;
    // The first search only checked the local copy before the session took it over. The pointer
    // used from here on is taken from m_devmode, which outlives this call.
    part = LocatePrivatePart(m_devmode, postScript);
    DEVMODEW* devmode = Devmode();

    CDevmodeHandler handler(m_printer, kDevmodeHandlerSession);
    handler.ModifyDevmode(devmode, part, m_helper);

    auto model = std::make_unique<CDeviceModelMgrDdm>();
    model->SetPlugInDescription(description);
    m_model = std::move(model);
    // The model gets its helper, DEVMODE, private part and printer before Initialize, and settings
    // are transferred only when that returns S_OK. If it does not, m_model still stays set and the
    // lists below are loaded all the same.
    GiveHelper(*m_model, postScript);
    m_model->SetPublicData(devmode);
    m_model->SetPlugInParameter(part);
    m_model->SetContext(m_printer);
    INT32 result = DDMESC_ERR_FAILED;
    if (m_model->Initialize(0, 0, 0) == S_OK) {
        m_model->TransferSettings(m_printer, printerMode ? kTransferPrinter : kTransferUser, false, false);
        result = DDMESC_OK;
    }
    (void)LoadFontTable();
    (void)LoadWatermarks();
    m_marginEntries.clear();
    (void)m_model->GetOptionNames("MarginsEntryList", m_marginEntries, 0);
    (void)LoadMarkingData();
    // Tells only whether the model was initialised; a list that could not be loaded does not show
    // in it.
    return result;
}

INT32 CDdmEscapeContext::StoreDefaultDevmode(HANDLE printer)
{
    DEVMODEW* devmode = Devmode();
    // Save uses m_model without a test of its own after this call, relying on the refusal here.
    if (!devmode || !m_model) return DDMESC_ERR_FAILED;
    if (m_mode == DDMESC_MODE_PRINTER) {
        // Level 8 is the printer's global default and level 9 below the current user's. The
        // session's mode picks the level, not the Value sent with the save.
        PRINTER_INFO_8W info{devmode};
        return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0) ? DDMESC_OK : DDMESC_ERR_FAILED;
    }
    (void)m_model->SetOptionsInDevmodeEx(devmode, m_devmodeSize, "PrinterPreference", "True");
    PRINTER_INFO_9W info{devmode};
    return SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0) ? DDMESC_OK : DDMESC_ERR_FAILED;
}

void CDdmEscapeContext::RefreshCapabilities(HANDLE printer, INT32 scope, bool postScript)
{
    // `scope` is 1 for a save with Value bit 0 set and 2 for one without.
    CDevCaps_Handler caps(m_model.get(), postScript ? 1 : 0, printer, 1);
    caps.Refresh(kRefreshedCaps, static_cast<DWORD>(std::size(kRefreshedCaps)), scope, false);
}

INT32 CDdmEscapeContext::Save(INT32 value, bool postScript)
{
    // Bit 0 picks the handle and the refresh scope, while the mode picks where the DEVMODE goes.
    // Value 1 in the user's mode thus opens the printer with full access, yet stores the user's
    // default. Value 0 in the printer's mode is refused.
    const bool forPrinter = (value & 1) != 0;
    // Declared at function level so that the handle stays open for each later step that uses
    // `printer`.
    COpenedPrinter opened;
    HANDLE printer = m_printer;
    if (forPrinter) {
        const std::u16string name = PrinterName(m_printer);
        // If the name cannot be read, the save goes on with the session's own handle.
        if (!name.empty()) {
            if (!opened.Open(name)) return DDMESC_ERR_FAILED;
            printer = opened.Get();
        }
    } else if (m_mode == DDMESC_MODE_PRINTER) {
        return DDMESC_ERR_FAILED;
    }
    // The DEVMODE goes first: if it cannot be stored, no setting, font table, watermark or marking
    // data is written.
    if (StoreDefaultDevmode(printer) != DDMESC_OK) return DDMESC_ERR_FAILED;

    (void)m_model->TransferSettings(printer, 0);
    (void)m_model->TransferSettings(printer, 4);
    (void)m_model->TransferSettings(printer, m_mode == DDMESC_MODE_PRINTER ? kTransferPrinter : kTransferUser);
    // A part the session changed that could not be kept fails the save, once all the rest is
    // stored: the caller must not take the session's changes for stored.
    const bool fontsKept = SaveFontTable(printer);
    (void)SaveWatermarks();
    (void)SaveMarkingData(printer);
    // Comes after the stores, so that the capabilities are worked out from the new state. It also
    // runs when the font table was not kept.
    RefreshCapabilities(printer, forPrinter ? 1 : 2, postScript);
    return fontsKept ? DDMESC_OK : DDMESC_ERR_FAILED;
}

std::string CDdmEscapeContext::GetDocPropFileName()
{
    if (m_docPropFile.empty()) {
        WCHAR folder[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH, folder);
        // GetTempPathW returns 0 on failure and the length it needs when the buffer is too small,
        // so both ends are tested.
        if (length == 0 || length >= MAX_PATH) return {};
        WCHAR name[MAX_PATH + 1] = {};
        // With 0 as its number, GetTempFileNameW picks a free name and also creates the file. That
        // is why the failure path below has to delete it.
        if (GetTempFileNameW(folder, u"ddm", 0, name) == 0) return {};
        // Recorded as the driver's own, so that the document settings store opens it.
        const CCurrentUserRegAccess records(GetDriverRegistryPath(m_printer) + u"\\" + kDocumentFileRecordKey);
        const BYTE owner[16] = {};
        // The full path serves as the value's name, and the destructor removes the record by that
        // same name.
        if (!records.SetBinary(name, owner, sizeof(owner))) {
            (void)DeleteFileW(name);
            return {};
        }
        // Set only after the file is recorded, so a failed attempt is not remembered and the next
        // call tries again.
        m_docPropFile = name;
    }
    return WStringToUtf8(m_docPropFile);
}

bool CDdmEscapeContext::IsUsableDocPropFile(const std::string& name)
{
    const std::u16string path = Utf8ToWString(name);
    // Without the test for empty, an empty name would match the member of a session that has made
    // no file yet. A path that differs from the session's own in spelling, even in case only, is
    // left to the driver's records.
    return (!m_docPropFile.empty() && path == m_docPropFile) || IsDriverDocumentFile(m_printer, path);
}

} // namespace Zqpf
