// The access-library back end as another program meets it: plvddm.so loaded by name, printers of
// a test driver family installed in the spooler with the family's configuration module, "TBL"
// file and settings access library (testdata/), and what a session changes read back from the
// printer's data, the user's registry and a fresh session.
#include "ddmif/access/CDdmAccessSession.h"
#include "ddmif/access/DdmAccessHandle.h"
#include "ddmif/access/access_blocks.h"
#include "ddmif/access/access_stores.h"
#include "ddmif/plvddm_binding.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/printer_setup.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using plvddm::CDdmFunctions;

// The family's signature stands at two places that opening depends on: the first 16 bits of the
// DEVMODE's private part and bytes 2 and 3 of the printer data. Printer data with another value
// there, such as 0x1234 in the "QK other" row, yields no access session.
constexpr WORD kSignature = 0x4B51;
constexpr DWORD kPrivateSize = 276;
// The size field of an N_Dev block carries this count, and the fax address header begins right
// behind that many bytes. For a version 3 block, whose data starts at 24, the header is at 24 +
// 148 = 172 and the block ends at 172 + 8 + 12 = 192.
constexpr DWORD kNDevData = 148;

// Builds a DEVMODE as raw bytes because the public part differs by driver version: 212 bytes for
// version 0 and 220 for version 3, so a fixed struct would put the private part at the wrong
// offset for one of them. With the 276 private bytes the totals are 488 and 496. The private part
// starts with the signature, then the DM version; the rest stays zero apart from the margins flag,
// so setting 10 reads 0 on a fresh printer.
std::vector<BYTE> Devmode(WORD publicSize, WORD signature, WORD dmVersion)
{
    std::vector<BYTE> dm(publicSize + kPrivateSize, 0);
    const WORD spec = DM_SPECVERSION;
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmSpecVersion), &spec, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmSize), &publicSize, 2);
    const WORD extra = kPrivateSize;
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
    std::memcpy(dm.data() + publicSize, &signature, 2);
    std::memcpy(dm.data() + publicSize + 2, &dmVersion, 2);
    // Without this flag in the private data the saving test could not count on the per-user key,
    // which the save of the paper margins creates.
    const DWORD marginsInRegistry = 1;
    std::memcpy(dm.data() + publicSize + 12, &marginsInRegistry, 4);
    return dm;
}

// An N_Dev block of the family: header, 144 bytes of data, one fax address.
std::vector<BYTE> NDevBlock(DWORD version, DWORD setting11)
{
    // The offsets of the size field and of the data depend on the driver version, so they come
    // from the shape and not from constants; the two damaged blocks below are version 3 only and
    // use its 20 and 24 directly.
    const plvddm::CBlockShape shape = plvddm::NDevShape(version);
    std::vector<BYTE> block(shape.dataOffset + kNDevData, 0);
    std::memcpy(block.data() + shape.sizeField, &kNDevData, 4);
    std::memcpy(block.data() + shape.dataOffset, &setting11, 4);
    const DWORD one = 1;
    // The fax part is an 8-byte header whose first four bytes count the records, followed by one
    // 12-byte record. The ten digits leave two zero bytes, so the number is terminated within its
    // record.
    BYTE tail[8 + 12] = {};
    std::memcpy(tail, &one, 4);
    std::memcpy(tail + 8, "0123456789", 10);
    block.insert(block.end(), tail, tail + sizeof(tail));
    return block;
}

// Sixteen bytes of 0x11 spell 32 digits "1" in hexadecimal, the name of the per-user key under
// which the registry list test places its records. Changing this value means changing that path
// too.
std::vector<BYTE> Id()
{
    return std::vector<BYTE>(16, 0x11);
}

// An N_Dev block whose size field claims one byte more than it holds.
std::vector<BYTE> LongNDev()
{
    std::vector<BYTE> block = NDevBlock(3, 7);
    // The block is 192 bytes long with its data at 24, so 168 bytes follow the header and the
    // claim is 169. That is the smallest wrong claim, and catches a bounds check that is off by
    // one.
    const DWORD claimed = DWORD(block.size()) - 24 + 1;
    std::memcpy(block.data() + 20, &claimed, 4);
    return block;
}

// An N_Dev block whose fax address header counts five records where one is stored.
std::vector<BYTE> ManyFax()
{
    std::vector<BYTE> block = NDevBlock(3, 7);
    // Five records of 12 bytes need 60 bytes behind the fax header, where 12 are stored. The size
    // field stays right, so a refusal can come from the record count alone.
    const DWORD five = 5;
    std::memcpy(block.data() + 24 + kNDevData, &five, 4);
    return block;
}

// Describes one printer for Install. The test tables fill it by position, so the order of the
// members matters: a new one belongs at the end, or the rows that go as far as `claimedDataSize`
// will set the wrong member.
struct CFamilyPrinter
{
    std::string printer;
    std::u16string driver;
    DWORD version = 3;
    // Takes effect only while `printerData` is empty. A test that gives its own printer data must
    // put the signature at offset 2 itself, as the saving test does.
    WORD dataSignature = kSignature;
    std::vector<BYTE> printerData; // empty: 8 bytes with the data signature
    std::vector<BYTE> prnId = Id();
    std::vector<BYTE> nDev;    // empty: NDevBlock
    DWORD claimedDataSize = 0; // not 0: "PrinterDataSize" claims this, more than its chunks hold
};

// Turns each char into one UTF-16 unit without decoding, which is right for ASCII text only; the
// printer names, value names and file paths used here must stay within it.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Overwriting lets the setup run again for the next test on a source folder that is already
// filled. A failed copy throws, so a test does not go on with a module missing.
void Copy(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Keeps the loaded library and the list of open sessions for one test. Sessions must be opened and
// closed through Open and Close below: a session ended directly through the binding would stay in
// the list and be ended a second time in TearDown.
class DdmAccessTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body but TearDown still runs, which is why that one
    // checks `m_library` for null. The session list is empty then, so no unbound function is
    // called.
    void SetUp() override
    {
        m_library = LoadLibraryA(plvtest::BuiltProgram("host/plvddm.so").c_str());
        ASSERT_NE(m_library, nullptr);
        const char* missing = m_ddm.Bind(m_library);
        ASSERT_EQ(missing, nullptr) << missing;
        m_source = plvtest::Root() + "/qk-source";
        std::filesystem::create_directories(m_source);
        Copy(plvtest::BuiltProgram("modules/qk/QKCFG.DLL"), m_source + "/QKCFG.DLL");
        Copy(plvtest::BuiltProgram("modules/qk/QKDMA.DLL"), m_source + "/QKDMA.DLL");
        Copy(plvtest::BuiltProgram("modules/qk/QKPART.DLL"), m_source + "/QKPART.DLL");
        Copy(std::string(PLV_SOURCE_DIR) + "/ddmif/access/testdata/QKACCESS.TBL", m_source + "/QKACCESS.TBL");
        // The family's rendering module and data file are not run here: any bytes stand for them.
        for (const char* stand : {"/QKREND.DLL", "/QKDATA.DAT"})
            Copy(m_source + "/QKACCESS.TBL", m_source + stand);
    }
    void TearDown() override
    {
        // Sessions end before the library is freed, since the bound functions live in it.
        // Expecting 1 from each also makes every test check that its leftover sessions can still
        // be closed.
        for (void* s : m_sessions) EXPECT_EQ(m_ddm.Termination(s), 1);
        if (m_library) FreeLibrary(m_library);
    }

    // Installs the driver and the printer, then fills the printer's stores with what opening
    // reads: the default DEVMODE, the printer data, N_Dev, NQDInfo and PRNID. It has to run before
    // Open, because a session takes these blocks in when it opens. An ASSERT that fails in here
    // returns from Install, not from the calling test.
    void Install(const CFamilyPrinter& p)
    {
        PlvPrinterSetup setup;
        setup.sourceFolder = m_source;
        setup.driverName = p.driver;
        setup.driverVersion = p.version;
        setup.driverFile = u"QKREND.DLL";
        setup.dataFile = u"QKDATA.DAT";
        setup.configFile = u"QKCFG.DLL";
        setup.dependentFiles = {u"QKACCESS.TBL", u"QKDMA.DLL", u"QKPART.DLL"};
        setup.port.name = u"FILE:";
        setup.printerName = Wide(p.printer);
        ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
        HANDLE h = Admin(p.printer);
        ASSERT_NE(h, nullptr);
        std::vector<BYTE> dm =
            Devmode(p.version == 0 ? 212 : 220, kSignature, p.version == 0 ? 0x5100 : 0x5200);
        // Level 8 is the printer's global default DEVMODE, as opposed to level 9, the one of the
        // current user. Sessions in printer mode are to start from it.
        PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(dm.data())};
        ASSERT_TRUE(SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&info), 0));
        std::vector<BYTE> data = p.printerData;
        if (data.empty()) {
            data.assign(8, 0);
            std::memcpy(data.data() + 2, &p.dataSignature, 2);
        }
        PutChunked(h, u"PrinterData", data);
        // Has to follow PutChunked, which has just written the true size under the same name. The
        // "QK short" row stores 8 bytes and then claims 2000 here.
        if (p.claimedDataSize) {
            ASSERT_EQ(SetPrinterDataW(h, u"PrinterDataSize", REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&p.claimedDataSize), 4),
                      ERROR_SUCCESS);
        }
        // The stock block gives setting 11 the value 7, which is the number later tests expect
        // from any session that has not changed it.
        PutChunked(h, u"N_Dev", p.nDev.empty() ? NDevBlock(p.version, 7) : p.nDev);
        // Document-marking data "MARK!".
        const plvddm::CBlockShape shape = plvddm::InfoShape(p.version);
        std::vector<BYTE> nqd(shape.dataOffset + 6, 0);
        // Six bytes are the five characters of "MARK!" and the terminating zero, so what comes
        // back can be compared as a string.
        const DWORD marking = 6;
        std::memcpy(nqd.data() + shape.sizeField, &marking, 4);
        std::memcpy(nqd.data() + shape.dataOffset, "MARK!", 6);
        PutChunked(h, u"NQDInfo", nqd);
        ASSERT_EQ(SetPrinterDataW(h, u"PRNID", REG_BINARY, p.prnId.data(), DWORD(p.prnId.size())),
                  ERROR_SUCCESS);
        ClosePrinter(h);
    }
    // Opens with full access because the callers write printer data and the default DEVMODE, which
    // a handle opened without requested rights may refuse. The caller closes the handle; null
    // means the printer could not be opened.
    static HANDLE Admin(const std::string& printer)
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        const std::u16string name = Wide(printer);
        if (!OpenPrinterW(name.c_str(), &h, &defaults)) return nullptr;
        return h;
    }
    // Stores a block the way the back end reads it: its length in "<name>Size" and its bytes in
    // "<name>1", "<name>2" and so on, 768 at a time. A block of 769 bytes gives chunks of 768 and
    // 1; an empty one gives the size value and no chunk.
    static void PutChunked(HANDLE h, const std::u16string& name, const std::vector<BYTE>& block)
    {
        const DWORD size = DWORD(block.size());
        ASSERT_EQ(
            SetPrinterDataW(h, (name + u"Size").c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4),
            ERROR_SUCCESS);
        for (DWORD at = 0, i = 1; at < size; at += 768, ++i) {
            const std::string n = std::to_string(i);
            ASSERT_EQ(SetPrinterDataW(h, (name + Wide(n)).c_str(), REG_BINARY, block.data() + at,
                                      std::min<DWORD>(768, size - at)),
                      ERROR_SUCCESS);
        }
    }
    // Reads in two calls: the first, without a buffer, is made for the length it leaves in
    // `needed`, and the second fetches that many bytes. The value is read past the library,
    // straight from the spooler, so it shows what a save really stored.
    static std::vector<BYTE> PrinterValue(const std::string& printer, const std::u16string& name)
    {
        HANDLE h = Admin(printer);
        DWORD type = 0, needed = 0;
        GetPrinterDataW(h, name.c_str(), &type, nullptr, 0, &needed);
        std::vector<BYTE> v(needed, 0);
        const DWORD err = GetPrinterDataW(h, name.c_str(), &type, v.data(), needed, &needed);
        ClosePrinter(h);
        if (err != ERROR_SUCCESS) return {0xEE};
        return v;
    }

    // Answers null when no back end gives a session, which some tests expect, so it makes no check
    // itself. Only real handles are remembered for TearDown.
    void* Open(const std::string& printer, DWORD mode = kDdmModePrinter)
    {
        void* s = m_ddm.InitializeEx(printer.c_str(), mode);
        if (s) m_sessions.push_back(s);
        return s;
    }
    void Close(void* s)
    {
        // The handle leaves the list before it is ended, so TearDown cannot end it again whatever
        // Termination answers.
        std::erase(m_sessions, s);
        EXPECT_EQ(m_ddm.Termination(s), 1);
    }
    DWORD Value(void* s, WORD id)
    {
        // A start value that no test stores, so a call that reports success without writing
        // anything is noticed in the caller's comparison.
        DWORD v = 0xDEAD;
        EXPECT_EQ(m_ddm.GetValue(s, id, &v), 1) << id;
        return v;
    }
    std::string Text(void* s, WORD id)
    {
        char text[300] = {};
        DWORD size = sizeof(text);
        EXPECT_EQ(m_ddm.GetStringData(s, id, text, &size), 1) << id;
        return text;
    }

    HMODULE m_library = nullptr;
    CDdmFunctions m_ddm;
    std::string m_source;
    std::vector<void*> m_sessions;
};

int g_escapes = 0;
// Stands in as the driver's document event entry to show whether the escape back end was tried.
// The entry is a plain function without a context argument, hence the global counter, which the
// test resets for each row.
int CountEscapes(HANDLE, HDC, int event, ULONG, PVOID, ULONG, PVOID)
{
    if (event == DOCUMENTEVENT_ESCAPE) ++g_escapes;
    // No filter: every event comes.
    return event == DOCUMENTEVENT_QUERYFILTER ? 0 : 1;
}

TEST_F(DdmAccessTest, OpensOnlyPrintersWhoseDriverNamesAUsableAccessLibrary)
{
    // Each refused row spoils one thing and leaves the rest as in the good rows, so a null session
    // can be traced to that one rule. `access` also decides the expected escape count: a printer
    // goes to exactly one of the two back ends.
    struct CRow
    {
        const char* name;
        CFamilyPrinter printer;
        bool access;
    } rows[] = {
        {"version 3 driver", {"QK three", u"QK Test Driver 3", 3}, true},
        {"version 0 driver", {"QK zero", u"QK Test Driver 0", 0}, true},
        {"printer data of another signature", {"QK other", u"QK Test Driver 3", 3, 0x1234}, false},
        {"library without a required entry point", {"QK partial", u"QK Partial Driver", 3}, false},
        {"library name with a path", {"QK path", u"QK Path Driver", 3}, false},
        {"driver the table does not name", {"QK unnamed", u"QK Unnamed Driver", 3}, false},
        {"printer data shorter than its size",
         {"QK short", u"QK Test Driver 3", 3, kSignature, {}, Id(), {}, 2000},
         false},
        {"N_Dev data beyond the block",
         {"QK ndev", u"QK Test Driver 3", 3, kSignature, {}, Id(), LongNDev()},
         false},
        {"fax addresses beyond the N_Dev block",
         {"QK fax", u"QK Test Driver 3", 3, kSignature, {}, Id(), ManyFax()},
         false},
    };
    // A module that "..\x.dll" would reach from the driver's folder.
    Install(rows[0].printer);
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                           sizeof(folder), &needed));
    // A real copy of the access library is placed where the path would lead. The "QK path" row
    // must therefore fail because of the name itself; without the copy it would pass merely
    // because the load found no file. The buffer size given above is in bytes, as the spooler
    // expects, not in characters.
    Copy(m_source + "/QKDMA.DLL", PlvMapPath(std::u16string(folder) + u"\\x.dll"));
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        Install(row.printer);
        // The hook must be in place before the open, since that is when the escapes are sent. It
        // belongs to the driver and not to the printer, and several rows share "QK Test Driver 3",
        // so it is taken off again at the end of each row.
        ASSERT_TRUE(PlvSetDocumentEventEntry(row.printer.driver.c_str(), CountEscapes));
        g_escapes = 0;
        void* s = Open(row.printer.printer);
        EXPECT_EQ(s != nullptr, row.access);
        // Without an access handle the escape back end was asked, and its open found no receiver.
        EXPECT_EQ(g_escapes > 0, !row.access);
        if (s) {
            DWORD size = 0;
            EXPECT_EQ(m_ddm.ExtractData(s, &size, nullptr), -5);
            EXPECT_EQ(size, plvddm::kDdmAccessImageSize);
            std::vector<BYTE> image(size);
            ASSERT_EQ(m_ddm.ExtractData(s, &size, image.data()), 1);
            plvddm::DdmAccessHandle h;
            // Copies the image into a properly aligned record. Its pointer fields still name
            // blocks of the open session, so the test reads plain fields only and finishes before
            // the session closes.
            std::memcpy(&h, image.data(), sizeof(h));
            EXPECT_EQ(h.DriverSignature, kSignature);
            EXPECT_EQ(h.DriverVersion, row.printer.version);
            EXPECT_EQ(h.HandleSize, plvddm::kDdmAccessImageSize);
            // One record is what NDevBlock stores, so the list in the handle was built from the
            // printer's own N_Dev block.
            EXPECT_EQ(h.FaxAddressList.Count, 1u);
            EXPECT_EQ(Value(s, 11), 7u);
            Close(s);
        }
        PlvSetDocumentEventEntry(row.printer.driver.c_str(), nullptr);
    }
}

TEST_F(DdmAccessTest, SettingsListsAndEntriesGoThroughTheLibrary)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    void* s = Open("QK three");
    ASSERT_NE(s, nullptr);
    // Values of each type, in the DEVMODE and in the N_Dev data.
    EXPECT_EQ(m_ddm.SetValue(s, 10, 42), 1);
    EXPECT_EQ(m_ddm.SetValue(s, 11, 43), 1);
    // The size counts the terminating zero: five letters and one more.
    EXPECT_EQ(m_ddm.SetStringData(s, 20, "Hello", 6), 1);
    // Sixty bytes is the size of a LOGFONTA: 28 bytes of numbers and a face name of 32 characters.
    BYTE font[60] = {1, 2, 3};
    EXPECT_EQ(m_ddm.SetLogFontData(s, 30, font, sizeof(font)), 1);
    EXPECT_EQ(Value(s, 10), 42u);
    EXPECT_EQ(Value(s, 11), 43u);
    EXPECT_EQ(Text(s, 20), "Hello");
    BYTE back[60] = {};
    DWORD size = sizeof(back);
    EXPECT_EQ(m_ddm.GetLogFontData(s, 30, back, &size), 1);
    EXPECT_EQ(std::memcmp(back, font, sizeof(font)), 0);
    DWORD v = 0;
    // Setting 20 is a string, so asking for it as a number is refused with -2 and not converted.
    EXPECT_EQ(m_ddm.GetValue(s, 20, &v), -2);
    // The fax address list always answers the empty list.
    size = 1;
    char names[8] = {};
    EXPECT_EQ(m_ddm.GetSupportNameList(s, kDdmListFaxAddresses, &size, names), -5);
    // A name list is a run of zero-terminated names closed by an empty one, and an empty list
    // still takes two bytes. The one byte offered is too small, so the call answers -5 and puts
    // the needed 2 in `size`.
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(m_ddm.GetSupportNameList(s, 9, &size, names), -19);
    EXPECT_EQ(m_ddm.UpdateDeviceOptions(s, "1.2.3.4", "public"), -12);
    // Every id the library answers for.
    DWORD idBytes = 0;
    WORD idCount = 0;
    ASSERT_EQ(m_ddm.GetSupportIDList(s, kDdmListIds, &idBytes, &idCount, nullptr), -5);
    // The size comes back in bytes while ids are 16 bits wide, hence the division by 2; `idCount`
    // must then agree with the number of elements.
    std::vector<WORD> ids(idBytes / 2);
    ASSERT_EQ(m_ddm.GetSupportIDList(s, kDdmListIds, &idBytes, &idCount, ids.data()), 1);
    EXPECT_EQ(idCount, ids.size());
    for (WORD id : {3, 10, 11, 20, 30, 374, 439})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    EXPECT_EQ(std::find(ids.begin(), ids.end(), WORD(12)), ids.end());
    // The document-marking data.
    char marking[8] = {};
    size = 2;
    // Two bytes are too few, and the call replaces them with the needed 6. The next call passes
    // the same variable and depends on that.
    EXPECT_EQ(m_ddm.GetNQDData(s, &size, marking), -5);
    EXPECT_EQ(size, 6u);
    ASSERT_EQ(m_ddm.GetNQDData(s, &size, marking), 1);
    EXPECT_STREQ(marking, "MARK!");
    // A name the library does not know adds a zero-filled record and applies to it.
    EXPECT_EQ(m_ddm.SetValue(s, 40, 5), 1);
    EXPECT_EQ(m_ddm.ApplyData(s, kDdmListWatermarks, "First", nullptr), 1);
    size = sizeof(names);
    std::vector<char> list(64, 0);
    size = DWORD(list.size());
    ASSERT_EQ(m_ddm.GetSupportNameList(s, kDdmListWatermarks, &size, list.data()), 1);
    EXPECT_EQ(std::string(list.data()), "First");
    // "First" takes indexes 0 to 4 and its zero index 5, so a zero at index 6 shows that no second
    // name follows.
    EXPECT_EQ(list[6], 0);
    // When the second call fails the list is as before.
    const std::string tooLong(40, 'n');
    // Applying an unknown name takes two calls to the library, one to add the record and one to
    // apply to it. This name does not fit, so the added record has to be taken out again.
    EXPECT_EQ(m_ddm.ApplyData(s, kDdmListWatermarks, tooLong.c_str(), nullptr), -10);
    std::vector<char> after(64, 0);
    size = DWORD(after.size());
    ASSERT_EQ(m_ddm.GetSupportNameList(s, kDdmListWatermarks, &size, after.data()), 1);
    // Compares all 64 bytes. Both buffers start zero-filled, so even bytes behind the end of the
    // list must agree.
    EXPECT_EQ(after, list);
    // A DEVMODE of another family changes nothing.
    size = 0;
    ASSERT_EQ(m_ddm.ExtractDevmode(s, &size, nullptr), -5);
    std::vector<BYTE> dm(size);
    ASSERT_EQ(m_ddm.ExtractDevmode(s, &size, dm.data()), 1);
    std::vector<BYTE> other = dm;
    // The public part is 220 bytes here, so byte 220 is the first byte of the signature. Byte 224
    // is private data behind signature and version, changed as well so that the block differs in
    // content too; setting 10 must keep its 42.
    other[220] ^= 0xFF;
    other[224] = 99;
    EXPECT_EQ(m_ddm.ReplaceDevmode(s, DWORD(other.size()), other.data()), -9);
    EXPECT_EQ(Value(s, 10), 42u);
    // An unaltered DEVMODE with one byte missing gets -8, the answer for a wrong size, as opposed
    // to -9 for wrong content.
    EXPECT_EQ(m_ddm.ReplaceDevmode(s, DWORD(dm.size()) - 1, dm.data()), -8);
}

// The image holds addresses and sizes of blocks the session owns. Were an altered one taken over,
// later calls and the closing would work on memory that is not the session's, so an image is
// accepted only as it was handed out.
TEST_F(DdmAccessTest, TakesBackOnlyItsOwnHandleImage)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    void* s = Open("QK three");
    ASSERT_NE(s, nullptr);
    std::vector<BYTE> image(plvddm::kDdmAccessImageSize);
    DWORD size = DWORD(image.size());
    ASSERT_EQ(m_ddm.ExtractData(s, &size, image.data()), 1);
    EXPECT_EQ(m_ddm.ReplaceData(s, DWORD(image.size()), image.data()), 1);
    struct CRow
    {
        const char* name;
        size_t offset;
    } rows[] = {
        {"the DEVMODE pointer", offsetof(plvddm::DdmAccessHandle, Devmode)},
        {"the DEVMODE size", offsetof(plvddm::DdmAccessHandle, DevmodeSize)},
        {"a list's count", offsetof(plvddm::DdmAccessHandle, StampList)},
        {"the library's module", offsetof(plvddm::DdmAccessHandle, AccessLibrary)},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> changed = image;
        // Flipping a bit guarantees a change whatever the field holds. Each row starts from a new
        // copy of the image, so one field at a time is wrong.
        changed[row.offset] ^= 0x40;
        EXPECT_EQ(m_ddm.ReplaceData(s, DWORD(changed.size()), changed.data()), -9);
    }
    // The content is intact here, so -8 answers the size alone. The read that follows shows that
    // the refused images left the session working.
    EXPECT_EQ(m_ddm.ReplaceData(s, 780, image.data()), -8);
    EXPECT_EQ(Value(s, 11), 7u);
}

// The first session never saves, so whatever the second one shows can have come only through the
// block and not through the printer's stores.
TEST_F(DdmAccessTest, SettingsBlockCarriesEverySettingToAnotherSession)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    void* first = Open("QK three");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(m_ddm.SetValue(first, 10, 1234), 1);
    ASSERT_EQ(m_ddm.SetStringData(first, 20, "Block", 6), 1);
    ASSERT_EQ(m_ddm.SetValue(first, 40, 9), 1);
    ASSERT_EQ(m_ddm.ApplyData(first, kDdmListWatermarks, "Stamp", nullptr), 1);
    ASSERT_EQ(m_ddm.SetNQDData(first, 8, "NEWMARK"), 1);
    DWORD size = 0;
    ASSERT_EQ(m_ddm.GetDDMSetting(first, &size, nullptr), -5);
    std::vector<BYTE> block(size);
    ASSERT_EQ(m_ddm.GetDDMSetting(first, &size, block.data()), 1);
    WORD headerSize = 0;
    std::memcpy(&headerSize, block.data(), 2);
    // The block opens with its header size in 16 bits, directly followed by the driver name at
    // offset 2. That is why changing byte 2 below turns it into another driver's block.
    EXPECT_EQ(headerSize, 280);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 2), "QK Test Driver 3");

    void* second = Open("QK three");
    ASSERT_NE(second, nullptr);
    // Another driver's block, and one cut short, change nothing.
    std::vector<BYTE> other = block;
    other[2] = 'X';
    EXPECT_EQ(m_ddm.SetDDMSetting(second, DWORD(other.size()), other.data()), -24);
    EXPECT_EQ(m_ddm.SetDDMSetting(second, DWORD(block.size()) - 3, block.data()), -10);
    // Zero is the value from the installed DEVMODE, so neither refused block has left its 1234
    // behind.
    EXPECT_EQ(Value(second, 10), 0u);
    ASSERT_EQ(m_ddm.SetDDMSetting(second, DWORD(block.size()), block.data()), 1);
    EXPECT_EQ(Value(second, 10), 1234u);
    EXPECT_EQ(Text(second, 20), "Block");
    std::vector<char> names(64, 0);
    size = DWORD(names.size());
    ASSERT_EQ(m_ddm.GetSupportNameList(second, kDdmListWatermarks, &size, names.data()), 1);
    EXPECT_EQ(std::string(names.data()), "Stamp");
    char marking[8] = {};
    size = sizeof(marking);
    ASSERT_EQ(m_ddm.GetNQDData(second, &size, marking), 1);
    EXPECT_STREQ(marking, "NEWMARK");
}

TEST_F(DdmAccessTest, ASettingsBlockThatFailsHalfWayChangesNothing)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    void* s = Open("QK three");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m_ddm.SetValue(s, 10, 1234), 1);
    ASSERT_EQ(m_ddm.ApplyData(s, kDdmListWatermarks, "Stamp", nullptr), 1);
    ASSERT_EQ(m_ddm.SetNQDData(s, 8, "OLDMARK"), 1);
    DWORD size = 0;
    ASSERT_EQ(m_ddm.GetDDMSetting(s, &size, nullptr), -5);
    std::vector<BYTE> before(size);
    ASSERT_EQ(m_ddm.GetDDMSetting(s, &size, before.data()), 1);

    // Setting 10 is taken, then setting 9999 is one the library does not know.
    const INT32 taken = 77, unknown = 5;
    // The span points at the four bytes of the argument without copying them, so it must be given
    // a named variable that outlives the writer's use of it; a temporary would leave it dangling.
    auto bytes = [](const INT32& v) { return std::span<const BYTE>(reinterpret_cast<const BYTE*>(&v), 4); };
    std::vector<BYTE> block(4096);
    plvddm::CSettingsBlockWriter writer(block.data(), DWORD(block.size()));
    writer.Header("QK Test Driver 3", kSignature);
    // The section announces two entries, which must match the two Value calls below. The known
    // setting comes first on purpose: with the unknown one in front nothing would have been
    // applied yet, and there would be nothing to undo.
    writer.SectionHead(plvddm::kDdmKindIds, 2, {});
    writer.Value(10, 0, bytes(taken));
    writer.Value(9999, 0, bytes(unknown));
    ASSERT_TRUE(writer.Finish());
    block.resize(size_t(writer.Size()));
    EXPECT_EQ(m_ddm.SetDDMSetting(s, DWORD(block.size()), block.data()), -1);

    EXPECT_EQ(Value(s, 10), 1234u);
    std::vector<BYTE> after(before.size());
    size = DWORD(after.size());
    ASSERT_EQ(m_ddm.GetDDMSetting(s, &size, after.data()), 1);
    // Comparing whole settings blocks covers the watermark list and the marking data as well as
    // setting 10, so a partial restoration would show.
    EXPECT_EQ(after, before);

    // An extraction into a buffer too small says the size it needs.
    DWORD dmSize = 0;
    ASSERT_EQ(m_ddm.ExtractDevmode(s, &dmSize, nullptr), -5);
    // One byte short is the closest miss; `given` must be raised from dmSize - 1 to dmSize so the
    // caller can retry.
    std::vector<BYTE> small(dmSize - 1);
    DWORD given = DWORD(small.size());
    EXPECT_EQ(m_ddm.ExtractDevmode(s, &given, small.data()), -5);
    EXPECT_EQ(given, dmSize);
}

TEST_F(DdmAccessTest, SavingWritesTheStoresThatAFreshSessionReads)
{
    CFamilyPrinter printer{"QK three", u"QK Test Driver 3", 3};
    // One byte more than a full chunk, so the save has to write a second chunk. The signature is
    // put in afterwards, because without it the printer would get no access session.
    printer.printerData.assign(769, 0x5A);
    std::memcpy(printer.printerData.data() + 2, &kSignature, 2);
    printer.prnId = {0x01, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Install(printer);
    // Earlier fax senders under names of their own.
    HKEY senders = nullptr;
    const std::u16string senderPath = u"Software\\Tamsa Ordell\\ZQ KVL Printer Driver\\DirectFax\\SenderInfo";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, senderPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &senders, nullptr),
              ERROR_SUCCESS);
    BYTE record[48] = {'A', 'l', 'i', 'c', 'e'};
    ASSERT_EQ(RegSetValueExW(senders, u"Alice", 0, REG_BINARY, record, sizeof(record)), ERROR_SUCCESS);
    // Five bytes are copied so that "Bob" and two zeros cover all of "Alice"; copying three would
    // leave "Bobce" in the record.
    std::memcpy(record, "Bob\0\0", 5);
    ASSERT_EQ(RegSetValueExW(senders, u"Bob", 0, REG_BINARY, record, sizeof(record)), ERROR_SUCCESS);
    RegCloseKey(senders);

    void* s = Open("QK three");
    ASSERT_NE(s, nullptr);
    // Open defaults to printer mode, and a user save asks for a session opened in user mode.
    EXPECT_EQ(m_ddm.SaveDataForUser(s), -10); // a session on the printer's defaults
    ASSERT_EQ(m_ddm.SetValue(s, 10, 77), 1);
    ASSERT_EQ(m_ddm.SetValue(s, 11, 78), 1);
    ASSERT_EQ(m_ddm.SaveData(s), 1);
    // 769 bytes: the chunks 1 (768 bytes) and 2 (1 byte), and the size.
    EXPECT_EQ(PrinterValue("QK three", u"PrinterData1").size(), 768u);
    EXPECT_EQ(PrinterValue("QK three", u"PrinterData2").size(), 1u);
    const std::vector<BYTE> total = PrinterValue("QK three", u"PrinterDataSize");
    ASSERT_EQ(total.size(), 4u);
    DWORD n = 0;
    std::memcpy(&n, total.data(), 4);
    EXPECT_EQ(n, 769u);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, senderPath.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, length = 0;
    // The save writes the sender list under numbered names and drops the earlier one, so two
    // senders end up as values 1 and 2 and "Alice" is gone as a value name.
    EXPECT_EQ(RegQueryValueExW(key, u"KVL_FAX_SENDER1", nullptr, &type, nullptr, &length), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"KVL_FAX_SENDER2", nullptr, &type, nullptr, &length), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Alice", nullptr, &type, nullptr, &length), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // The per-user key of the printer's "PRNID", made by the save of its paper margins.
    const std::u16string userKey =
        u"Software\\Tamsa Ordell\\ZQ Printer Driver Data\\01AB" + std::u16string(28, u'0');
    // The key name is the PRNID in upper-case hexadecimal: 01 and AB, then fourteen zero bytes as
    // 28 digits, 32 in all.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, userKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    Close(s);

    void* fresh = Open("QK three");
    ASSERT_NE(fresh, nullptr);
    // Setting 10 lives in the DEVMODE and setting 11 in the N_Dev block, so the two values show
    // that both stores were written.
    EXPECT_EQ(Value(fresh, 10), 77u);
    EXPECT_EQ(Value(fresh, 11), 78u);
}

TEST_F(DdmAccessTest, ABlockWriteThatFailsPartWayLeavesNoBlockBehind)
{
    CFamilyPrinter printer{"QK three", u"QK Test Driver 3", 3};
    Install(printer);
    HANDLE h = Admin(printer.printer);
    ASSERT_NE(h, nullptr);
    // Old and new blocks have the same length, three full chunks, so the size value could not tell
    // a mixture of them from a whole block. The different fill bytes would.
    const std::vector<BYTE> older(3 * 768, 0xAA), newer(3 * 768, 0xBB);
    ASSERT_EQ(plvddm::WriteChunkedData(h, u"Probe", older), ERROR_SUCCESS);
    // The second chunk of the new block cannot be written.
    int writes = 0;
    // This form takes the store's write and delete as functions, which lets the test fail one
    // chosen value while the others go to the real spooler.
    const DWORD err = plvddm::WriteChunkedData(
        u"Probe", newer,
        [&](const std::u16string& value, DWORD type, const BYTE* data, DWORD size) -> DWORD {
            if (value == u"Probe2") return ERROR_DISK_FULL;
            ++writes;
            return SetPrinterDataW(h, value.c_str(), type, data, size);
        },
        [&](const std::u16string& value) { return DeletePrinterDataW(h, value.c_str()); });
    EXPECT_EQ(err, DWORD(ERROR_DISK_FULL));
    // Refused writes are not counted, so 1 means that the writer stopped at the failure and did
    // not go on to the third chunk or the size.
    EXPECT_EQ(writes, 1);
    // New first chunk, old second and third, and the same size would read as a whole block.
    std::vector<BYTE> read;
    EXPECT_EQ(plvddm::ReadChunkedData(h, u"Probe", &read), plvddm::EReadResult::Missing);
    // A write that succeeds afterwards is read back whole.
    ASSERT_EQ(plvddm::WriteChunkedData(h, u"Probe", newer), ERROR_SUCCESS);
    ASSERT_EQ(plvddm::ReadChunkedData(h, u"Probe", &read), plvddm::EReadResult::Found);
    EXPECT_EQ(read, newer);
    ClosePrinter(h);
}

TEST_F(DdmAccessTest, NamesTheAccessLibraryFromTheModuleOrTheTable)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    HANDLE h = Admin("QK three");
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> info(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, info.data(), DWORD(info.size()), &needed));
    ClosePrinter(h);
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
    // The driver record's strings lie inside `info`, so they are copied out. `pDependentFiles` is
    // a list of zero-terminated names, and the conversion takes just the first; this relies on
    // Install naming the "TBL" file ahead of the two modules.
    const std::u16string config = driver->pConfigFile, tbl = driver->pDependentFiles;
    struct CRow
    {
        const char* name;
        DWORD version;
        std::u16string environment, driver;
        std::string expected;
    } rows[] = {
        {"another environment: the module's string", 3, u"Windows NT x86", u"No Such Driver", "QKDMA.DLL"},
        {"this environment: the table", 3, u"Windows x64", u"QK Test Driver 3", "QKDMA.DLL"},
        {"version 0: the table", 0, u"Windows NT x86", u"QK Test Driver 0", "QKDMA.DLL"},
        {"not in the table", 3, u"Windows x64", u"QK Unnamed Driver", ""},
        {"a name with a path", 2, u"Windows x64", u"QK Path Driver", ""},
    };
    // The first row uses a driver name the table lacks, so its answer can come only from the
    // module's string. The version 0 row names a foreign environment as well but still goes to the
    // table, because the module is asked for versions 2 and 3 only. A missing name and a refused
    // one both come out empty.
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plvddm::AccessLibraryName(row.version, row.environment, config, tbl, row.driver),
                  row.expected);
    }
}

TEST_F(DdmAccessTest, DocumentPropertiesFileCarriesTheBlocks)
{
    struct CRow
    {
        const char* name;
        CFamilyPrinter printer;
        // Where the private part starts in the extracted DEVMODE. The version 0 printer stores 212
        // public bytes but hands out 148: the two 32-character names take one byte per character
        // instead of two, which saves 64.
        DWORD privateAt;
        const char* tag; // the extraction the DM version chooses
    } rows[] = {
        {"DM version 0x5200", {"QK three", u"QK Test Driver 3", 3}, 220, "QKDX"},
        {"DM version below 0x5200", {"QK zero", u"QK Test Driver 0", 0}, 148, "QKDP"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        Install(row.printer);
        void* s = Open(row.printer.printer);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(m_ddm.SetValue(s, 11, 21), 1);
        DWORD size = 0;
        ASSERT_EQ(m_ddm.ExtractDevmodeEx(s, &size, nullptr, kDdmDevmodeWithFile, nullptr), -5);
        std::vector<BYTE> dm(size);
        ASSERT_EQ(m_ddm.ExtractDevmodeEx(s, &size, dm.data(), kDdmDevmodeWithFile, nullptr), 1);
        // The file's name stands as zero-terminated text 16 bytes into the private part, behind
        // signature, version and margins flag.
        const std::string file(reinterpret_cast<const char*>(dm.data() + row.privateAt + 16));
        const std::string host = PlvMapPath(Wide(file));
        // The file carries setting values, which may be passwords, so nobody but its owner may
        // read or write it. The mask leaves out mode bits that are not permissions.
        EXPECT_NE(file.find("\\ddm"), std::string::npos) << file;
        EXPECT_EQ(std::filesystem::status(host).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::vector<char> tag(4, 0);
        FILE* f = std::fopen(host.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fread(tag.data(), 1, 4, f), 4u);
        std::fclose(f);
        EXPECT_EQ(std::string(tag.data(), 4), row.tag);
        // The session's own setting is as it was.
        EXPECT_EQ(Text(s, 374), "");
        // The file's blocks come back with the DEVMODE that names it.
        ASSERT_EQ(m_ddm.SetValue(s, 11, 99), 1);
        ASSERT_EQ(m_ddm.ReplaceDevmodeEx(s, DWORD(dm.size()), dm.data(), 0, nullptr), 1);
        // The file was made while setting 11 was 21, and the session was then changed to 99. The
        // setting is kept in N_Dev and not in the DEVMODE, so 21 can return only from the file.
        EXPECT_EQ(Value(s, 11), 21u);
        Close(s);
        // Closing the session deletes the file, so an extracted DEVMODE that names it must be used
        // before then.
        EXPECT_FALSE(std::filesystem::exists(host));
    }
}

TEST_F(DdmAccessTest, UserSessionsKeepTheirBlocksInTheUsersKey)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    void* user = Open("QK three", kDdmModeUser);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(m_ddm.SetValue(user, 11, 55), 1);
    ASSERT_EQ(m_ddm.SetValue(user, 50, 3), 1);
    ASSERT_EQ(m_ddm.SaveDataForUser(user), 1);
    Close(user);
    void* again = Open("QK three", kDdmModeUser);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Value(again, 11), 55u);
    EXPECT_EQ(Value(again, 50), 3u);
    void* printer = Open("QK three", kDdmModePrinter);
    ASSERT_NE(printer, nullptr);
    // The printer's own N_Dev block still holds the installed 7, so the user's save of 55 did not
    // reach it.
    EXPECT_EQ(Value(printer, 11), 7u);
}

TEST_F(DdmAccessTest, FontTableIsStoredInTheDriversForm)
{
    struct CRow
    {
        const char* name;
        CFamilyPrinter printer;
    } rows[] = {{"version 3", {"QK three", u"QK Test Driver 3", 3}},
                {"version 0", {"QK zero", u"QK Test Driver 0", 0}}};
    // Names in pairs, each ended by a zero, and an empty name at the end. The literal's own
    // terminator supplies that last zero and `sizeof` counts it: 6 + 10 + 6 + 6 + 1 = 29 bytes.
    const char pairs[] = "Arial\0Helvetica\0Times\0Roman\0";
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        Install(row.printer);
        void* s = Open(row.printer.printer);
        ASSERT_NE(s, nullptr);
        // Filled with ones so that the two zeros of an empty table are seen to be written by the
        // call.
        char empty[4] = {1, 1, 1, 1};
        DWORD size = sizeof(empty);
        ASSERT_EQ(m_ddm.GetFontTable(s, &size, empty), 1);
        EXPECT_EQ(empty[0], 0);
        EXPECT_EQ(empty[1], 0);
        EXPECT_EQ(m_ddm.SetFontTable(s, 5, "Arial"), -10); // no empty string within the size
        ASSERT_EQ(m_ddm.SetFontTable(s, sizeof(pairs), pairs), 1);
        ASSERT_EQ(m_ddm.SetValue(s, 10, 5), 1);
        ASSERT_EQ(m_ddm.SaveData(s), 1);
        Close(s);
        void* fresh = Open(row.printer.printer);
        ASSERT_NE(fresh, nullptr);
        std::vector<char> back(sizeof(pairs));
        size = DWORD(back.size());
        ASSERT_EQ(m_ddm.GetFontTable(fresh, &size, back.data()), 1);
        EXPECT_EQ(std::memcmp(back.data(), pairs, sizeof(pairs)), 0);
        EXPECT_EQ(Value(fresh, 10), 5u);
        Close(fresh);
    }
    // The newer driver keeps wide text in its printer data.
    const std::vector<BYTE> stored = PrinterValue("QK three", u"FontSubTable1");
    ASSERT_GE(stored.size(), 4u);
    // In UTF-16 the "A" of "Arial" is stored as 0x41 0x00; narrow text would have "r" in the
    // second byte. The session takes and returns narrow text, so the conversion happens on the way
    // to the store and back.
    EXPECT_EQ(stored[0], 'A');
    EXPECT_EQ(stored[1], 0);
}

TEST_F(DdmAccessTest, RegistryListsTakeOnlyRecordsOfTheirSize)
{
    Install({"QK three", u"QK Test Driver 3", 3});
    const std::u16string stamps =
        u"Software\\Tamsa Ordell\\ZQ Printer Driver Data\\" + std::u16string(32, u'1') + u"\\Stamps";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, stamps.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // A watermark record of this family is 36 bytes. Both values are written before the session
    // opens, since that is when the lists are read.
    BYTE good[36] = {'G', 'o', 'o', 'd'};
    BYTE odd[10] = {'O', 'd', 'd'};
    ASSERT_EQ(RegSetValueExW(key, u"Good", 0, REG_BINARY, good, sizeof(good)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Odd", 0, REG_BINARY, odd, sizeof(odd)), ERROR_SUCCESS);
    RegCloseKey(key);
    void* s = Open("QK three");
    ASSERT_NE(s, nullptr);
    std::vector<char> names(64, 0);
    DWORD size = DWORD(names.size());
    ASSERT_EQ(m_ddm.GetSupportNameList(s, kDdmListWatermarks, &size, names.data()), 1);
    EXPECT_EQ(std::string(names.data()), "Good");
    // "Good" ends at index 4, so the zero at index 5 closes the list and the 10-byte "Odd" was
    // left out.
    EXPECT_EQ(names[5], 0);
    // A deleted entry leaves its store at the save.
    ASSERT_EQ(m_ddm.DeleteData(s, kDdmListWatermarks, "Good", nullptr), 1);
    ASSERT_EQ(m_ddm.SaveData(s), 1);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, stamps.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, length = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Good", nullptr, &type, nullptr, &length), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // Clearing a whole list is refused for watermarks with -19 and accepted for fax addresses, so
    // the kind decides and not whether the list has entries.
    EXPECT_EQ(m_ddm.DeleteAllData(s, kDdmListWatermarks), -19);
    EXPECT_EQ(m_ddm.DeleteAllData(s, kDdmListFaxAddresses), 1);
}

// Checks the block arithmetic by itself, without the fixture: no library is loaded and no printer
// installed.
TEST(DdmAccessBlocksTest, ChunksAndBlockSizesHoldTogether)
{
    struct CRow
    {
        const char* name;
        DWORD total;
        bool fits;
        DWORD chunks;
    } rows[] = {{"empty", 0, true, 0},
                {"one full chunk", 768, true, 1},
                {"one byte more", 769, true, 2},
                {"99 chunks", 99 * 768, true, 99},
                {"one chunk too many", 99 * 768 + 1, false, 0}};
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        DWORD chunks = 0;
        // The count is the total divided by 768 and rounded up, with 99 as the limit. 99 * 768 =
        // 76032 bytes still fit; one more would need a hundredth chunk and is refused, so `chunks`
        // is compared only for totals that fit.
        EXPECT_EQ(plvddm::ChunkCount(row.total, &chunks), row.fits);
        if (row.fits) {
            EXPECT_EQ(chunks, row.chunks);
        }
    }
    std::vector<BYTE> joined;
    // The parts must add up to the stated total exactly: 768 + 2 = 770 is not 769. Surplus bytes
    // are refused, not cut off.
    EXPECT_FALSE(plvddm::JoinChunks(769, {std::vector<BYTE>(768), std::vector<BYTE>(2)}, &joined));
    std::vector<BYTE> head(768, 0x11);
    // A different first byte lets the comparison notice chunks joined in the wrong order.
    head[0] = 0x01;
    EXPECT_TRUE(plvddm::JoinChunks(769, {head, std::vector<BYTE>(1, 0x22)}, &joined));
    std::vector<BYTE> whole = head;
    whole.push_back(0x22);
    EXPECT_EQ(joined, whole);
    // A size field that claims more than the block holds.
    std::vector<BYTE> block(24 + 10, 0);
    // Version 3 data starts at 24, so this block of 34 bytes holds 10. A claim of 11 is refused
    // and a claim of 10, which ends exactly at the block's end, is taken.
    DWORD claimed = 11, size = 0;
    std::memcpy(block.data() + 20, &claimed, 4);
    EXPECT_FALSE(plvddm::BlockDataSize(block, plvddm::NDevShape(3), &size));
    claimed = 10;
    std::memcpy(block.data() + 20, &claimed, 4);
    EXPECT_TRUE(plvddm::BlockDataSize(block, plvddm::NDevShape(3), &size));
    EXPECT_FALSE(plvddm::BlockDataSize(std::vector<BYTE>(10), plvddm::NDevShape(0), &size));
    EXPECT_FALSE(plvddm::FaxAddressesFit(std::vector<BYTE>(8 + 12), 8, 12, 2));
    // "C:x.dll" has no separator but still names a drive, so looking for slashes alone would let
    // it through; the forward slash counts as a separator too.
    for (const char* name : {"..\\x.dll", "C:x.dll", "a/b.dll", "..", ""})
        EXPECT_FALSE(plvddm::IsBareFileName(name)) << name;
    EXPECT_TRUE(plvddm::IsBareFileName("QKDMA.DLL"));
}

} // namespace
