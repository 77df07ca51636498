// The settings-interface escape as another program sends it: packets built byte by byte, sent
// with ExtEscape on a device context of the sample printer, whose driver's document events go to
// the UI plug-in plvui loaded by path, as the print core loads it.
#include "ui/entry/ui_module.h"
#include "ui/docevent/entry/document_event.h"

#include "framework/ddm/escape/ddm_escape.h"

#include "ui/entry/testing/core_helpers.h"

#include "framework/ddm/testhelpers/ddm_packets.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/com_ptr.h"
#include "platform/compstui.h"
#include "platform/fileapi.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/objbase.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/printoem.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plvtest::DataOf;
using plvtest::DataSizeOf;
using plvtest::GetPacket;
using plvtest::IntEntry;
using plvtest::NameList;
using plvtest::NamesOf;
using plvtest::Packet;
using plvtest::ResultOf;
using plvtest::SettingTable;
using plvtest::TextEntry;

constexpr WORD kSession = 0, kSize = 1, kGet = 2, kSet = 3;
constexpr WORD kOpen = 1000, kConfirm = 1001, kSave = 1002;

template <typename T> T Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

IPrintOemUI2* g_ui = nullptr;

int DriverDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    INT result = DOCUMENTEVENT_UNSUPPORTED;
    return g_ui->DocumentEvent(printer, dc, event, inSize, in, outSize, out, &result) == S_OK ? result
                                                                                            : DOCUMENTEVENT_FAILURE;
}

class DdmEscapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::StoreSampleDefaultDevmode());
        m_module = LoadLibraryW(PlvWindowsPath(PLV_UI_MODULE).c_str());
        ASSERT_NE(m_module, nullptr);
        const auto getClassObject = Entry<PLV_DLLGETCLASSOBJECT>(m_module, "DllGetClassObject");
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(Zqpf::CLSID_OEMUI, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, m_ui.ReceiveVoid()), S_OK);
        plvtest::AddSampleCore(m_core);
        ASSERT_EQ(m_ui->PublishDriverInterface(&m_core), S_OK);
        g_ui = m_ui.Get();

        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
        Zqpf::CPrinterInfo info(printer, 2);
        ASSERT_TRUE(info.Update());
        m_driver = info.GetInfo2()->pDriverName;
        ClosePrinter(printer);
        ASSERT_TRUE(PlvSetDocumentEventEntry(m_driver.c_str(), &DriverDocumentEvent));
        m_dc = NewDc();
        ASSERT_NE(m_dc, nullptr);
    }
    void TearDown() override
    {
        if (m_dc) {
            EXPECT_TRUE(DeleteDC(m_dc));
        }
        PlvSetDocumentEventEntry(m_driver.c_str(), nullptr);
        g_ui = nullptr;
        m_ui.Reset();
        if (m_module) FreeLibrary(m_module);
    }

    // A DC made as the settings-interface library makes one: while it holds the core's mutex.
    static HDC NewDc()
    {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, Zqpf::kDdmMutexUnidrv);
        HDC dc = CreateDCW(nullptr, plvmodels::kSampleModelName, nullptr, nullptr);
        if (mutex) CloseHandle(mutex);
        return dc;
    }

    // Sends the packet on `dc` (the fixture's without one) as the settings-interface library does.
    void Send(std::vector<BYTE>& packet, HDC dc = nullptr)
    {
        EXPECT_EQ(ExtEscape(dc ? dc : m_dc, 4608, int(packet.size()), reinterpret_cast<LPCSTR>(packet.data()), 0,
                            nullptr),
                  0);
    }
    INT32 Answer(std::vector<BYTE> packet, HDC dc = nullptr)
    {
        Send(packet, dc);
        return ResultOf(packet);
    }
    // Opens and confirms a session in `mode` on `dc`.
    void Begin(INT32 mode = 0, HDC dc = nullptr)
    {
        ASSERT_EQ(Answer(Packet(kSession, kOpen, mode), dc), 1);
        ASSERT_EQ(Answer(Packet(kSession, kConfirm, 0), dc), 1);
    }
    // The size query's answer, asserted to succeed.
    DWORD SizeOf(WORD subCommand, INT32 value = 0, HDC dc = nullptr)
    {
        std::vector<BYTE> query = Packet(kSize, subCommand, value);
        Send(query, dc);
        EXPECT_EQ(ResultOf(query), 1) << "size query " << subCommand;
        return DataSizeOf(query);
    }
    // A size query, then a get of that size; the get's data.
    std::vector<BYTE> Fetch(WORD subCommand, INT32 value = 0, HDC dc = nullptr)
    {
        std::vector<BYTE> get = GetPacket(subCommand, value, SizeOf(subCommand, value, dc));
        Send(get, dc);
        EXPECT_EQ(ResultOf(get), 1) << "get " << subCommand;
        return DataOf(get);
    }
    std::map<WORD, plvtest::CReadEntry> Table(HDC dc = nullptr) { return plvtest::ReadTable(Fetch(1, 0, dc)); }
    INT32 SetTable(const std::vector<plvtest::CTableEntry>& entries)
    {
        return Answer(Packet(kSet, 1, 0, SettingTable(entries)));
    }
    INT32 SendEntry(WORD subCommand, INT32 action, const std::string& name)
    {
        return Answer(Packet(kSet, subCommand, action, NameList({name}, false)));
    }

    HMODULE m_module = nullptr;
    CComPtr<IPrintOemUI2> m_ui;
    plvtest::CCoreUni m_core;
    std::u16string m_driver;
    HDC m_dc = nullptr;
};

// The open packet and its answer, byte for byte; the platform's DC fits in 32 bits.
TEST_F(DdmEscapeTest, AnswersTheOpenPacketInPlace)
{
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(m_dc) >> 32, 0u);
    std::vector<BYTE> open = Packet(kSession, kOpen, 1);
    const std::vector<BYTE> sent = {0xF6, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xE8, 0x03,
                                    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(open, sent);
    Send(open);
    const std::vector<BYTE> answered = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03,
                                        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(open, answered);
}

// The filter a DC is created with: the escape only for a DC made while the sender's mutex of the
// plug-in's core exists, so that another program's escape 4608 passes by the receiver.
TEST_F(DdmEscapeTest, TakesTheEscapeOnlyWhileTheSendersMutexExists)
{
    struct CCase
    {
        INT core;
        const char* mutex;
        std::vector<DWORD> events;
    };
    const CCase cases[] = {
        {Zqpf::kDocumentEventUnidrvCore, nullptr, {1, 4, 5, 7, 8, 10, 13, 14}},
        {Zqpf::kDocumentEventUnidrvCore, Zqpf::kDdmMutexUnidrv, {1, 4, 5, 7, 8, 10, 11, 13, 14}},
        {Zqpf::kDocumentEventUnidrvCore, Zqpf::kDdmMutexPostScript, {1, 4, 5, 7, 8, 10, 13, 14}},
        {Zqpf::kDocumentEventPostScriptCore, nullptr, {1, 4, 5, 6, 10, 13, 14}},
        {Zqpf::kDocumentEventPostScriptCore, Zqpf::kDdmMutexPostScript, {1, 4, 5, 6, 10, 11, 13, 14}},
    };
    for (const CCase& c : cases) {
        HANDLE mutex = c.mutex ? CreateMutexA(nullptr, TRUE, c.mutex) : nullptr;
        std::vector<BYTE> room(16 + 16 * 4, 0);
        auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(room.data());
        filter->cbSize = UINT(room.size());
        filter->cElementsAllocated = 16;
        EXPECT_EQ(Zqpf::HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, ULONG(room.size()),
                                            filter, nullptr, c.core),
                  DOCUMENTEVENT_SUCCESS);
        std::vector<DWORD> events(filter->cElementsReturned);
        std::memcpy(events.data(), room.data() + 16, events.size() * 4);
        EXPECT_EQ(events, c.events) << "core " << c.core << " mutex " << (c.mutex ? c.mutex : "none");
        // Too little room: the codes that fit and the count needed.
        filter->cElementsAllocated = 2;
        (void)Zqpf::HandleDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, ULONG(room.size()),
                                        filter, nullptr, c.core);
        EXPECT_EQ(filter->cElementsReturned, 2u);
        EXPECT_EQ(filter->cElementsNeeded, c.events.size());
        if (mutex) CloseHandle(mutex);
    }
    // The filter's own test leaves no mutex behind.
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, Zqpf::kDdmMutexUnidrv), nullptr);

    HDC plain = CreateDCW(nullptr, plvmodels::kSampleModelName, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    std::vector<BYTE> open = Packet(kSession, kOpen, 0);
    const std::vector<BYTE> sent = open;
    Send(open, plain);
    EXPECT_EQ(open, sent);
    EXPECT_EQ(ResultOf(open), -10);
    EXPECT_TRUE(DeleteDC(plain));
}

// Each live object of the document events holds one load of the plug-in's module, however often
// its printer handle was created; its deletion gives it back.
TEST_F(DdmEscapeTest, HoldsOneLoadOfTheModuleForEachObject)
{
    const LONG base = PlvModuleReferences(m_module);
    ASSERT_GE(base, 2) << "the test's own load and the fixture DC's object";
    HDC dc = NewDc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlvModuleReferences(m_module), base + 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(PlvModuleReferences(m_module), base);

    HANDLE printer = reinterpret_cast<HANDLE>(0x5150);
    DOCEVENT_CREATEDCPRE create{nullptr, nullptr, nullptr, FALSE};
    INT result = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(m_ui->DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, 0, nullptr,
                                      &result),
                  S_OK);
        EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    }
    EXPECT_EQ(PlvModuleReferences(m_module), base + 1) << "the replaced object gave its load back";
    ASSERT_EQ(m_ui->DocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, &result), S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(PlvModuleReferences(m_module), base);
    ASSERT_EQ(m_ui->DocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, &result), S_OK);
    EXPECT_EQ(result, DOCUMENTEVENT_UNSUPPORTED);
}

// The session's states: what is handled and what keeps the sender's Result.
TEST_F(DdmEscapeTest, KeepsTheSessionStates)
{
    struct CRow
    {
        const char* name;
        std::vector<BYTE> packet;
        INT32 result;
    };
    // Before any open: nothing is handled and no session is made.
    for (const CRow& row : std::vector<CRow>{{"a confirm first", Packet(kSession, kConfirm, 0), -10},
                                             {"a size query first", Packet(kSize, 2, 0), -10},
                                             {"another escape's open", Packet(kSession, kOpen, 0), -10}}) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> packet = row.packet;
        const bool otherEscape = std::string(row.name) == "another escape's open";
        ExtEscape(m_dc, otherEscape ? 4609 : 4608, int(packet.size()), reinterpret_cast<LPCSTR>(packet.data()), 0,
                  nullptr);
        EXPECT_EQ(ResultOf(packet), row.result);
    }
    ASSERT_EQ(Answer(Packet(kSession, kOpen, 1)), 1) << "none of them made a session";
    std::vector<BYTE> size = Packet(kSize, 2, 0, {}, 77);
    Send(size);
    EXPECT_EQ(ResultOf(size), 1) << "the DEVMODE's size before the confirm";
    EXPECT_EQ(DataSizeOf(size), 0u);
    for (const CRow& row : std::vector<CRow>{
             {"a second open", Packet(kSession, kOpen, 0), -10},
             {"an unknown session command", Packet(kSession, 1003, 0), -10},
             {"an unknown class", Packet(4, 1, 0), -10},
             {"an entry action as a size query", Packet(kSize, 6, 1), -10},
             {"the watermark list as a set", Packet(kSet, 5, 0, {0}), -10},
             {"the support query as a set", Packet(kSet, 13, 1), -10},
             {"the extra values as a size query", Packet(kSize, 11, 0), -10},
             {"sub-command 7", GetPacket(7, 0, 8), -10},
             {"a confirm", Packet(kSession, kConfirm, 0), 1},
             {"a second confirm", Packet(kSession, kConfirm, 0), -10},
             {"a save for the user in a printer session", Packet(kSession, kSave, 0), -10},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Answer(row.packet), row.result);
    }
}

// The mode: Value bit 0 of the open.
TEST_F(DdmEscapeTest, OpensTheModeOfValueBitZero)
{
    for (INT32 value : {0, 1, 2}) {
        SCOPED_TRACE(value);
        HDC dc = NewDc();
        ASSERT_NE(dc, nullptr);
        Begin(value, dc);
        // A save for the user is refused only in the printer's mode (and would store here).
        const INT32 userSave = Answer(Packet(kSession, kSave, 0), dc);
        EXPECT_EQ(userSave, (value & 1) ? -10 : 1);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// A packet whose DataSize reaches beyond the escape's input is not handled, however it is
// sent: nothing is read or written past the sender's bytes.
TEST_F(DdmEscapeTest, RefusesADataSizeBeyondTheInput)
{
    Begin();
    const DWORD devmodeSize = SizeOf(2);
    for (WORD subCommand : {WORD(1), WORD(2), WORD(3), WORD(4), WORD(11)}) {
        SCOPED_TRACE(subCommand);
        for (WORD commandClass : {kGet, kSet}) {
            std::vector<BYTE> packet = Packet(commandClass, subCommand, 0, std::vector<BYTE>(8, 0), devmodeSize);
            Send(packet);
            EXPECT_EQ(ResultOf(packet), -10);
            EXPECT_EQ(packet.size(), 24u);
        }
    }
}

// The setting table: its size, its entries and the rules of a set.
TEST_F(DdmEscapeTest, ServesTheSettingTable)
{
    Begin();
    const DWORD size = SizeOf(1);
    for (DWORD room : {size - 1, size + 1}) {
        SCOPED_TRACE(room);
        std::vector<BYTE> get = GetPacket(1, 0, room);
        Send(get);
        EXPECT_EQ(ResultOf(get), -10);
    }
    std::vector<BYTE> get = GetPacket(1, 0, size);
    Send(get);
    ASSERT_EQ(ResultOf(get), 1);
    const std::vector<BYTE> table = DataOf(get);
    // The header, then the first entries: identifier 7 (orientation) and 8 (paper size), each a
    // 4-byte integer at offsets 0 and 4, whose values are 1 (portrait) and 9 (A4).
    const DWORD count = DWORD(plvtest::ReadLE(table, 0, 2));
    const std::vector<BYTE> head(table.begin(), table.begin() + 32);
    std::vector<BYTE> golden;
    plvtest::AppendLE(golden, count, 2);
    plvtest::AppendLE(golden, 0, 2);
    plvtest::AppendLE(golden, size - 8 - 12 * count, 4);
    for (DWORD entry : {0x00010007u, 0x00010008u}) {
        plvtest::AppendLE(golden, entry, 4);
        plvtest::AppendLE(golden, 4, 4);
        plvtest::AppendLE(golden, entry == 0x00010007u ? 0 : 4, 4);
    }
    EXPECT_EQ(head, golden);
    const std::map<WORD, plvtest::CReadEntry> entries = plvtest::ReadTable(table);
    EXPECT_EQ(plvtest::IntOf(entries.at(7)), 1);
    EXPECT_EQ(plvtest::IntOf(entries.at(8)), 9);
    EXPECT_EQ(entries.at(19).type, 2);
    EXPECT_EQ(entries.at(19).size, 32u);

    struct CRow
    {
        const char* name;
        std::vector<plvtest::CTableEntry> entries;
        std::map<WORD, INT32> expected;
    };
    const std::vector<CRow> rows = {
        {"no entries", {}, {{270, 0}, {8240, 0}}},
        // The sample's output colour has the two-colour hues as options: the hue stays chosen.
        {"a two-colour hue taken as the hue number", {IntEntry(9490, 1), IntEntry(270, 6)}, {{270, 6}, {8240, 2}}},
        {"a hue without two-colour printing: no hue number, the colour set back", {IntEntry(9490, 0), IntEntry(270, 7)},
         {{270, 6}, {8240, 2}}},
        {"a plain colour is no hue", {IntEntry(9490, 1), IntEntry(270, 2)}, {{270, 2}, {8240, 2}}},
        {"the output colour is set back when a hue is not taken", {IntEntry(270, 9)}, {{270, 2}, {8240, 2}}},
        {"an entry outside the value area is passed over",
         {IntEntry(271, 2), {271, 1, {4, 0, 0, 0}, DWORD(1)}},
         {{271, 2}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(SetTable(row.entries), 1);
        const auto read = Table();
        for (const auto& [id, value] : row.expected) EXPECT_EQ(plvtest::IntOf(read.at(id)), value) << id;
    }
    // Sizes that do not add up change nothing.
    std::vector<BYTE> bad = SettingTable({IntEntry(271, 4)});
    bad.push_back(0);
    EXPECT_EQ(Answer(Packet(kSet, 1, 0, bad)), -10);
    EXPECT_EQ(Answer(Packet(kSet, 1, 0, std::vector<BYTE>(7, 0))), -10);
    EXPECT_EQ(plvtest::IntOf(Table().at(271)), 2);
}

// A set in one session, saved, is what a new session and another process read; passwords are
// written but never read back.
TEST_F(DdmEscapeTest, KeepsASavedTableForTheNextSession)
{
    Begin();
    const std::string password = "s3cret-Pw";
    ASSERT_EQ(SetTable({IntEntry(271, 4), TextEntry(552, password, 13)}), 1);
    ASSERT_EQ(Answer(Packet(kSession, kSave, 0)), 1);

    HDC dc = NewDc();
    Begin(0, dc);
    const std::vector<BYTE> table = Fetch(1, 0, dc);
    EXPECT_EQ(plvtest::IntOf(plvtest::ReadTable(table).at(271)), 4);
    const std::string bytes(table.begin(), table.end());
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_TRUE(DeleteDC(dc));
}

// The DEVMODE: sizes, the document-property file of bits 0 and 1, and what a set may carry.
TEST_F(DdmEscapeTest, ServesTheDevmodeAndItsDocumentFile)
{
    Begin();
    const DWORD size = SizeOf(2);
    ASSERT_GT(size, 220u);
    std::vector<BYTE> small = GetPacket(2, 0, size - 1);
    Send(small);
    EXPECT_EQ(ResultOf(small), -5);
    const std::vector<BYTE> devmode = Fetch(2);
    ASSERT_EQ(devmode.size(), size);

    // Bit 1: the copy names the session's own new file, which holds the document values; the
    // session's own DEVMODE keeps its name.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    Zqpf::CPreservation_Devmode store;
    ASSERT_TRUE(store.Initialize(Zqpf::CDXDSingleton::GetInstance()->Get(printer), printer, "OEMDM_MUST", nullptr,
                                 nullptr, false));
    const auto fileOf = [&](std::vector<BYTE> dm) {
        BYTE* part = Zqpf::GetPluginPrivatePart(reinterpret_cast<DEVMODEW*>(dm.data()), DWORD(dm.size()), 0);
        const char* text = nullptr;
        EXPECT_NE(part, nullptr);
        if (!part || store.GetValue(part + Zqpf::kPrivatePartHeaderSize, "DocPropFileName", &text) != S_OK || !text)
            return std::string("(none)");
        return std::string(text);
    };
    std::vector<BYTE> withFile = GetPacket(2, 2, size);
    Send(withFile);
    ASSERT_EQ(ResultOf(withFile), 1);
    const std::string file = fileOf(DataOf(withFile));
    EXPECT_NE(file.find("ddm"), std::string::npos) << file;
    EXPECT_NE(GetFileAttributesW(Zqpf::Utf8ToWString(file).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(fileOf(Fetch(2)), "");

    // A DEVMODE that names any other file: bit 0 answers -10 and the file is not touched.
    const std::u16string foreign = PlvWindowsPath(std::string(::testing::TempDir()) + "foreign.ini");
    const HANDLE handle = CreateFileW(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    std::vector<BYTE> named = devmode;
    BYTE* part = Zqpf::GetPluginPrivatePart(reinterpret_cast<DEVMODEW*>(named.data()), DWORD(named.size()), 0);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(store.SetValue(part + Zqpf::kPrivatePartHeaderSize, "DocPropFileName",
                             Zqpf::WStringToUtf8(foreign).c_str()),
              S_OK);
    EXPECT_EQ(Answer(Packet(kSet, 2, 1, named)), -10);
    EXPECT_EQ(Answer(GetPacket(2, 1, size)), -10);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(foreign.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 0u) << "the foreign file was written";
    // The session's own file may be named.
    ASSERT_EQ(store.SetValue(part + Zqpf::kPrivatePartHeaderSize, "DocPropFileName", file.c_str()), S_OK);
    EXPECT_EQ(Answer(Packet(kSet, 2, 1, named)), 1);
    const std::vector<BYTE> current = Fetch(2);

    // Sizes the set's data carry must be the session's.
    struct CRow
    {
        const char* name;
        size_t offset;
        WORD value;
        INT32 result;
    };
    const WORD extra = WORD(plvtest::ReadLE(devmode, 70, 2));
    for (const CRow& row : std::vector<CRow>{{"another dmSize", 68, 222, -8},
                                              {"another dmDriverExtra", 70, WORD(extra - 4), -8},
                                              {"a core part that puts the private part outside", 220 + 8,
                                               WORD(extra - 8), -10}}) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> changed = current;
        changed[row.offset] = BYTE(row.value);
        changed[row.offset + 1] = BYTE(row.value >> 8);
        EXPECT_EQ(Answer(Packet(kSet, 2, 0, changed)), row.result);
    }
    EXPECT_EQ(Answer(Packet(kSet, 2, 0, std::vector<BYTE>(current.begin(), current.end() - 1))), -8);
    EXPECT_EQ(Fetch(2), current) << "a refused set changed the DEVMODE";
    ClosePrinter(printer);
    DeleteFileW(foreign.c_str());

    // The session's file goes with its device context.
    EXPECT_TRUE(DeleteDC(m_dc));
    m_dc = nullptr;
    EXPECT_EQ(GetFileAttributesW(Zqpf::Utf8ToWString(file).c_str()), INVALID_FILE_ATTRIBUTES);
}

// The font table, the marking data and the extra values, kept by the session.
TEST_F(DdmEscapeTest, KeepsTheSessionsOwnLists)
{
    Begin();
    EXPECT_EQ(SizeOf(3), 1u);
    ASSERT_EQ(Answer(Packet(kSet, 3, 0, NameList({"Arial", "Helvetica", "Times", "Dutch"}))), 1);
    ASSERT_EQ(Answer(Packet(kSet, 3, 0, NameList({"Arial", "Swiss"}))), 1);
    EXPECT_EQ(NamesOf(Fetch(3)), (std::vector<std::string>{"Arial", "Swiss", "Times", "Dutch"}));
    EXPECT_EQ(Answer(Packet(kSet, 3, 0, NameList({"Courier", "Mono", "Gothic"}, false))), -10);
    EXPECT_EQ(NamesOf(Fetch(3)), (std::vector<std::string>{"Arial", "Swiss", "Courier", "Mono", "Times", "Dutch"}));
    EXPECT_EQ(Answer(GetPacket(3, 0, SizeOf(3) - 1)), -5);

    EXPECT_EQ(Answer(Packet(kSet, 4, 0)), -10);
    EXPECT_EQ(SizeOf(4), 0u);
    ASSERT_EQ(Answer(Packet(kSet, 4, 0, {1, 2, 3})), 1);
    EXPECT_EQ(Answer(Packet(kSet, 4, 0)), -10);
    EXPECT_EQ(SizeOf(4), 3u);
    EXPECT_EQ(Fetch(4), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(Answer(GetPacket(4, 0, 2)), -5);

    const std::vector<BYTE> values = {10, 0, 20, 0, 30, 0, 40, 0};
    std::vector<BYTE> seven(values.begin(), values.end() - 1);
    EXPECT_EQ(Answer(Packet(kSet, 11, 0, seven)), -5);
    std::vector<BYTE> twelve = values;
    twelve.insert(twelve.end(), {9, 9, 9, 9});
    EXPECT_EQ(Answer(Packet(kSet, 11, 0, twelve)), 1);
    std::vector<BYTE> get = GetPacket(11, 0, 12);
    Send(get);
    EXPECT_EQ(ResultOf(get), 1);
    EXPECT_EQ(DataOf(get), twelve.size() == 12 ? (std::vector<BYTE>{10, 0, 20, 0, 30, 0, 40, 0, 0, 0, 0, 0})
                                               : std::vector<BYTE>{});
    EXPECT_EQ(Answer(GetPacket(11, 0, 7)), -5);
}

// The support lists and the support information.
TEST_F(DdmEscapeTest, AnswersTheSupportQueries)
{
    Begin();
    EXPECT_EQ(Fetch(14, 4), (std::vector<BYTE>{0x21, 2, 0x22, 2, 0x23, 2, 0x24, 2}));
    // Of the stamp settings the sample printer serves 297 and 299 (the watermark's name and
    // text), 301 and 455.
    EXPECT_EQ(Fetch(14, 2), (std::vector<BYTE>{0x29, 1, 0x2B, 1, 0x2D, 1, 0xC7, 1}));
    EXPECT_EQ(Answer(Packet(kSize, 14, 3)), -10);
    EXPECT_EQ(Answer(GetPacket(14, 3, 8)), -12);
    EXPECT_EQ(Answer(GetPacket(14, 4, 7)), -5);
    EXPECT_EQ(Answer(Packet(kGet, 13, 1)), 1);
    EXPECT_EQ(Answer(Packet(kGet, 13, 2)), -4);
}

// Paper-margin entries: their list by paper number, access and apply mirrored by orientation,
// a new paper's entry, deletion.
TEST_F(DdmEscapeTest, ServesThePaperMarginEntries)
{
    Begin();
    EXPECT_EQ(SizeOf(9), 3u);
    EXPECT_EQ(Fetch(9), (std::vector<BYTE>{'0', 0, 0}));
    const auto extra = [&](std::vector<BYTE> values) {
        return Answer(Packet(kSet, 11, 0, values));
    };
    const auto readExtra = [&]() {
        std::vector<BYTE> get = GetPacket(11, 0, 8);
        Send(get);
        return DataOf(get);
    };
    // Portrait: left, top, right, bottom as they are.
    ASSERT_EQ(extra({10, 0, 20, 0, 30, 0, 40, 0}), 1);
    ASSERT_EQ(SendEntry(10, 2, "9"), 1) << "A4 takes the first free entry";
    ASSERT_EQ(SendEntry(10, 2, "11"), 1) << "A5 the next";
    EXPECT_EQ(NamesOf(Fetch(9)), (std::vector<std::string>{"9", "11", "0"}));
    EXPECT_EQ(SendEntry(10, 2, "77"), -21);
    // Landscape: left 10, top 20, right 30, bottom 40 are seen as 40, 10, 20, 30.
    ASSERT_EQ(SetTable({IntEntry(7, 2)}), 1);
    ASSERT_EQ(extra({0, 0, 0, 0, 0, 0, 0, 0}), 1);
    ASSERT_EQ(SendEntry(10, 1, "9"), 1);
    EXPECT_EQ(readExtra(), (std::vector<BYTE>{40, 0, 10, 0, 20, 0, 30, 0}));
    ASSERT_EQ(SendEntry(10, 2, "11"), 1) << "stored back in landscape";
    ASSERT_EQ(SetTable({IntEntry(7, 1)}), 1);
    ASSERT_EQ(SendEntry(10, 1, "11"), 1);
    EXPECT_EQ(readExtra(), (std::vector<BYTE>{10, 0, 20, 0, 30, 0, 40, 0}));
    // The entry of other sizes.
    ASSERT_EQ(extra({1, 0, 2, 0, 3, 0, 4, 0}), 1);
    ASSERT_EQ(SendEntry(10, 2, "0"), 1);
    ASSERT_EQ(SendEntry(10, 1, "0"), 1);
    EXPECT_EQ(readExtra(), (std::vector<BYTE>{1, 0, 2, 0, 3, 0, 4, 0}));
    // Every entry bound: a further paper finds no room.
    for (const char* paper : {"8", "12", "13", "1"}) ASSERT_EQ(SendEntry(10, 2, paper), 1) << paper;
    EXPECT_EQ(SendEntry(10, 2, "5"), -10);
    EXPECT_EQ(SendEntry(10, 4, "0"), -10);
    EXPECT_EQ(SendEntry(10, 4, "12"), 1);
    EXPECT_EQ(NamesOf(Fetch(9)), (std::vector<std::string>{"9", "11", "8", "13", "1", "0"}));
    EXPECT_EQ(SendEntry(10, 1, "12"), -10);
    EXPECT_EQ(SendEntry(10, 8, "9"), -10) << "no action bit";
    // A name must end within the data.
    EXPECT_EQ(Answer(Packet(kSet, 10, 1, {'9'})), -10);
}

// Watermarks: the predefined ones and the user's, made current, stored and deleted; the user's
// store changes only with a save; the current watermark survives confirm and save.
TEST_F(DdmEscapeTest, ServesTheWatermarks)
{
    Begin();
    EXPECT_EQ(NamesOf(Fetch(5)), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT"}));
    EXPECT_EQ(SendEntry(6, 2, "DRAFT"), -10) << "a predefined one cannot be overwritten";
    EXPECT_EQ(SendEntry(6, 4, "DRAFT"), -22) << "nor deleted";
    EXPECT_EQ(SendEntry(6, 1, "NONE"), -22);
    ASSERT_EQ(SendEntry(6, 1, "DRAFT"), 1);
    ASSERT_EQ(SendEntry(6, 2, "MINE"), 1);
    EXPECT_EQ(SendEntry(6, 3, "MINE"), 1) << "access only";
    EXPECT_EQ(SendEntry(6, 8, "MINE"), -10) << "no action bit";
    EXPECT_EQ(NamesOf(Fetch(5)), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT", "MINE"}));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    const Zqpf::CCurrentUserRegAccess store(Zqpf::GetDriverRegistryPath(printer) + u"\\WaterMark");
    const std::u16string mine = Zqpf::WStringToHex(u"MINE");
    EXPECT_FALSE(Zqpf::CCurrentUserRegAccess(store.GetKeyPath() + u"\\" + mine).IsKeyExist());
    ASSERT_EQ(Answer(Packet(kSession, kSave, 0)), 1);
    std::u16string text;
    ASSERT_TRUE(Zqpf::CCurrentUserRegAccess(store.GetKeyPath() + u"\\" + mine).GetString(u"wmText", text));
    EXPECT_EQ(text, u"DRAFT");

    // A new session: the user's mark is listed; the current watermark is what was saved.
    HDC dc = NewDc();
    Begin(0, dc);
    EXPECT_EQ(NamesOf(Fetch(5, 0, dc)), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT", "MINE"}));
    EXPECT_EQ(SendEntry(6, 4, "MINE"), 1);
    ASSERT_EQ(Answer(Packet(kSession, kSave, 0)), 1);
    EXPECT_FALSE(Zqpf::CCurrentUserRegAccess(store.GetKeyPath() + u"\\" + mine).IsKeyExist());
    EXPECT_TRUE(DeleteDC(dc));
    ClosePrinter(printer);
}

// A user's mark of a predefined name: the predefined one is made current.
TEST_F(DdmEscapeTest, PrefersThePredefinedMarkOfAName)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    const std::u16string key = Zqpf::GetDriverRegistryPath(printer) + u"\\WaterMark\\" + Zqpf::WStringToHex(u"DRAFT");
    const Zqpf::CCurrentUserRegAccess mark(key);
    ASSERT_TRUE(mark.SetDword(u"Order", 0));
    for (const auto& [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"wmType", u"Text"}, {u"wmText", u"users own"}, {u"wmPosition", u"Center"}, {u"wmBorder", u"Off"},
             {u"wmRepeatOnWholePage", u"Off"}, {u"wmTimeFormat", u"Date"}})
        ASSERT_TRUE(mark.SetString(name, value));
    const std::u16string copy = Zqpf::GetDriverRegistryPath(printer) + u"\\WaterMark\\" + Zqpf::WStringToHex(u"COPY");
    ClosePrinter(printer);
    Begin();
    EXPECT_EQ(NamesOf(Fetch(5)), (std::vector<std::string>{"CONFIDENTIAL", "DRAFT", "DRAFT"}));
    ASSERT_EQ(SendEntry(6, 1, "DRAFT"), 1);
    ASSERT_EQ(SendEntry(6, 2, "COPY"), 1);
    ASSERT_EQ(Answer(Packet(kSession, kSave, 0)), 1);
    std::u16string text;
    ASSERT_TRUE(Zqpf::CCurrentUserRegAccess(copy).GetString(u"wmText", text));
    EXPECT_EQ(text, u"DRAFT");
}

// The device options: two texts that must end within their 512 bytes; the configuration
// library is not here, so its run fails with its first code.
TEST_F(DdmEscapeTest, RunsTheDeviceConfigurationForAnAddress)
{
    Begin();
    std::vector<BYTE> options(1024, 0);
    std::memcpy(options.data(), "192.0.2.7", 9);
    std::memcpy(options.data() + 512, "public", 6);
    EXPECT_EQ(Answer(Packet(kSet, 12, 0, options)), -27);
    EXPECT_EQ(Answer(Packet(kSet, 12, 0, std::vector<BYTE>(options.begin(), options.end() - 1))), -10);
    std::vector<BYTE> unterminated = options;
    std::fill(unterminated.begin() + 512, unterminated.end(), 'x');
    EXPECT_EQ(Answer(Packet(kSet, 12, 0, unterminated)), -10);
}

} // namespace
