/*
 * Drives the escapes against a sample printer or a small device description built by ModelText,
 * mostly through OEMEscape, the way an application's call arrives. The fixture's helpers pack
 * bytes, send them and return the raw answer; the tests then compare buffers, renderer parameters
 * and the context's escapeState. Private escapes first need the gate opened on the same device
 * context, and options of the printer are set before that context is created. Where a real session
 * is needed, a spool job is started, a page is opened and sent, and the document is ended in that
 * order. Some tests write context fields directly to reach states the sample does not have.
 */
#include "render/engine/escape/XLEscape.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/test_printers.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/scramble.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Spells out the little-endian order in which the handlers read their input, whatever the host's
// order is.
Bytes U32(DWORD v)
{
    return Bytes{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                 static_cast<BYTE>(v >> 24)};
}

// The packet shared by the gate and the layout escape: the u32 size 8, then command and value as
// u16. Packet8(4868, 2), for example, asks for 2-up.
Bytes Packet8(WORD command, WORD value)
{
    Bytes b = U32(8);
    b.push_back(static_cast<BYTE>(command));
    b.push_back(static_cast<BYTE>(command >> 8));
    b.push_back(static_cast<BYTE>(value));
    b.push_back(static_cast<BYTE>(value >> 8));
    return b;
}

// Copies instead of casting, because the gate's description puts u32 values at offsets such as 6
// and 10, which are not aligned.
DWORD ReadU32(const BYTE* p)
{
    DWORD v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// A description of the tests' own over the sample printer's device data: a monochrome or colour
// device whose N-up and colour features may or may not be customised, with its own copy limit and
// text limits.
struct CModel
{
    // The tests fill this structure by position, so the order of the fields is part of its use.
    // The text goes straight into the description as the colour device keyword; "MONO" gives a
    // device without page colour.
    std::string color = "COLOR";
    // An empty flag writes no customisation lines for the feature; "NotChange" fixes it, and
    // another text customises it without fixing it.
    std::string nupFlag;
    std::string colorFlag;
    // The two limits are text because they are pasted into the description, which also lets a test
    // give values out of range.
    std::string copiesMax = "999";
    // The length limit for the job-owner text.
    std::string joauLength = "32";
};

// Puts a whole device description together from the fields of CModel. Features the model lacks,
// such as an image order, matter as well: the tests rely on an absent feature counting as
// customisable.
std::string ModelText(const CModel& m)
{
    // The administrator's customisation: a flagged feature keeps its customised default.
    auto flag = [](const std::string& f, const char* option) {
        // Both lines come together or not at all, so an unflagged feature looks as if no
        // administrator had touched it.
        return f.empty() ? std::string()
                         : "    *CustomizeFlag: " + f + "\n    *CustomizedDefault: " + option + "\n";
    };
    // The header line is needed as soon as one of the two features carries a flag.
    const bool customised = !m.nupFlag.empty() || !m.colorFlag.empty();
    // The page language defaults to PCL and the feature set to ZQ, the combination under which
    // XLCheckPrivateFunction offers the job-owner functions. Tests on this model therefore need
    // not set those options.
    return std::string(customised ? "*CustomizedDriver: True\n" : "") +
           "*ModelName: \"Escape Fixture\"\n*RMColorDevice: " + m.color +
           "\n"
           "*Feature: PDLKind\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DefaultOption: PCL\n"
           "    *Option: PCL\n    {\n    }\n    *Option: PS\n    {\n    }\n}\n"
           "*Feature: PaperSize\n{\n    *OEMDataType: TEMPORARY\n    *GPDKeywordMap: PaperSize\n    *DdmMap: 8\n"
           "    *InputType: PickOne\n    *DefaultOption: A4\n    *Option: A4\n    {\n        *GPDKeywordMap: A4\n"
           "        *DdmMap: 9\n        *dmPaperSize: 9\n        *PageDimensions: PAIR(9921, 14031)\n"
           "        *PrintableArea: PAIR(9441, 13551)\n        *PrintableOrigin: PAIR(240, 240)\n    }\n}\n"
           "*Feature: Orientation\n{\n    *OEMDataType: TEMPORARY\n    *GPDKeywordMap: Orientation\n"
           "    *InputType: PickOne\n    *DdmMap: 7\n    *DefaultOption: Portrait\n    *Option: Portrait\n    {\n"
           "        *GPDKeywordMap: PORTRAIT\n        *DdmMap: 1\n    }\n}\n"
           "*Feature: Resolution\n{\n    *OEMDataType: TEMPORARY\n    *GPDKeywordMap: Resolution\n    *DdmMap: 20\n"
           "    *InputType: PickOne\n    *DefaultOption: 600\n    *Option: 600\n    {\n        *GPDKeywordMap: DPI600\n"
           "        *DdmMap: 600\n    }\n}\n"
           "*Feature: pfsst_FeatureSet\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n"
           "    *DefaultOption: ZQ\n    *Option: Standard\n    {\n    }\n    *Option: ZQ\n    {\n    }\n}\n"
           "*Feature: Duplex\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DdmMap: 16\n"
           "    *DefaultOption: None\n    *Option: None\n    {\n        *DdmMap: 1\n    }\n"
           "    *Option: DuplexLongEdge\n    {\n        *DdmMap: 2\n    }\n"
           "    *Option: DuplexShortEdge\n    {\n        *DdmMap: 3\n    }\n}\n"
           "*Feature: MultipleUp\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DdmMap: 295\n" +
           flag(m.nupFlag, "None") +
           "    *DefaultOption: None\n    *Option: None\n    {\n        *DdmMap: 1\n    }\n"
           "    *Option: 2Up\n    {\n        *DdmMap: 2\n    }\n    *Option: 4Up\n    {\n        *DdmMap: 4\n    }\n}\n"
           "*Feature: OutputColor\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DdmMap: 270\n" +
           flag(m.colorFlag, "Auto") +
           "    *DefaultOption: Auto\n    *Option: Auto\n    {\n        *DdmMap: 0\n    }\n"
           "    *Option: Color\n    {\n        *DdmMap: 2\n    }\n    *Option: Gray\n    {\n        *DdmMap: 1\n    }\n}\n"
           "*Feature: Copies\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Integer\n    *DdmMap: 12\n"
           "    *MinValue: 1\n    *MaxValue: " +
           m.copiesMax +
           "\n    *DefaultOption: 1\n}\n"
           "*Feature: PJLInfo\n{\n    *Option: JOAU\n    {\n        *MaxLength: " +
           m.joauLength + "\n    }\n}\n";
}

// Builds a new sample printer for each test, so options set by one test do not reach the next.
class XLEscapeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // An empty input goes out as a null pointer with size 0, and so does a missing or empty
    // output. The size of *out is what the escape is told it may write, so tests choose it to
    // probe the limits.
    LONG Esc(plvrendertest::CDeviceContext& dc, ULONG code, const Bytes& in, Bytes* out = nullptr)
    {
        return OEMEscape(dc.Surface(), code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : const_cast<BYTE*>(in.data()),
                         out ? static_cast<ULONG>(out->size()) : 0, out && !out->empty() ? out->data() : nullptr);
    }
    // Passes the code as four bytes although the query reads two, as an application holding an int
    // would.
    LONG Query(plvrendertest::CDeviceContext& dc, WORD code) { return Esc(dc, kXLEscQuerySupport, U32(code)); }
    // The second number is the function to describe for kXLGateDescribe; the other commands do not
    // use it.
    LONG Gate(plvrendertest::CDeviceContext& dc, WORD command, WORD value = 0, Bytes* out = nullptr)
    {
        return Esc(dc, kXLPescPrivateGate, Packet8(command, value), out);
    }
    // Appends the terminating NUL, so an empty text is still an input of one byte and differs from
    // no input at all.
    LONG Text(plvrendertest::CDeviceContext& dc, ULONG code, const std::string& text)
    {
        Bytes in(text.begin(), text.end());
        in.push_back(0);
        return Esc(dc, code, in);
    }

    // Tests create their device contexts as locals, which are therefore gone before this member is
    // destroyed.
    plvtest::CSampleDdm m_sample;
};

// Asks about each code twice, with the gate closed and then open, to show that only the private
// family other than the gate itself changes its answer.
TEST_F(XLEscapeTest, QueryEscSupportAnswersEachCodeByWhatTheContextOffersNow)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    // The answer for PASSTHROUGH depends on the sample's configuration, so the expectation is
    // taken from the parameter instead of being fixed.
    const bool passThrough = XLGetEffectiveParam(dc.Context(), 1358, kXLTypeFlag, 4) == 1;
    struct CRow
    {
        WORD code;
        // The expected answers before and after the gate is opened.
        LONG closed, open;
    };
    // The last rows are codes without support. 4213 is among them although the function table has
    // a row for it, since the query goes by the codes that have a handler.
    const CRow rows[] = {
        {20, 4209, 4209},  {17, 999, 999},   {19, passThrough ? 1 : 0, passThrough ? 1 : 0},
        {4209, 1, 1},      {4211, 0, 1},     {4212, 0, 1},
        {4216, 0, 1},      {4224, 0, 1},     {4230, 0, 1},
        {4210, 0, 1},      {20481, 1, 1},    {20521, 1, 1},
        {20532, 1, 1},     {20548, 1, 1},    {20482, 0, 0},
        {4213, 0, 0},      {12345, 0, 0},
    };
    for (const CRow& row : rows) EXPECT_EQ(Query(dc, row.code), row.closed) << row.code;
    // An assertion, because the second round means nothing if the gate stays closed.
    ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
    for (const CRow& row : rows) EXPECT_EQ(Query(dc, row.code), row.open) << row.code << " with the gate open";
    // No input, or one byte: no code to ask about.
    EXPECT_EQ(Esc(dc, kXLEscQuerySupport, {}), -1);
    // The byte 20 would be GETTECHNOLOGY, but a code takes two bytes.
    EXPECT_EQ(Esc(dc, kXLEscQuerySupport, Bytes{20}), -1);

    // Without a renderer context.
    SURFOBJ empty{};
    // These calls go to XLDrvEscape directly with a surface that has no context. The query still
    // answers by code: 0 for the copy count, -1 for a private code, and the usual answers for
    // GETTECHNOLOGY and the document-event codes.
    const Bytes copies = U32(17), gate = U32(4211), tech = U32(20), kvl = U32(20481);
    EXPECT_EQ(XLDrvEscape(&empty, kXLEscQuerySupport, 4, copies.data(), 0, nullptr), 0);
    EXPECT_EQ(XLDrvEscape(&empty, kXLEscQuerySupport, 4, gate.data(), 0, nullptr), -1);
    EXPECT_EQ(XLDrvEscape(&empty, kXLEscQuerySupport, 4, tech.data(), 0, nullptr), 4209);
    EXPECT_EQ(XLDrvEscape(&empty, kXLEscQuerySupport, 4, kvl.data(), 0, nullptr), 1);
    // Cleared first, so that the error checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(XLDrvEscape(&empty, kXLEscGetTechnology, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Checks the smallest output for GETTECHNOLOGY and how SETCOPYCOUNT bends a request into the
// permitted range.
TEST_F(XLEscapeTest, StandardEscapesAnswerTheirSizesAndLimits)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    // GETTECHNOLOGY: four bytes cannot hold the name and its terminator.
    Bytes four(4, 0xEE), five(5, 0xEE);
    SetLastError(0);
    EXPECT_EQ(Esc(dc, kXLEscGetTechnology, {}, &four), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The fill value shows that the refused call wrote nothing, not even a part of the name.
    EXPECT_EQ(four, Bytes(4, 0xEE));
    EXPECT_EQ(Esc(dc, kXLEscGetTechnology, {}, &five), 1);
    // The length is given to the string's constructor because the terminator belongs to the
    // comparison; without it the text would end at the NUL.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(five.data()), 5), std::string("PCL6\0", 5));

    // SETCOPYCOUNT against the sample's "*MaxValue:" of 9999.
    struct CCopies
    {
        DWORD asked, set;
    };
    // 0 is raised to 1, 500 passes, and the two large counts are cut to 9999. 0xFFFFFFFF shows
    // that the count is read as unsigned and not as -1.
    for (const CCopies row : {CCopies{0, 1}, CCopies{500, 500}, CCopies{12000, 9999}, CCopies{0xFFFFFFFF, 9999}}) {
        Bytes out(4, 0);
        EXPECT_EQ(Esc(dc, kXLEscSetCopyCount, U32(row.asked), &out), 1) << row.asked;
        EXPECT_EQ(ReadU32(out.data()), row.set) << row.asked;
        // The output buffer and the stored copy parameter must agree, since the caller relies on
        // the answered number.
        EXPECT_EQ(XLGetParam(dc.Context(), 12, kXLTypeShort), row.set) << row.asked;
    }
    // Three bytes do not make a u32; the answer is -1 and not a count of 5.
    EXPECT_EQ(Esc(dc, kXLEscSetCopyCount, Bytes{5, 0, 0}), -1);
    EXPECT_EQ(Esc(dc, kXLEscSetCopyCount, {}), -1);
}

// Follows the gate from closed to open and back, and checks a distinct error for each kind of bad
// packet.
TEST_F(XLEscapeTest, PrivateGateOpensClosesDescribesAndIdentifies)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    // Every private code but the gate and the marking data waits for the gate.
    for (const ULONG code : {kXLPescSetPageColorMode, kXLPescLayout, kXLPescJobOwner, kXLPescDocName})
        EXPECT_EQ(Esc(dc, code, Packet8(4868, 2)), 0) << code;
    Bytes id(4, 0);
    EXPECT_EQ(Gate(dc, kXLGateIdentify, 0, &id), 1);
    EXPECT_EQ(ReadU32(id.data()), kXLDriverFamilyId);
    // Reads the same four bytes as text, which pins the byte order of the identifier and not just
    // its value.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id.data()), 4), "ZQXL");
    Bytes three(3, 0);
    // One byte short of a u32.
    EXPECT_EQ(Gate(dc, kXLGateIdentify, 0, &three), -1);

    // Wrong sizes and commands.
    EXPECT_EQ(Esc(dc, kXLPescPrivateGate, Bytes(7, 0)), -4);
    // The packet keeps its 8 bytes, but its size field claims 9: the field is checked as well as
    // the real length.
    Bytes nine = Packet8(kXLGateOpen, 0);
    nine[0] = 9;
    EXPECT_EQ(Esc(dc, kXLPescPrivateGate, nine), -4);
    EXPECT_EQ(Gate(dc, 77), -2);
    // None of the refused packets may have opened the gate by accident, the one carrying the open
    // command included.
    EXPECT_EQ(dc.Context()->escapeState.gateOpen, 0u);

    ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
    // Exactly 18 bytes, so the zero in the leading size field is accepted.
    Bytes row(18, 0);
    EXPECT_EQ(Gate(dc, kXLGateDescribe, 4356, &row), 1);
    // The escape number lies at byte 4, behind the size field: function 4356 is carried by escape
    // 4212.
    EXPECT_EQ(row[4] | (row[5] << 8), 4212);
    // 799 loses the bits 0xC where parameter 4103 is off and becomes 787, so the expectation
    // depends on the sample.
    const DWORD layoutCaps = XLGetParamFlag(dc.Context(), 4103) ? 799u : (799u & ~0xCu);
    EXPECT_EQ(ReadU32(row.data() + 6), layoutCaps);
    EXPECT_EQ(ReadU32(row.data() + 10), 139u);
    // One byte too few gives -4 for the size, although the function itself exists.
    Bytes small(17, 0);
    EXPECT_EQ(Gate(dc, kXLGateDescribe, 4356, &small), -4);
    // 4999 has no row in the function table, which gives -3, unlike an unknown gate command with
    // -2.
    EXPECT_EQ(Gate(dc, kXLGateDescribe, 4999, &row), -3);
    EXPECT_EQ(Gate(dc, kXLGateDescribe, 4356, nullptr), -1);
    EXPECT_EQ(Gate(dc, kXLGateClose), 1);
    EXPECT_EQ(dc.Context()->escapeState.gateOpen, 0u);
}

// Sends valid and invalid layout commands and looks at the overrides they leave in the context.
TEST_F(XLEscapeTest, LayoutEscapeSetsOverridesAndRefusesWhatItDoesNotKnow)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
    // A reference to the live state, so each expectation sees the effect of the call before it.
    const XLPrivateEscapeState& e = dc.Context()->escapeState;
    // 3 is not among the accepted counts 1, 2, 4, 8, 9, 16 and 32, and the refusal must not leave
    // a partial override.
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4868, 3)), -5);
    EXPECT_EQ(e.nupOverride, -1);
    // Counts above 2 take image order 3; the 2-up request further down switches it to 1.
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4868, 9)), 1);
    EXPECT_EQ(e.nupOverride, 9);
    EXPECT_EQ(e.imageOrderOverride, 3);
    EXPECT_EQ(e.nupOrientationOverride, 1);
    EXPECT_EQ(e.override296, 0);
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4868, 2)), 1);
    EXPECT_EQ(e.imageOrderOverride, 1);
    // The value 0 removes the whole group of overrides, parameter 296 included, and not just the
    // count.
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4868, 0)), 1);
    EXPECT_EQ(e.nupOverride, -1);
    EXPECT_EQ(e.override296, kXLNoOverride);

    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4866, 4881)), 1);
    EXPECT_EQ(e.duplexOverride, 1);
    // 4890 lies beyond 4884, the last duplex value known to the escape.
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4866, 4890)), -5);
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4866, 4884)), 1);
    EXPECT_EQ(e.duplexOverride, kXLNoOverride);
    Bytes duplex(2, 0);
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4865, 0), &duplex), 1);
    // Parameter 16 is 1 here, which the escape answers as 4880 + 1.
    EXPECT_EQ(duplex[0] | (duplex[1] << 8), 4881);
    // The get commands report a missing output as a wrong size, -4, and not as the -1 of a missing
    // input.
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4865, 0)), -4);
    Bytes nup(2, 0);
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4867, 0), &nup), 1);
    // The sample prints one page per sheet, and the overrides tried above have been removed.
    EXPECT_EQ(nup[0] | (nup[1] << 8), 1);
    EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4999, 0)), -3);
    EXPECT_EQ(Esc(dc, kXLPescLayout, Bytes(7, 0)), -4);
}

// Calls XLDirectBltSequence itself, without image data, to follow the bookkeeping piece by piece.
TEST_F(XLEscapeTest, DirectTransferKeepsItsCountAcrossAWrongPiece)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    // Opens a transfer of 300 bytes with its first 100. The counter of a new context stands at 0,
    // so the first identifier is 1.
    const WORD id = XLDirectBltSequence(pdev, 300, 0, 100, 0);
    EXPECT_EQ(id, 1);
    // Offset 150 does not continue at byte 100 and is refused; the transfer must survive this, as
    // the next line proves with the right offset.
    EXPECT_EQ(XLDirectBltSequence(pdev, 300, 150, 100, id), 0);
    EXPECT_EQ(XLDirectBltSequence(pdev, 300, 100, 100, id), id);
    EXPECT_EQ(XLDirectBltSequence(pdev, 300, 200, 150, id), 0); // beyond the total
    // The refused piece did not count, so 200 bytes are done and these last 100 complete the 300.
    // The identifier is answered once more while the context already forgets the transfer.
    EXPECT_EQ(XLDirectBltSequence(pdev, 300, 200, 100, id), id);
    EXPECT_EQ(pdev->escapeState.currentTransfer, 0);
    // A new transfer must start at offset 0 with identifier 0; the counter wraps to 1.
    EXPECT_EQ(XLDirectBltSequence(pdev, 10, 5, 5, 0), 0);
    // Sets the counter to its highest value by hand to reach the wrap without 16383 transfers. The
    // single piece of 10 bytes both opens and ends its transfer.
    pdev->escapeState.directCounter = 0x3FFF;
    EXPECT_EQ(XLDirectBltSequence(pdev, 10, 0, 10, 0), 1);
}

// The gate is never opened here: the marking data are taken without it.
TEST_F(XLEscapeTest, MarkingDataAreKeptAsACopyAndAnsweredBack)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    // The packet is the u32 count 5 followed by exactly five bytes.
    Bytes in = U32(5);
    for (BYTE b : {1, 2, 3, 4, 5}) in.push_back(b);
    EXPECT_EQ(Esc(dc, kXLPescNqdInteraction, in), 1);
    Bytes size(4, 0);
    // The reading escape takes a u16 selector: 0 asks for the size and 1 for the bytes, so a
    // caller can learn how large a buffer to bring.
    EXPECT_EQ(Esc(dc, kXLKvlGetNqdData, Bytes{0, 0}, &size), 1);
    EXPECT_EQ(ReadU32(size.data()), 5u);
    Bytes data(5, 0), wrong(4, 0);
    EXPECT_EQ(Esc(dc, kXLKvlGetNqdData, Bytes{1, 0}, &data), 1);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5}));
    // Four bytes for five of data are refused and not filled in part.
    EXPECT_EQ(Esc(dc, kXLKvlGetNqdData, Bytes{1, 0}, &wrong), -1);
    // A count larger than the bytes that follow, or above the limit.
    Bytes shortInput = U32(6);
    // Announces six bytes and brings five.
    shortInput.insert(shortInput.end(), 5, 0);
    EXPECT_EQ(Esc(dc, kXLPescNqdInteraction, shortInput), -4);
    // 0xFFFD is one above the largest permitted count.
    EXPECT_EQ(Esc(dc, kXLPescNqdInteraction, U32(0xFFFD)), -4);
    // The size is consistent, but a count of 1 to 3 is refused with -1, and the five bytes kept
    // before are gone as well.
    Bytes two = U32(2);
    two.insert(two.end(), 2, 9);
    EXPECT_EQ(Esc(dc, kXLPescNqdInteraction, two), -1);
    EXPECT_EQ(dc.Context()->markingData, nullptr);
}

// Overrides take effect at the next session start, seen through the renderer's parameters.
// PASSTHROUGH bytes reach the page as they stand: a rectangle fill of the device's own command
// language, 300 by 150 units in the page's units of 600 an inch, shows as a black mark of that
// size.
TEST_F(XLEscapeTest, PassThroughBytesDrawTheirMark)
{
    // Set before the context is created, so that the context finds pass-through switched on and
    // the query below answers 1.
    m_sample.Manager().SetOptionString("PassThrough", "On");
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    ASSERT_EQ(Query(dc, kXLEscPassThrough), 1);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "pass-through");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Pass-through", job.Id()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
    // The first sequence puts the cursor at 600, 600, one inch in from each edge of the coordinate
    // system, and the second fills the rectangle from there.
    const std::string command = "\x1B*p600x600Y\x1B*c300a150b0P";
    // The data begin with their length as a u16. The command has 24 bytes, so the high byte can be
    // a plain 0.
    Bytes in = {static_cast<BYTE>(command.size()), 0};
    in.insert(in.end(), command.begin(), command.end());
    // The answer counts the 24 command bytes and leaves out the two of the length.
    EXPECT_EQ(Esc(dc, kXLEscPassThrough, in), static_cast<LONG>(command.size()));
    // A count beyond the bytes given is refused and writes nothing.
    Bytes tooShort = in;
    // Claims 25 bytes where 24 follow. If anything of this call reached the page, the measurements
    // below could show it.
    tooShort[0] = static_cast<BYTE>(command.size() + 1);
    EXPECT_EQ(Esc(dc, kXLEscPassThrough, tooShort), -1);
    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
    const std::string path = job.Path();
    (void)job.Finish();
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, 150);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const plvrendertest::CRenderedPage& page = rendering.pages[0];
    ASSERT_FALSE(page.blank);
    // 300 by 150 units at 600 an inch: 75 by 37.5 pixels at 150 dpi, solid black.
    EXPECT_NEAR(static_cast<double>(page.right - page.left + 1), 75, 2);
    // The edges are inclusive, hence the + 1. Two pixels of tolerance cover the half pixel in 37.5
    // and the rasteriser's rounding.
    EXPECT_NEAR(static_cast<double>(page.bottom - page.top + 1), 37.5, 2);
    // The area is 2812.5 pixels with 8 per cent of play, which tells a filled rectangle from a
    // mere outline of the same size.
    EXPECT_NEAR(static_cast<double>(page.marked), 75.0 * 37.5, 75.0 * 37.5 * 0.08);
    // The sum of the three colour values is 0 for pure black alone.
    const unsigned char* centre = page.image.At((page.left + page.right) / 2, (page.top + page.bottom) / 2);
    EXPECT_EQ(centre[0] + centre[1] + centre[2], 0);
}

// Follows the overrides from the escape through a whole document, watching the moment at which
// they reach the parameters.
TEST_F(XLEscapeTest, OverridesApplyAtTheSessionStartAndStayAfterTheGateCloses)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
    ASSERT_EQ(Esc(dc, kXLPescLayout, Packet8(4866, 4881)), 1);
    ASSERT_EQ(Esc(dc, kXLPescLayout, Packet8(4868, 2)), 1);
    // Closing the gate before the document starts shows that what was recorded stays recorded.
    ASSERT_EQ(Gate(dc, kXLGateClose), 1);
    // The request for 2-up is held in escapeState, while the parameter still says one page per
    // sheet.
    EXPECT_EQ(XLGetParam(pdev, 295, kXLTypeUShort), 1u);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "overrides");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Overrides", job.Id()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    // Starting the document and the page through the OEM calls does not apply the overrides yet;
    // XLStartPage below does.
    EXPECT_EQ(pdev->escapeState.applied, 0u);
    ASSERT_EQ(XLStartPage(pdev), 0);
    EXPECT_EQ(pdev->escapeState.applied, 1u);
    EXPECT_EQ(XLGetParam(pdev, 295, kXLTypeUShort), 2u);
    EXPECT_EQ(XLGetParam(pdev, 16, kXLTypeShort), 1u);
    // The document settings must follow as well, since they hold the sheet count next to the
    // parameter.
    EXPECT_EQ(pdev->docSettings.pagesPerSheet, 2);
    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
    // The end of the document takes back the applied mark but keeps the override, which is then
    // still there for a further document on this context.
    EXPECT_EQ(pdev->escapeState.applied, 0u);
    EXPECT_EQ(pdev->escapeState.nupOverride, 2);
    (void)job.Finish();
}

// Uses a model with a limit of 99 copies and no customisation, then walks through the page colour
// sub-commands.
TEST_F(XLEscapeTest, CopyLimitAndPageColourOfAModelOfItsOwn)
{
    plvtest::CFixtureDdm fixture;
    ASSERT_TRUE(fixture.Build(ModelText(CModel{"COLOR", "", "", "99", "32"}), 0x4E01));
    plvrendertest::CDeviceContext dc(&fixture.Manager(), fixture.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    // Page colour is a function of protocol 2.1 devices.
    pdev->escapeState.protocolVersion = 0x2010000;
    ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
    // Without a customisation flag the feature counts as customisable even while the gate is open.
    EXPECT_EQ(XLIsCustomizable(pdev, 295), 1);
    ASSERT_EQ(Esc(dc, kXLPescLayout, Packet8(4866, 4881)), 1);
    Bytes copies(4, 0);
    EXPECT_EQ(Esc(dc, kXLEscSetCopyCount, U32(500), &copies), 1);
    // 500 is cut to the model's own 99, so the limit really comes from the description.
    EXPECT_EQ(ReadU32(copies.data()), 99u);
    XLSessionState session{};
    // A missing session is refused before anything is applied.
    EXPECT_EQ(XLApplyParamOverrides(nullptr, pdev, &pdev->escapeState), -1);

    // The bytes are the little-endian u16 0x1203, which is 4611. Choosing a mode needs colour
    // control, which 4609 switches on in the next line.
    EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x03, 0x12}), -6); // 4611 without colour control
    EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x01, 0x12}), 1);  // 4609
    EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x03, 0x12}), 1);  // 4611
    EXPECT_EQ(pdev->escapeState.pageColorMode, 1);
    // 0x1200 is 4608, just below the first sub-command.
    EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x00, 0x12}), -3);
    EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, {}), -1);
    ASSERT_EQ(XLApplyParamOverrides(&session, pdev, &pdev->escapeState), 0);
    // The session start reads the captured parameters again after applying. The session takes
    // the job's own colour mode (automatic here), not the page's: each page gets its colour
    // from the request page by page.
    XLInitParamOverrides(pdev, true);
    EXPECT_EQ(XLGetParam(pdev, 270, kXLTypeByte), 0u);
    // The duplex override set at the start of the test arrives together with the colour mode.
    EXPECT_EQ(XLGetParam(pdev, 16, kXLTypeShort), 1u);
    // Sets the flag by hand, because no document is started here, and takes it back after the
    // check.
    pdev->stateFlags |= kXLStateDocumentStarted;
    EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x02, 0x12}), -6); // 4610 after StartDoc
    pdev->stateFlags &= ~kXLStateDocumentStarted;
}

// The administrator's customisation fixes N-up and the output colour ("NotChange"): the N-up and
// page colour requests are refused and an N-up override is not applied at the session start,
// while a duplex override is. A customised default alone, or no customisation, fixes nothing;
// a monochrome device has no page colour whatever its customisation.
TEST_F(XLEscapeTest, FixedFeaturesRefuseTheirOverrides)
{
    // One line for each kind of device and customisation, with what it should forbid.
    struct CRow
    {
        const char* color;
        // Used for N-up and for the output colour alike, so both features of a row are customised
        // in the same way.
        const char* flag;
        // Expected results: whether the N-up request is refused and whether page colour is
        // offered.
        bool nupFixed;
        bool pageColor;
    };
    // Raised for each row, so that no two fixtures are built with the same number.
    DWORD stamp = 0x4E30;
    for (const CRow row : {CRow{"COLOR", "NotChange", true, false}, CRow{"COLOR", "DefaultOption", false, true},
                           CRow{"COLOR", "", false, true}, CRow{"MONO", "", false, false}}) {
        SCOPED_TRACE(std::string(row.color) + " " + row.flag);
        plvtest::CFixtureDdm fixture;
        ASSERT_TRUE(fixture.Build(ModelText(CModel{row.color, row.flag, row.flag, "999", "32"}), ++stamp));
        plvrendertest::CDeviceContext dc(&fixture.Manager(), fixture.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        // Confirms that the description's colour keyword reached the context before the colour
        // checks rely on it.
        EXPECT_EQ(pdev->escapeState.colorDevice, std::string(row.color) == "COLOR" ? 1u : 0u);
        // Page colour is a function of protocol 2.1 devices.
        pdev->escapeState.protocolVersion = 0x2010000;
        ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
        EXPECT_EQ(XLIsCustomizable(pdev, 295), row.nupFixed ? 0 : 1);
        EXPECT_EQ(XLIsCustomizable(pdev, 264), 1) << "the fixture has no image order";
        // The rows with "NotChange" and with "MONO" fail for different reasons, but both end in
        // -1.
        EXPECT_EQ(XLCheckPrivateFunction(pdev, 4355, nullptr), row.pageColor ? 0 : -1);
        // An unavailable function answers 0, while the fixed N-up below answers -5: the layout
        // escape as a whole is still available there.
        EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x01, 0x12}), row.pageColor ? 1 : 0);
        EXPECT_EQ(Esc(dc, kXLPescLayout, Packet8(4868, 2)), row.nupFixed ? -5 : 1);
        ASSERT_EQ(Esc(dc, kXLPescLayout, Packet8(4866, 4881)), 1);
        // Despite its name the value is 3. Parameter 16 starts from it, so that the 1 read later
        // can only come from the override.
        const DWORD simplex = 3;
        ASSERT_EQ(XLSetParam(16, pdev, &simplex), 0);
        // An override held from before the gate saw the customisation meets the same check.
        pdev->escapeState.nupOverride = 2;
        XLSessionState session{};
        ASSERT_EQ(XLApplyParamOverrides(&session, pdev, &pdev->escapeState), 0);
        EXPECT_EQ(XLGetParam(pdev, 16, kXLTypeShort), 1u) << "the duplex override is applied";
        EXPECT_EQ(XLGetParam(pdev, 295, kXLTypeUShort), row.nupFixed ? 1u : 2u);
    }
}

// The first row is a monochrome device, the second a colour device whose output colour was set
// beforehand.
TEST_F(XLEscapeTest, PageColourIsRefusedWhereTheDeviceForbidsIt)
{
    struct CRow
    {
        DWORD colorDevice, preconfigured;
    };
    for (const CRow row : {CRow{0, 0}, CRow{1, 1}}) {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        // Raised so that the protocol version cannot be the reason for the refusal.
        pdev->escapeState.protocolVersion = 0x2010000;
        pdev->escapeState.colorDevice = row.colorDevice;
        pdev->outputColorPreconfigured = row.preconfigured;
        ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
        EXPECT_EQ(XLCheckPrivateFunction(pdev, 4355, nullptr), -1) << row.colorDevice;
        EXPECT_EQ(Esc(dc, kXLPescSetPageColorMode, Bytes{0x01, 0x12}), 0);
        // The status escape cannot switch on what the page colour escape refuses.
        Bytes status(12, 0);
        // The status is three 4-byte fields: gate, colour control and page colour. This one asks
        // for all three at once.
        status[0] = 1;
        status[4] = 1;
        status[8] = 2;
        EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, status), -1);
        // The refused status must leave nothing behind, so both colour fields still have their
        // initial values.
        EXPECT_EQ(pdev->escapeState.colorControl, 0u);
        EXPECT_EQ(pdev->escapeState.pageColorMode, kXLNoOverride);
        // Closing the gate is always taken.
        Bytes closed(12, 0);
        // The page colour field is 0xFFFF here, which goes with colour control switched off.
        closed[8] = 0xFF;
        closed[9] = 0xFF;
        EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, closed), 1);
        EXPECT_EQ(pdev->escapeState.gateOpen, 0u);
    }
}

// Checks that setting the status is no way around the conditions that the page colour escape
// keeps.
TEST_F(XLEscapeTest, StatusEscapeSetsOnlyWhatTheGateAndColourEscapesWouldSet)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    Bytes status(12, 0);
    status[0] = 1; // gate open, colour control on, page colour 2
    status[4] = 1;
    status[8] = 2;
    // Page colour is a function of protocol 2.1 devices: before, the status cannot switch it on.
    EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, status), -1);
    pdev->escapeState.protocolVersion = 0x2010000;
    // Makes sure that the protocol version was the one thing lacking, before the same status is
    // sent again.
    ASSERT_EQ(XLCheckPrivateFunction(pdev, 4355, nullptr), 0);
    EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, status), 1);
    Bytes got(12, 0);
    EXPECT_EQ(Esc(dc, kXLKvlGetPescStatus, {}, &got), 1);
    // What is read back is byte for byte what was set, so a caller can save a status and restore
    // it.
    EXPECT_EQ(got, status);
    Bytes eleven(11, 0);
    EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, eleven), -1);
    // Once a document started, colour control cannot be switched on again.
    Bytes off(12, 0);
    // Gate open, colour control off: the starting point for the attempt made after the document
    // start.
    off[0] = 1;
    off[8] = 0xFF;
    off[9] = 0xFF;
    EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, off), 1);
    pdev->stateFlags |= kXLStateDocumentStarted;
    EXPECT_EQ(Esc(dc, kXLKvlSetPescStatus, status), -1);
    // The refused status has not switched colour control back on.
    EXPECT_EQ(pdev->escapeState.colorControl, 0u);
    pdev->stateFlags &= ~kXLStateDocumentStarted;
}

// The job-owner fields: limits from the description, passwords encoded, the owner required.
TEST_F(XLEscapeTest, JobOwnerFieldsKeepTheirLimits)
{
    // Without this feature set XLCheckPrivateFunction offers none of the job-owner functions.
    m_sample.Manager().SetOptionString("pfsst_FeatureSet", "ZQ");
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(Text(dc, kXLPescJobOwner, "owner"), 0); // gate closed
    ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
    // Longer than the sample's limit of 32, so the stored text must be cut.
    const std::string forty(40, 'o');
    EXPECT_EQ(Text(dc, kXLPescJobOwner, forty), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pdev->jobOwner + kXLOwnerJobOwner)), std::string(32, 'o'));
    // An empty owner is refused and the earlier one stays, as the next line checks; an empty
    // account identifier is accepted further down.
    EXPECT_EQ(Text(dc, kXLPescJobOwner, ""), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pdev->jobOwner + kXLOwnerJobOwner)), std::string(32, 'o'));
    EXPECT_EQ(Esc(dc, kXLPescJobOwner, {}), -1);
    const std::string login(300, 'l');
    EXPECT_EQ(Text(dc, kXLPescLoginName, login), 1);
    // The login name has its own limit of 255 characters.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pdev->jobOwner + kXLOwnerLoginName)), std::string(255, 'l'));
    EXPECT_EQ(Text(dc, kXLPescAccountId, ""), 1);
    EXPECT_EQ(Text(dc, kXLPescJobOwnerPassword, "secret-password-long"), 1);
    // The password is first cut to 12 characters and then encoded, which is why the expectation
    // encodes "secret-passw".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pdev->jobOwner + kXLOwnerPassword)),
              Zqpf::EncryptString("secret-passw"));
    // The block begins with a u16 of flag bits, one for each field that was given.
    WORD flags = 0;
    std::memcpy(&flags, pdev->jobOwner, 2);
    // The empty account identifier has its bit as well: the bit says that the field was given, not
    // that it holds text.
    EXPECT_EQ(flags, kXLOwnerHasJobOwner | kXLOwnerHasLoginName | kXLOwnerHasAccountId | kXLOwnerHasPassword);
    // A text without its terminator ends at the input's end.
    const Bytes bare{'a', 'b', 'c'};
    EXPECT_EQ(Esc(dc, kXLPescBillingId, bare), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pdev->jobOwner + kXLOwnerBillingId)), "abc");
}

// Limits of 0 and 100 are out of range and give 32, while 20 is within it and is used as it
// stands.
TEST_F(XLEscapeTest, JobOwnerLimitOutsideItsRangeFallsBackTo32)
{
    for (const char* length : {"0", "100", "20"}) {
        plvtest::CFixtureDdm fixture;
        ASSERT_TRUE(fixture.Build(ModelText(CModel{"COLOR", "", "", "999", length}), 0x4E10 + length[0]));
        plvrendertest::CDeviceContext dc(&fixture.Manager(), fixture.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
        // Forty characters exceed both expected limits, so the stored length shows which limit was
        // applied.
        EXPECT_EQ(Text(dc, kXLPescJobOwner, std::string(40, 'x')), 1);
        const size_t expected = std::string(length) == "20" ? 20 : 32;
        EXPECT_EQ(std::strlen(reinterpret_cast<char*>(pdev->jobOwner + kXLOwnerJobOwner)), expected) << length;
    }
}

// The passwords leave the renderer sealed: another context of this process opens them, a block
// from anywhere else loses them.
TEST_F(XLEscapeTest, JobOwnerInformationTravelsWithItsPasswordsSealed)
{
    // Set before either context is created, as both must offer the job-owner functions.
    m_sample.Manager().SetOptionString("pfsst_FeatureSet", "ZQ");
    plvrendertest::CDeviceContext from(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(from.Context(), nullptr);
    ASSERT_EQ(Gate(from, kXLGateOpen), 1);
    ASSERT_EQ(Text(from, kXLPescJobOwner, "alice"), 1);
    ASSERT_EQ(Text(from, kXLPescJobOwnerPassword, "pw-one"), 1);
    ASSERT_EQ(Text(from, kXLPescBillingIdPassword, "pw-two"), 1);
    // The form in which the context itself keeps the password; it must not appear in the block
    // that is handed out.
    const std::string encoded = Zqpf::EncryptString("pw-one");
    Bytes size(4, 0);
    EXPECT_EQ(Esc(from, kXLKvlGetJobOwnerInfo, Bytes{0, 0}, &size), 1);
    // The answer to selector 0 is the size of the block, the flags and all seven fields.
    EXPECT_EQ(ReadU32(size.data()), 850u);
    Bytes block(850, 0), short849(849, 0);
    // One byte short is refused; the block is not handed out in part.
    EXPECT_EQ(Esc(from, kXLKvlGetJobOwnerInfo, Bytes{1, 0}, &short849), -1);
    ASSERT_EQ(Esc(from, kXLKvlGetJobOwnerInfo, Bytes{1, 0}, &block), 1);
    // Built from the iterators, so the search runs over all 850 bytes and does not end at the
    // first NUL.
    const std::string answered(block.begin(), block.end());
    EXPECT_EQ(answered.find(encoded), std::string::npos);
    EXPECT_EQ(answered.find("pw-one"), std::string::npos);
    // The owner's name stays readable: the sealing concerns the password fields alone.
    EXPECT_NE(answered.find("alice"), std::string::npos);

    plvrendertest::CDeviceContext to(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(to.Context(), nullptr);
    // Leaves off the last byte, which must be refused before the new context takes anything over.
    EXPECT_EQ(Esc(to, kXLKvlSetJobOwnerInfo, Bytes(block.begin(), block.end() - 1)), -1);
    ASSERT_EQ(Esc(to, kXLKvlSetJobOwnerInfo, block), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(to.Context()->jobOwner + kXLOwnerPassword)), encoded);
    // After sealing and opening, the two contexts hold the same 850 bytes, flags included.
    EXPECT_EQ(std::memcmp(to.Context()->jobOwner, from.Context()->jobOwner, 850), 0);

    // A block whose sealed field was changed, or one holding the encoded text itself: the
    // password goes, its flag with it; the rest stays.
    Bytes tampered = block;
    // One changed bit inside the sealed password is enough for the authenticated encryption to
    // reject the field.
    tampered[kXLOwnerPassword + 20] ^= 0x40;
    // Puts the merely encoded text where a sealed one is expected, and the next line clears the
    // rest of the 65-byte field.
    std::memcpy(tampered.data() + kXLOwnerBillingPassword, encoded.c_str(), encoded.size() + 1);
    std::memset(tampered.data() + kXLOwnerBillingPassword + encoded.size() + 1, 0, 65 - encoded.size() - 1);
    ASSERT_EQ(Esc(to, kXLKvlSetJobOwnerInfo, tampered), 1);
    WORD flags = 0;
    std::memcpy(&flags, to.Context()->jobOwner, 2);
    // Of the three flags only the owner's is left; both password bits went with their fields.
    EXPECT_EQ(flags, kXLOwnerHasJobOwner);
    EXPECT_EQ(to.Context()->jobOwner[kXLOwnerPassword], 0);
    EXPECT_EQ(to.Context()->jobOwner[kXLOwnerBillingPassword], 0);

    // Locked by the document settings: refused, the information kept.
    to.Context()->docSettings.flags |= 0x10;
    EXPECT_EQ(Esc(to, kXLKvlSetJobOwnerInfo, block), -1);
    // The refused block holds a good password, so an empty field here proves that nothing was
    // taken from it.
    EXPECT_EQ(to.Context()->jobOwner[kXLOwnerPassword], 0);
}

// Checks the exact sizes the document-event codes ask for and what they leave in the buffers.
TEST_F(XLEscapeTest, DocumentEventCodesAnswerTheirSizes)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    Bytes forty(40, 0), info(44, 0xEE);
    EXPECT_EQ(Esc(dc, kXLKvlGetPageInfo, {}, &forty), -1);
    EXPECT_EQ(Esc(dc, kXLKvlGetPageInfo, {}, &info), 1);
    // No page has been started, so the first three values are zero, and the other 32 bytes still
    // hold the fill value.
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 12), Bytes(12, 0));
    EXPECT_EQ(Bytes(info.begin() + 12, info.end()), Bytes(32, 0xEE));

    // Header and footer: before any set the parts are empty and the answer -1.
    Bytes hf(768, 0xEE), hf767(767, 0);
    EXPECT_EQ(Esc(dc, kXLKvlGetHeaderFooter, {}, &hf), -1);
    // The buffer is changed in spite of the -1: the first text is emptied, so a caller that
    // ignores the answer reads no leftovers.
    EXPECT_EQ(hf[16], 0);
    EXPECT_EQ(Esc(dc, kXLKvlSetHeaderFooter, hf767), -1);
    // A user name without its terminator is cut at its slot.
    Bytes set(768, 0);
    // Writes 64 UTF-16 characters, which fill the slot from byte 16 to 143 and leave no room for a
    // terminator.
    for (size_t i = 16; i < 144; i += 2) set[i] = 'N';
    // The same for the user identifier: 33 characters from byte 144 to 209.
    for (size_t i = 144; i < 210; i += 2) set[i] = 'I';
    pdev->docSettings.flags |= 0x10;
    EXPECT_EQ(Esc(dc, kXLKvlSetHeaderFooter, set), 1);
    // With this settings flag the call answers 1 but stores nothing.
    EXPECT_EQ(pdev->headerFooterData, nullptr);
    pdev->docSettings.flags &= static_cast<BYTE>(~0x10);
    EXPECT_EQ(Esc(dc, kXLKvlSetHeaderFooter, set), 1);
    // Switches on every optional value of the document settings before the texts are read back.
    for (SHORT& v : pdev->docSettings.optionalValues) v = 1;
    EXPECT_EQ(Esc(dc, kXLKvlGetHeaderFooter, {}, &hf), 1);
    // Character 62 survives and character 63 has given way to the terminator.
    EXPECT_EQ(hf[16 + 2 * 62], 'N');
    EXPECT_EQ(hf[16 + 2 * 63], 0);
    EXPECT_EQ(hf[144], 'I');
    // The identifier keeps 32 characters, with the terminator in the 33rd place.
    EXPECT_EQ(hf[144 + 2 * 32], 0);

    Bytes old(4, 0);
    // The escape swaps: it answers the old value 7 and stores the new 3.
    pdev->callStartPage = 7;
    EXPECT_EQ(Esc(dc, kXLKvlCallStartPage, U32(3), &old), 1);
    EXPECT_EQ(ReadU32(old.data()), 7u);
    EXPECT_EQ(pdev->callStartPage, 3u);
    pdev->jobId = 42;
    Bytes job(4, 0);
    EXPECT_EQ(Esc(dc, kXLKvlGetJobId, {}, &job), 1);
    EXPECT_EQ(ReadU32(job.data()), 42u);
    // With no output there is nowhere to put the identifier, which is an error here and not a
    // silent success.
    EXPECT_EQ(Esc(dc, kXLKvlGetJobId, {}), -1);
    EXPECT_EQ(Esc(dc, kXLKvlDisableFormFile, U32(1)), 1);
    EXPECT_EQ(pdev->docSettings.formFileDisabled, 1u);
    // One byte is too short for the u32 that the call before it passed.
    EXPECT_EQ(Esc(dc, kXLKvlDisableFormFile, Bytes{1}), -1);
}

// The user identifier of the header and footer follows the model's account settings: the
// account's user name replaces the one handed over where the configuration in effect asks for it.
TEST_F(XLEscapeTest, HeaderFooterUserIdFollowsTheAccountSettings)
{
    // The byte offset of the user identifier within the 768 bytes.
    constexpr size_t kUserId = 144;
    // Writes the low byte of each UTF-16 character and relies on a zeroed buffer for the high
    // bytes and the terminator.
    auto wide = [](const std::string& text, BYTE* at) {
        for (size_t i = 0; i < text.size(); ++i) at[2 * i] = static_cast<BYTE>(text[i]);
    };
    struct CRow
    {
        const char* name;
        const char* configuration;
        const char* first;  // the first configuration prints the account's name
        const char* second; // the second does
        const char* account;
        // The value for the printer option "UserNameKind2".
        const char* kind2;
        bool deviceData; // the device data announce the account capability
        const char* expected;
    };
    // "typed" is the name handed over and "acct-9" the account's. The rows differ in which
    // configuration is in effect, which of the two asks for the account's name, and whether there
    // is one to take.
    const CRow rows[] = {
        {"first configuration asks", "First", "On", "Off", "acct-9", "0", true, "acct-9"},
        {"first configuration does not", "First", "Off", "On", "acct-9", "0", true, "typed"},
        {"second configuration asks", "Second", "Off", "On", "acct-9", "0", true, "acct-9"},
        {"second configuration does not", "Second", "On", "Off", "acct-9", "0", true, "typed"},
        {"second by its name kind, no name to take", "Second", "Off", "Off", "acct-9", "7", true, "typed"},
        {"an empty account name keeps the input", "First", "On", "On", "", "0", true, "typed"},
        {"without the capability no account name", "First", "On", "On", "acct-9", "0", false, "typed"},
        {"without it the second neither", "Second", "On", "On", "acct-9", "7", false, "typed"},
    };
    for (const CRow& row : rows) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        m_sample.Manager().SetOptionString("AccountConfiguration", row.configuration);
        m_sample.Manager().SetOptionString("PrintAccountUserName", row.first);
        m_sample.Manager().SetOptionString("PrintAccountUserName2", row.second);
        m_sample.Manager().SetOptionString("AccountUserName", row.account);
        m_sample.Manager().SetOptionString("UserNameKind2", row.kind2);
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        // Keeps the pointer, because a row without the capability clears it for the one call that
        // looks at it.
        XLDeviceData* data = pdev->deviceData;
        if (!row.deviceData) pdev->deviceData = nullptr;
        Bytes set(768, 0), hf(768, 0);
        wide("typed", set.data() + kUserId);
        const LONG answer = Esc(dc, kXLKvlSetHeaderFooter, set);
        // Restored before the answer is asserted: a failing assertion leaves the test at once, and
        // the context would otherwise be destroyed without its device data.
        pdev->deviceData = data;
        ASSERT_EQ(answer, 1);
        for (SHORT& v : pdev->docSettings.optionalValues) v = 1;
        ASSERT_EQ(Esc(dc, kXLKvlGetHeaderFooter, {}, &hf), 1);
        // The identifier's slot: 32 characters and the terminator.
        Bytes expected(66, 0);
        wide(row.expected, expected.data());
        EXPECT_EQ(Bytes(hf.begin() + kUserId, hf.begin() + kUserId + 66), expected);
    }
}

} // namespace

namespace {

// The index counts 4-byte values and not bytes, so index 5 starts at byte 20.
float FloatAt(const Bytes& b, size_t index)
{
    float v = 0;
    std::memcpy(&v, b.data() + 4 * index, 4);
    return v;
}

// The page information answers the paper records in whole pixels at the print quality.
TEST_F(XLEscapeTest, PageInformationAnswersThePapersInWholePixels)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "page-info");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Info", job.Id()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
    const LONG r = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    // The numbers below are worked out for 600 dpi and mean nothing at another resolution.
    ASSERT_EQ(r, 600);
    // 152427 units are 4961.68 pixels at 600 dpi: answered as 4961.
    pdev->inputPaper.right = 152427;
    // Eleven 4-byte values: those from index 3 to 6 are the input paper's left, top, right and
    // bottom, and index 7 begins the same four of the output paper.
    Bytes info(44, 0);
    ASSERT_EQ(Esc(dc, kXLKvlGetPageInfo, U32(1), &info), 1);
    EXPECT_EQ(ReadU32(info.data() + 4), 0u); // the current page
    // Rounding to the nearest pixel would give 4962, so 4961 shows that the fraction is cut off.
    EXPECT_FLOAT_EQ(FloatAt(info, 5), 4961.0f);
    const XLPaperGeometry& in = pdev->inputPaper;
    const XLPaperGeometry& out = pdev->outputPaper;
    // The paper units are 18432 to the inch, so a position is multiplied by 600 and divided by
    // 18432 before it is truncated.
    EXPECT_FLOAT_EQ(FloatAt(info, 3), std::trunc(static_cast<float>(in.left * 600.0 / 18432)));
    EXPECT_FLOAT_EQ(FloatAt(info, 4), std::trunc(static_cast<float>(in.top * 600.0 / 18432)));
    EXPECT_FLOAT_EQ(FloatAt(info, 6), std::trunc(static_cast<float>(in.bottom * 600.0 / 18432)));
    EXPECT_FLOAT_EQ(FloatAt(info, 7), std::trunc(static_cast<float>(out.left * 600.0 / 18432)));
    EXPECT_FLOAT_EQ(FloatAt(info, 10), std::trunc(static_cast<float>(out.bottom * 600.0 / 18432)));
    // The next page: value 1 is set only with stamp kind B.
    ASSERT_EQ(Esc(dc, kXLKvlGetPageInfo, {}, &info), 1);
    EXPECT_EQ(ReadU32(info.data() + 4), 0u);
    // No pages per sheet makes the request fail. The value is put back before the page is sent,
    // because the rest of the job needs it.
    pdev->docSettings.pagesPerSheet = 0;
    EXPECT_EQ(Esc(dc, kXLKvlGetPageInfo, {}, &info), -1);
    pdev->docSettings.pagesPerSheet = 1;
    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
    (void)job.Finish();
}

} // namespace

namespace {

// The trace names every escape it is sent, and never the owner's texts or passwords.
TEST_F(XLEscapeTest, TheTraceNamesTheEscapesAndNoOwnerText)
{
    // The configuration file that belongs to the sample driver, as a path the test can write to.
    const std::string config = PlvMapPath(plvrendertest::SampleDriverFile(u".cfg"));
    ASSERT_FALSE(config.empty());
    const std::string log = plvtest::Root() + "/log/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt";
    // Switches the log on, and must be written before the trace is reset and the first context is
    // created.
    plvtest::WriteHostFile(config, "[DME,1]\r\ncollate.merge=1\r\n[LOG]\r\nLog=0x3\r\n");
    XLTraceResetForTest();
    m_sample.Manager().SetOptionString("pfsst_FeatureSet", "ZQ");
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        ASSERT_EQ(Gate(dc, kXLGateOpen), 1);
        EXPECT_EQ(Text(dc, kXLPescJobOwner, "owner-alice"), 1);
        EXPECT_EQ(Text(dc, kXLPescAccountId, "account-4711"), 1);
        EXPECT_EQ(Text(dc, kXLPescJobOwnerPassword, "pw-secret"), 1);
        Bytes block(850, 0);
        EXPECT_EQ(Esc(dc, kXLKvlGetJobOwnerInfo, Bytes{1, 0}, &block), 1);
        EXPECT_EQ(Esc(dc, kXLKvlSetJobOwnerInfo, block), 1);
        // 31999 is 0x7CFF, a code without a name, for which the trace writes the number instead.
        EXPECT_EQ(Esc(dc, 31999, {}), 0);
    }
    // Read after the block above has ended, so the messages from destroying the context are in the
    // text too.
    const std::string text = plvtest::ReadHostFile(log);
    // Resets the trace before the checks, so that the next test starts afresh even if one of them
    // fails.
    XLTraceResetForTest();
    EXPECT_NE(text.find("Escape = PESC_JOBOWNER\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Escape = KVLESC_SET_JOBOWNERINFO\n"), std::string::npos);
    EXPECT_NE(text.find("DrvEscape 0x7cff not supported.\n"), std::string::npos);
    EXPECT_NE(text.find("DrvEscape RetValue = 1"), std::string::npos);
    // The encoded password is looked for as well as the plain one, since neither form belongs in a
    // log.
    for (const std::string& secret : {std::string("owner-alice"), std::string("account-4711"), std::string("pw-secret"),
                                      Zqpf::EncryptString("pw-secret")})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

} // namespace
