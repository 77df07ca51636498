// The session's data handlers: the setting table, the DEVMODE, the font table, the marking
// data, the device options and the support queries.
#include "framework/ddm/escape/CDdmEscapeContext.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/deviceconfig/CADCInfomationControl.h"
#include "framework/ddm/escape/packet_bytes.h"
#include "framework/ddm/identifier_translation.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/fonts/CFontSubstitute.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/model/outside/CNqdInfo.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <optional>

namespace Zqpf {

namespace {

// Settings with rules of their own when a table is set.
constexpr WORD kPaperSizeId = 8;           // written again after every other entry
constexpr WORD kColorId = 270;                // the output colour; 4 to 9 are two-colour hues ...
constexpr WORD kDualColorSwitchId = 9490;     // ... taken as the hue number when this is 1
constexpr WORD kDualColorHueSetting = 29259;  // the hue number (interface 8240)
constexpr WORD kEdgeId = 803, kEdgeSetting = 4355;       // written under Unidrv only when changed
constexpr WORD kFineLineId = 1428, kFineLineSetting = 8210;
// The range of colour values that stand for a hue. The hue setting counts from 0, so 4 to 9 are
// written as 0 to 5.
constexpr INT kFirstHue = 4, kLastHue = 9;

// The settings of the stamp list and of the extra values.
constexpr WORD kStampListIds[] = {297, 299, 300, 301, 302, 303, 304, 455, 456};
// Handed out whole, without asking the model whether it supports them.
constexpr WORD kExtraValueIds[] = {545, 546, 547, 548};

// The facade, with its handlers, over which the device configuration runs.
struct CConfigurationFacade
{
    CDataMgr facade;
    // Owned here, while the facade gets a plain pointer. The struct therefore has to live as long
    // as the facade is in use.
    std::unique_ptr<CResourceHandler> resources;
    CLayoutHandler layout;
    std::unique_ptr<CCstHandler> constraints;
};

} // namespace

// --- setting table ------------------------------------------------------------------------------

INT32 CDdmEscapeContext::QuerySettingTableSize(DWORD* size)
{
    if (!m_model) return DDMESC_ERR_FAILED;
    std::list<WORD> ids;
    m_model->GetSupportedIds(ids);
    // The table is a header, one fixed-size entry for each identifier, then the values back to
    // back. Three identifiers with values of 4, 32 and 4 bytes need the header, three entries and
    // 40 bytes more. The sum is kept in 64 bits so that it cannot wrap before the check below.
    UINT64 total = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * ids.size();
    for (WORD id : ids) total += m_model->GetDdmDataType(id, nullptr);
    // The table stores the count in 16 bits and sizes in 32, so anything larger could not be
    // expressed.
    if (ids.size() > 0xFFFF || total > 0xFFFFFFFFull) return DDMESC_ERR_FAILED;
    *size = static_cast<DWORD>(total);
    return DDMESC_OK;
}

// Fills a buffer of exactly the size QuerySettingTableSize reports and records each value in
// m_handedOut. SetSettingTable later compares against that record to tell what the sender changed.
INT32 CDdmEscapeContext::GetSettingTable(std::span<BYTE> data)
{
    DWORD size = 0;
    if (QuerySettingTableSize(&size) != DDMESC_OK || data.size() != size) return DDMESC_ERR_FAILED;
    std::list<WORD> ids;
    m_model->GetSupportedIds(ids);
    const UINT64 valueStart = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * ids.size();
    PutU16(data, 0, static_cast<WORD>(ids.size()));
    // The header holds the size of the value area alone, without header and entries.
    // SetSettingTable checks the whole length against it.
    PutU32(data, 4, static_cast<DWORD>(size - valueStart));
    DEVMODEW* devmode = Devmode();
    const std::span<BYTE> values = data.subspan(size_t(valueStart));
    UINT64 offset = 0;
    size_t index = 0;
    // Each call starts a new baseline: what an earlier table handed out no longer counts as
    // unchanged.
    m_handedOut.clear();
    for (WORD id : ids) {
        INT kind = -1;
        const DWORD valueSize = m_model->GetDdmDataType(id, &kind);
        const UINT64 entry = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * index++;
        // The branches below treat whatever is neither integer nor string as a log font, so a kind
        // outside the known range has to stop here.
        if (kind < kDdmKindInteger || kind > kDdmKindLogFont) return DDMESC_ERR_FAILED;
        // Entries carry the identifier in the caller's numbering, while the model is asked with
        // its own. SetSettingTable translates back with TranslateDdmId.
        PutU16(data, entry, ReverseTranslateDdmId(id));
        // Types in the table are the model's kinds plus one.
        PutU16(data, entry + 2, static_cast<WORD>(kind + 1));
        PutU32(data, entry + 4, valueSize);
        // Offsets count from the start of the value area, not of the table. Value sizes of 4, 32
        // and 4 give offsets 0, 4 and 36.
        PutU32(data, entry + 8, static_cast<DWORD>(offset));
        // Each value is the reported size, zero-filled past what the adapter gave.
        std::vector<BYTE> value(valueSize, 0);
        if (kind == kDdmKindInteger) {
            INT32 number = 0;
            (void)m_model->GetDdmIntValue(devmode, m_devmodeSize, id, &number);
            // Writes the low byte first: 0x01020304 becomes 04 03 02 01. A value reported as two
            // bytes keeps the low two, and bytes past the fourth stay zero.
            for (size_t i = 0; i < std::min<size_t>(value.size(), 4); ++i)
                value[i] = static_cast<BYTE>(static_cast<DWORD>(number) >> (8 * i));
        } else if (kind == kDdmKindString) {
            if (!value.empty()) {
                // Tells the adapter how much room the buffer has; the length it may write back is
                // not used, as the entry keeps the reported size.
                DWORD length = valueSize;
                (void)m_model->GetDdmData(devmode, m_devmodeSize, id, reinterpret_cast<CHAR*>(value.data()), &length);
            }
        } else {
            LOGFONTA font{};
            (void)m_model->GetDdmLogFontA(id, &font);
            std::memcpy(value.data(), &font, std::min<size_t>(value.size(), sizeof(font)));
        }
        // The value sizes are asked for a second time here, so they are held against the space the
        // first pass computed. Testing the offset first keeps the subtraction from wrapping.
        if (offset > values.size() || value.size() > values.size() - offset) return DDMESC_ERR_FAILED;
        std::memcpy(values.data() + offset, value.data(), value.size());
        offset += value.size();
        // An identifier listed twice (by two adapters) is served by one: its value is the same.
        m_handedOut.try_emplace({ReverseTranslateDdmId(id), static_cast<WORD>(kind + 1)}, std::move(value));
    }
    return DDMESC_OK;
}

// Looks the value up by the sender's identifier and type, before any translation. A pair that was
// never handed out, or one whose length differs, counts as changed and is therefore written.
bool CDdmEscapeContext::IsUnchanged(WORD id, WORD type, std::span<const BYTE> value) const
{
    const auto given = m_handedOut.find({id, type});
    return given != m_handedOut.end() && given->second.size() == value.size() &&
           std::equal(value.begin(), value.end(), given->second.begin());
}

// Applies a table entry by entry. Results of the single writes are ignored, so a setting the model
// refuses does not stop the others. Paper size and two-colour hues depend on other entries and are
// settled after the loop.
INT32 CDdmEscapeContext::SetSettingTable(std::span<const BYTE> data, bool postScript)
{
    if (data.size() < kDdmTableHeaderSize) return DDMESC_ERR_FAILED;
    const WORD count = GetU16(data, 0);
    const DWORD valueSize = GetU32(data, 4);
    const UINT64 valueStart = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * count;
    // The length must match exactly. The sum is made in 64 bits, so a large value size in the
    // header cannot wrap round to a matching length.
    if (data.size() != valueStart + valueSize || !m_model) return DDMESC_ERR_FAILED;
    const std::span<const BYTE> values = data.subspan(size_t(valueStart));
    DEVMODEW* devmode = Devmode();
    const DWORD size = m_devmodeSize;

    // The values in force before the loop writes anything. They are needed to see whether colour,
    // edge and fine line really change, and to put the colour back at the end.
    INT32 currentColor = 0, currentEdge = 0, currentFineLine = 0;
    (void)m_model->GetDdmIntValue(devmode, size, kColorId, &currentColor);
    if (!postScript) {
        (void)m_model->GetDdmIntValue(devmode, size, kEdgeSetting, &currentEdge);
        (void)m_model->GetDdmIntValue(devmode, size, kFineLineSetting, &currentFineLine);
    }
    std::optional<INT32> paperSize, hue, dualColor;
    for (WORD i = 0; i < count; ++i) {
        const UINT64 entry = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * i;
        const WORD id = GetU16(data, entry);
        const WORD type = GetU16(data, entry + 2);
        const DWORD length = GetU32(data, entry + 4);
        const UINT64 offset = GetU32(data, entry + 8);
        const WORD setting = TranslateDdmId(id);
        // Compares by subtraction so that no sum can overflow. With 100 value bytes, offset 96 and
        // 4 bytes fit, offset 97 does not, and offset 101 fails the first test before 100 - 101
        // could wrap.
        const auto within = [&](UINT64 bytes) { return offset <= values.size() && bytes <= values.size() - offset; };
        // What the sender was given and sends back unchanged is not written again; what it
        // changed is, from now on, what the session holds for the entry.
        if (within(length)) {
            const std::span<const BYTE> sent = values.subspan(size_t(offset), length);
            if (IsUnchanged(id, type, sent)) {
                // The switch is noted even when it is unchanged, because the hue decision after
                // the loop needs it: a sender may change the colour to 6 and send the switch back
                // as it was. The length test covers the four bytes read.
                if (id == kDualColorSwitchId && type == DDM_TYPE_INTEGER && length >= 4)
                    dualColor = static_cast<INT32>(GetU32(values, offset));
                continue;
            }
            m_handedOut[{id, type}].assign(sent.begin(), sent.end());
        }
        if (type == DDM_TYPE_INTEGER) {
            if (!within(4)) continue;
            const INT32 value = static_cast<INT32>(GetU32(values, offset));
            // The entry arrives under one identifier, but its current value was read from another
            // setting. An equal value is skipped even if IsUnchanged did not recognise it.
            if (!postScript && id == kEdgeId && value == currentEdge) continue;
            if (!postScript && id == kFineLineId && value == currentFineLine) continue;
            // Just remembered here: the switch that decides what the value means may come later in
            // the table. The colour itself is still written below and corrected after the loop if
            // need be.
            if (id == kColorId && value != currentColor && value >= kFirstHue && value <= kLastHue)
                hue = value;
            if (id == kDualColorSwitchId) dualColor = value;
            (void)m_model->SetDdmIntValue(devmode, size, setting, value);
            if (id == kPaperSizeId) paperSize = value;
        } else if (type == DDM_TYPE_STRING) {
            if (!within(length)) continue;
            // Copied so that a NUL follows the text; the bytes in the table need not end in one.
            const std::string text(reinterpret_cast<const char*>(values.data() + offset), length);
            (void)m_model->SetDdmData(devmode, size, setting, text.c_str(), length);
        } else if (type == DDM_TYPE_LOGFONT) {
            if (!within(kDdmLogFontASize)) continue;
            LOGFONTA font{};
            // Copied instead of cast, as the offset comes from the table and need not be aligned
            // for a LOGFONTA.
            std::memcpy(&font, values.data() + offset, sizeof(font));
            (void)m_model->SetDdmLogFontA(setting, font);
        }
    }
    // Set only when the sender changed the paper size, since an unchanged entry leaves the loop
    // body early.
    if (paperSize) (void)m_model->SetDdmIntValue(devmode, size, TranslateDdmId(kPaperSizeId), *paperSize);
    if (hue) {
        // With the switch at 1, colour 6 stays written and the hue setting gets 6 - 4 = 2. With
        // the switch at another value, or not in the table, the colour returns to what it was
        // before the call.
        if (dualColor && *dualColor == 1)
            (void)m_model->SetDdmIntValue(devmode, size, kDualColorHueSetting, *hue - kFirstHue);
        else
            (void)m_model->SetDdmIntValue(devmode, size, kColorId, currentColor);
    }
    return DDMESC_OK;
}

// --- DEVMODE ------------------------------------------------------------------------------------

INT32 CDdmEscapeContext::GetDevmode(std::span<BYTE> data, INT32 value)
{
    // A larger buffer is accepted, and just the first m_devmodeSize bytes of it are filled.
    if (data.size() < m_devmodeSize) return DDMESC_ERR_TOO_SMALL;
    const bool docFile = (value & DDMESC_DEVMODE_DOCFILE) != 0;
    const bool newFile = (value & DDMESC_DEVMODE_NEWFILE) != 0;
    DEVMODEW* devmode = Devmode();
    std::string named;
    if (docFile || newFile) {
        const char* option = nullptr;
        if (!m_model || !devmode ||
            m_model->GetOptionFromDevmode(devmode, m_devmodeSize, "DocPropFileName", &option) != S_OK || !option)
            return DDMESC_ERR_FAILED;
        // Kept as a copy, because the option is overwritten below and has to be put back
        // afterwards.
        named = option;
    }
    if (newFile) {
        // The order matters: the own name goes into the DEVMODE, the settings are transferred, the
        // bytes are copied out, and then the old name returns. Restoring earlier would hand the
        // caller the old name.
        const std::string own = GetDocPropFileName();
        if (own.empty() ||
            m_model->SetOptionsInDevmodeEx(devmode, m_devmodeSize, "DocPropFileName", own.c_str()) != S_OK)
            return DDMESC_ERR_FAILED;
        (void)m_model->TransferSettings(m_printer, 6);
    } else if (docFile && !named.empty()) {
        // The name comes from the DEVMODE, so it is checked before settings are transferred under
        // it. An empty name skips the transfer, and the DEVMODE is copied as it is.
        if (!IsUsableDocPropFile(named)) return DDMESC_ERR_FAILED;
        (void)m_model->TransferSettings(m_printer, 6);
    }
    if (m_devmodeSize) std::memcpy(data.data(), m_devmode.data(), m_devmodeSize);
    if (newFile && m_model->SetOptionsInDevmodeEx(devmode, m_devmodeSize, "DocPropFileName", named.c_str()) != S_OK)
        return DDMESC_ERR_FAILED;
    return DDMESC_OK;
}

// Replaces the session's DEVMODE and starts the model anew on it. Size, header fields and private
// part are checked on the incoming bytes first, so a DEVMODE refused by these checks leaves the
// session's own unchanged.
INT32 CDdmEscapeContext::SetDevmode(std::span<const BYTE> data, INT32 value, bool postScript)
{
    if (data.size() != m_devmodeSize) return DDMESC_ERR_WRONG_SIZE;
    if (!m_model || m_devmode.empty()) return DDMESC_ERR_FAILED;
    // The sizes the new DEVMODE carries are the caller's word: they must be the session's.
    const WORD dmSize = GetU16(data, offsetof(DEVMODEW, dmSize));
    const WORD dmDriverExtra = GetU16(data, offsetof(DEVMODEW, dmDriverExtra));
    if (dmSize != Devmode()->dmSize || dmDriverExtra != Devmode()->dmDriverExtra) return DDMESC_ERR_WRONG_SIZE;
    // A copy to examine, since LocatePrivatePart works on a vector and the session's buffer must
    // not change yet.
    std::vector<BYTE> candidate(data.begin(), data.end());
    if (!LocatePrivatePart(candidate, postScript)) return DDMESC_ERR_FAILED;

    // Copies into the existing buffer instead of assigning the vector. The sizes are equal, so the
    // buffer keeps its address and pointers into it stay valid.
    std::memcpy(m_devmode.data(), candidate.data(), candidate.size());
    DEVMODEW* devmode = Devmode();
    m_model->SetPublicData(devmode);
    // Located again in the session's buffer: the pointer found in the candidate would dangle once
    // this method returns. Both pointers are set before Initialize runs.
    m_model->SetPlugInParameter(LocatePrivatePart(m_devmode, postScript));
    if (m_model->Initialize(0, 0, 0) != S_OK) return DDMESC_ERR_FAILED;
    if (value & DDMESC_DEVMODE_DOCFILE) {
        const char* option = nullptr;
        if (m_model->GetOptionFromDevmode(devmode, m_devmodeSize, "DocPropFileName", &option) != S_OK || !option)
            return DDMESC_ERR_FAILED;
        const std::string named = option;
        if (!named.empty()) {
            // As in GetDevmode, a file name taken from a DEVMODE has to pass this check before the
            // transfer.
            if (!IsUsableDocPropFile(named)) return DDMESC_ERR_FAILED;
            m_model->TransferSettings(m_printer, 6, false, false);
        }
    }
    return DDMESC_OK;
}

// --- font table ---------------------------------------------------------------------------------

INT32 CDdmEscapeContext::QueryFontTableSize(DWORD* size)
{
    // The 1 is the NUL that ends the list, and each pair adds its two texts with a NUL apiece. One
    // pair "ab" and "xyz" takes 1 + 2 + 3 + 2 = 8 bytes.
    UINT64 total = 1;
    for (const auto& [face, device] : m_fontTable) total += face.size() + device.size() + 2;
    *size = static_cast<DWORD>(total);
    return DDMESC_OK;
}

INT32 CDdmEscapeContext::GetFontTable(std::span<BYTE> data)
{
    DWORD size = 0;
    (void)QueryFontTableSize(&size);
    if (data.size() < size) return DDMESC_ERR_TOO_SMALL;
    size_t at = 0;
    for (const auto& [face, device] : m_fontTable) {
        for (const std::string* text : {&face, &device}) {
            std::memcpy(data.data() + at, text->data(), text->size());
            at += text->size();
            data[at++] = 0;
        }
    }
    // An empty face name ends the list; SetFontTable stops at it.
    data[at] = 0;
    return DDMESC_OK;
}

// Merges the pairs into the session's table: a face already there gets the new device font, and
// faces not named keep theirs. The list has to end with an empty face name, while an empty device
// name is stored like any other.
INT32 CDdmEscapeContext::SetFontTable(std::span<const BYTE> data)
{
    size_t at = 0;
    for (;;) {
        std::string face, device;
        if (!ReadName(data.subspan(at), &face)) return DDMESC_ERR_FAILED;
        if (face.empty()) return DDMESC_OK;
        // Steps over the text and its NUL.
        at += face.size() + 1;
        if (!ReadName(data.subspan(at), &device)) return DDMESC_ERR_FAILED;
        at += device.size() + 1;
        m_fontTable[face] = device;
    }
}

// Fills the session's table from the printer and keeps a second copy, against which SaveFontTable
// detects changes. Names are held in ANSI here and turned back into wide strings on saving.
bool CDdmEscapeContext::LoadFontTable()
{
    if (!m_model) return false;
    CDataMgr facade;
    facade.SetDeviceModelMgr(m_model.get());
    std::unique_ptr<CFontSubstitute> fonts = CFontSubstitute::Create(&facade, m_printer);
    if (!fonts) return false;
    // The object starts empty: the stored table is read first, or a save would store only the
    // pairs this session named.
    fonts->Load();
    FontSubstitutionTable table;
    fonts->GetTable(table);
    m_fontTable.clear();
    for (const auto& [face, device] : table) m_fontTable[WStringToAnsi(face)] = WStringToAnsi(device);
    m_storedFontTable = m_fontTable;
    return true;
}

bool CDdmEscapeContext::SaveFontTable(HANDLE printer)
{
    // The table lives in the printer's data: what the session did not change is not written
    // again, so that a save by a user who may not change the printer keeps working.
    if (m_fontTable == m_storedFontTable) return true;
    bool stored = false;
    if (m_model) {
        CDataMgr facade;
        facade.SetDeviceModelMgr(m_model.get());
        if (std::unique_ptr<CFontSubstitute> fonts = CFontSubstitute::Create(&facade, printer)) {
            FontSubstitutionTable table;
            // The whole table is passed on, not just the changed pairs. It already contains the
            // stored ones, because LoadFontTable read them in.
            for (const auto& [face, device] : m_fontTable) table[AnsiToWString(face)] = AnsiToWString(device);
            fonts->SetTable(std::move(table));
            stored = fonts->Save();
        }
    }
    if (stored) {
        // The baseline moves only after a successful save, so after a failure the next call still
        // sees a difference and tries again.
        m_storedFontTable = m_fontTable;
        return true;
    }
    CLog log;
    log << "Settings session: the font substitution table was not saved (the printer's data does not take "
           "it: a save for the user may not change the printer)\n"
        << std::flush;
    return false;
}

// --- document-marking data ----------------------------------------------------------------------

INT32 CDdmEscapeContext::SetMarkingData(std::span<const BYTE> data)
{
    // A block larger than the stores keep could never be saved.
    if (data.empty() || data.size() > kMaxNqdBlockSize) return DDMESC_ERR_FAILED;
    m_markingData.assign(data.begin(), data.end());
    return DDMESC_OK;
}

// The session's mode selects the place: the printer's data in printer mode, the user's store
// otherwise. SaveMarkingData uses the same choice. If the read fails, the data held so far stays.
bool CDdmEscapeContext::LoadMarkingData()
{
    if (!m_model) return false;
    CNqdInfo info(m_model.get());
    if (!info.Read(m_printer, m_mode == DDMESC_MODE_PRINTER ? kNqdPrinterData : kNqdUserStore)) return false;
    m_markingData = info.GetData();
    return true;
}

bool CDdmEscapeContext::SaveMarkingData(HANDLE printer)
{
    // Having no marking data counts as a failure, not as a request to clear what is stored.
    if (!m_model || m_markingData.empty()) return false;
    CNqdInfo info(m_model.get());
    return info.SetData(m_markingData) &&
           info.Write(printer, m_mode == DDMESC_MODE_PRINTER ? kNqdPrinterData : kNqdUserStore);
}

// --- device options -----------------------------------------------------------------------------

INT32 CDdmEscapeContext::UpdateDeviceOptions(std::span<const BYTE> data, bool postScript)
{
    if (data.size() < kDdmDeviceOptionsSize || !m_model) return DDMESC_ERR_FAILED;
    std::string address, community;
    if (!ReadName(data.subspan(0, kDdmDeviceTextSize), &address) ||
        !ReadName(data.subspan(kDdmDeviceTextSize, kDdmDeviceTextSize), &community))
        return DDMESC_ERR_FAILED;

    INT32 run = 0;
    {
        // Lives in a block of its own, so the facade and its handlers are gone before the printer
        // is opened below.
        CConfigurationFacade made;
        made.facade.SetDeviceModelMgr(m_model.get());
        m_model->SetContext(m_printer);
        // Without a description the configuration still runs, but over a facade with no resource,
        // layout or constraint handler.
        if (CDeviceDescription_PlugIn* description = m_model->GetPlugInDescription()) {
            made.resources = std::make_unique<CResourceHandler>(description->GetDescriptionFolder());
            made.facade.SetResourceHandler(made.resources.get());
            // The layout handler is handed over only once it is initialized; otherwise the facade
            // goes without one.
            if (made.layout.Initialize(description, m_model.get())) made.facade.SetLayoutHandler(&made.layout);
            made.constraints = CCstHandler::CreateInstance(description, m_model.get());
            made.facade.SetCstHandler(made.constraints.get());
        }
        CADCInfomationControl configuration(nullptr, &made.facade);
        run = configuration.RunForAddress(address, community);
    }
    // Results 1 to 8 become codes of their own below the base error: 3 gives
    // DDMESC_ERR_PRINTER_NOT_OPENED - 3. The base value itself is returned when OpenPrinterW fails
    // further down. Other nonzero results share the general failure.
    if (run >= 1 && run <= 8) return DDMESC_ERR_PRINTER_NOT_OPENED - run;
    if (run != 0) return DDMESC_ERR_FAILED;

    // Supplies the printer's name, which OpenPrinterW needs for a second handle.
    CPrinterInfo info(m_printer, 4);
    if (!info.Update() || !info.GetInfo4() || !info.GetInfo4()->pPrinterName) return DDMESC_ERR_FAILED;
    HANDLE printer = nullptr;
    // Asks for access rights alone, with no data type and no DEVMODE. The new handle is separate
    // from m_printer, whose own rights remain as they were.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(info.GetInfo4()->pPrinterName, &printer, &all)) return DDMESC_ERR_PRINTER_NOT_OPENED;
    (void)m_model->TransferSettings(printer, 9);
    // Has to come after the transfer and before the handle is closed, as it works through the same
    // handle.
    RefreshCapabilities(printer, 1, postScript);
    ClosePrinter(printer);
    return DDMESC_OK;
}

// --- support queries ----------------------------------------------------------------------------

INT32 CDdmEscapeContext::GetSupportInfo(INT32 value)
{
    if (value != DDMESC_SUPPORT_PUFC) return DDMESC_ERR_UNKNOWN_ITEM;
    std::string option;
    return m_model && m_model->GetOptionString("SWSupportInfo_PUFC", option) == S_OK && option == "True"
               ? DDMESC_OK
               : DDMESC_ERR_NOT_SUPPORTED;
}

namespace {

// The identifiers of list `kind` that the session serves, in the list's order; false for an
// unknown kind or, for the stamp list, without a model.
bool SupportIdList(CDeviceModelMgrDdm* model, INT32 kind, std::vector<WORD>* ids)
{
    ids->clear();
    if (kind == DDMESC_IDLIST_MARGINS) {
        ids->assign(std::begin(kExtraValueIds), std::end(kExtraValueIds));
        return true;
    }
    // The margin list above is answered without a model; the stamp list needs one to know what is
    // supported.
    if (kind != DDMESC_IDLIST_STAMP || !model) return false;
    std::list<WORD> served;
    model->GetSupportedIds(served);
    // The constants are in the caller's numbering, the model's list in its own. Each is translated
    // for the search, but the untranslated number is returned.
    for (WORD id : kStampListIds)
        if (std::find(served.begin(), served.end(), TranslateDdmId(id)) != served.end()) ids->push_back(id);
    return true;
}

} // namespace

// The list is bare 16-bit numbers without a count, so the size tells how many there are: the four
// margin identifiers give 8 bytes.
INT32 CDdmEscapeContext::QuerySupportIdListSize(INT32 kind, DWORD* size)
{
    std::vector<WORD> ids;
    if (!SupportIdList(m_model.get(), kind, &ids)) return DDMESC_ERR_FAILED;
    *size = static_cast<DWORD>(2 * ids.size());
    return DDMESC_OK;
}

INT32 CDdmEscapeContext::GetSupportIdList(INT32 kind, std::span<BYTE> data)
{
    std::vector<WORD> ids;
    // Tested first so that an unknown list gets its own error. SupportIdList reports false both
    // for that and for a missing model, so a failure on the next line means the model is missing.
    if (kind != DDMESC_IDLIST_STAMP && kind != DDMESC_IDLIST_MARGINS) return DDMESC_ERR_UNKNOWN_LIST;
    if (!SupportIdList(m_model.get(), kind, &ids)) return DDMESC_ERR_FAILED;
    // Room to spare is accepted, and the bytes past the last identifier are left as they were.
    if (data.size() < 2 * ids.size()) return DDMESC_ERR_TOO_SMALL;
    for (size_t i = 0; i < ids.size(); ++i) PutU16(data, 2 * i, ids[i]);
    return DDMESC_OK;
}

} // namespace Zqpf
