#pragma once
// CDdmEscapeContext: one settings session of another program on a printer device context,
// served through the private escape DDMESC_INTERFACE (ddm_escape.h gives the packet).
//
// The document events of the UI plug-in make the session with the device context's first
// packet, which must be DDMESC_OPEN (Create), hand it every later packet (Dispatch) and delete
// it with the device context. The session holds, once confirmed, its own copy of the printer's
// DEVMODE (the user's default in the user's mode, the printer's global default in the
// printer's mode) and its own settings-interface manager over that copy, and beside them the
// lists the interface serves: the font substitution table, the predefined and the user's
// watermarks (by ANSI name, as 784-byte records), the paper-margin entries with the four extra
// values (setting identifiers 545 to 548), and the document-marking data. DDMESC_SAVE stores
// the DEVMODE as the printer's default, the settings, the font table (when the session changed
// it), the user's watermarks and the marking data, and refreshes the stored capability answers;
// a font table it changed that the printer's data does not take fails the save (-10, after all
// the rest is stored, and said in the trace log).
//
// A setting table set writes only what the sender changed: an entry whose value is the one the
// session last handed out for its identifier (in the table's get) or last took for it (in an
// earlier set) is passed over. A sender
// sends back the whole table it was given, so without this every save would write each value
// it read: a secret, which reads as the empty text, would be wiped, a value that no table entry
// can name (an option outside an adapter's table) replaced by what the failed read gave.
//
// States: Open (made by DDMESC_OPEN) -> Confirmed (DDMESC_CONFIRM copied the DEVMODE, whether
// or not the model could be built). A second confirm answers -10 and changes nothing. Until a
// model exists every handler that works through it answers -10; the DEVMODE size, a plain
// DEVMODE get, the marking data, the font table, the watermark and margin lists and the extra
// values answer from what the session holds.
//
// Outside input. The packet comes from any program of the user's. Dispatch is given the
// escape's input size with the packet: a packet shorter than its 16-byte header, or a get or a
// set whose DataSize reaches beyond the input, is not handled (false; Result stays as the
// sender wrote it). Every handler reads and writes only within DataSize bytes of data. Names
// must end within their data (a watermark or margin-entry name, each device-option text within
// its 512 bytes); one that does not answers -10. A DEVMODE set must carry the session's dmSize
// and dmDriverExtra and a private part that lies, with its header, within it (-8, resp. -10,
// nothing changed). The document-property file a DEVMODE names is used only when it is the
// session's own file or one the driver created and recorded (document_file.h); any other name
// answers -10 and no file is touched.
//
// The session belongs to its device context and is used by one sender at a time, on the
// sender's thread; it takes no lock. No exception leaves Create or Dispatch: a handler that
// fails by one answers -10.

#include "framework/ddm/escape/ddm_escape.h"
#include "framework/ddm/watermarks/CWatermarkInfo.h"

#include "platform/devmode.h"
#include "platform/types.h"

#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct IPrintCoreHelper;

namespace Zqpf {

class CDeviceModelMgrDdm;
class CDeviceDescription_PlugIn;

class CDdmEscapeContext
{
public:
    // A new session for a DDMESC_OPEN packet of escape DDMESC_INTERFACE (Result 1 written;
    // Value bit 0 the mode); none, the packet untouched, for anything else. `packetSize` is the
    // escape's input size. The printer handle and the helper are borrowed.
    static std::unique_ptr<CDdmEscapeContext> Create(HANDLE printer, IPrintCoreHelper* helper, INT escape,
                                                     PVOID packet, DWORD packetSize);
    // Serves one packet; true when it was handled (its Result written). `postScript`: the core
    // is the PostScript core.
    static bool Dispatch(CDdmEscapeContext* session, IPrintCoreHelper* helper, INT escape, PVOID packet,
                         DWORD packetSize, bool postScript);

    // Deletes the session's document-property file and its record, then the model.
    virtual ~CDdmEscapeContext();
    CDdmEscapeContext(const CDdmEscapeContext&) = delete;
    CDdmEscapeContext& operator=(const CDdmEscapeContext&) = delete;

    // Session commands.
    INT32 Confirm(bool postScript);
    INT32 Save(INT32 value, bool postScript);

    // Setting table, DEVMODE, font table, marking data, device options, support queries. Data
    // handlers take the data area of DataSize bytes; size handlers answer the size in *size.
    INT32 QuerySettingTableSize(DWORD* size);
    INT32 GetSettingTable(std::span<BYTE> data);
    INT32 SetSettingTable(std::span<const BYTE> data, bool postScript);
    INT32 GetDevmode(std::span<BYTE> data, INT32 value);
    INT32 SetDevmode(std::span<const BYTE> data, INT32 value, bool postScript);
    INT32 QueryFontTableSize(DWORD* size);
    INT32 GetFontTable(std::span<BYTE> data);
    INT32 SetFontTable(std::span<const BYTE> data);
    INT32 SetMarkingData(std::span<const BYTE> data);
    INT32 UpdateDeviceOptions(std::span<const BYTE> data, bool postScript);
    INT32 GetSupportInfo(INT32 value);
    INT32 QuerySupportIdListSize(INT32 kind, DWORD* size);
    INT32 GetSupportIdList(INT32 kind, std::span<BYTE> data);

    // Paper-margin entries.
    INT32 QueryMarginListSize(DWORD* size);
    INT32 GetMarginList(std::span<BYTE> data);
    INT32 AccessMarginEntry(const std::string& name);
    INT32 ApplyMarginEntry(const std::string& name);
    INT32 DeleteMarginEntry(const std::string& name);
    INT32 LoadMarginValues(const std::string& base);
    INT32 StoreMarginValues(const std::string& base);

    // Watermarks.
    INT32 QueryWatermarkListSize(DWORD* size);
    INT32 GetWatermarkList(std::span<BYTE> data);
    INT32 AccessWatermarkEntry(const std::string& name);
    INT32 ApplyWatermarkEntry(const std::string& name);
    INT32 DeleteWatermarkEntry(const std::string& name);

    // What the session holds (for the document events and tests).
    INT32 GetMode() const { return m_mode; }
    DWORD GetDevmodeSize() const { return m_devmodeSize; }
    CDeviceModelMgrDdm* GetModel() const { return m_model.get(); }
    const std::array<SHORT, 4>& GetExtraValues() const { return m_extraValues; }
    const std::u16string& GetDocPropFile() const { return m_docPropFile; }

private:
    CDdmEscapeContext(HANDLE printer, IPrintCoreHelper* helper, INT32 mode);

    bool DispatchPacket(std::span<BYTE> packet, IPrintCoreHelper* helper, bool postScript);
    void GiveHelper(CDeviceModelMgrDdm& model, bool postScript);
    DEVMODEW* Devmode();
    // The private part inside `devmode` (of `size` bytes), header within it; null otherwise.
    static BYTE* LocatePrivatePart(std::span<BYTE> devmode, bool postScript);
    // The session's document-property file as UTF-8 (made and recorded at the first call);
    // empty when none can be made.
    std::string GetDocPropFileName();
    // Whether the settings may read or write the document-property file `name` (UTF-8).
    bool IsUsableDocPropFile(const std::string& name);

    // True when `value` is what the session last handed out or took for the entry.
    bool IsUnchanged(WORD id, WORD type, std::span<const BYTE> value) const;
    INT32 StoreDefaultDevmode(HANDLE printer);
    void RefreshCapabilities(HANDLE printer, INT32 scope, bool postScript);
    bool LoadFontTable();
    bool SaveFontTable(HANDLE printer);
    bool LoadMarkingData();
    bool SaveMarkingData(HANDLE printer);
    bool LoadWatermarks();
    bool SaveWatermarks();

    // The margin-entry search: 1 and the entry's base in *base when found, 0 when not, -10
    // when an entry cannot be read.
    INT32 FindMarginEntry(const std::string& name, std::string* base);
    std::vector<std::string> MarginListNames();

    std::unique_ptr<CDeviceModelMgrDdm> m_model;
    IPrintCoreHelper* m_helper;
    HANDLE m_printer;
    std::vector<BYTE> m_devmode;
    DWORD m_devmodeSize = 0;
    INT32 m_mode;
    std::map<std::string, std::string> m_fontTable;
    std::u16string m_docPropFile;
    std::map<std::string, WATERMARK_RECORD> m_predefinedWatermarks;
    std::map<std::string, WATERMARK_RECORD> m_userWatermarks;
    std::array<SHORT, 4> m_extraValues{};
    std::vector<std::string> m_marginEntries;
    std::vector<BYTE> m_markingData;
    // The font table as loaded or last stored: a save stores the session's only when it differs.
    std::map<std::string, std::string> m_storedFontTable;
    // Each value the last setting table get handed out, or a later set took, by interface
    // identifier and type.
    std::map<std::pair<WORD, WORD>, std::vector<BYTE>> m_handedOut;
};

} // namespace Zqpf
