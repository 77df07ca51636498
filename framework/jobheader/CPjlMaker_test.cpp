/*
 * Pins the item order and the bytes that CPjlMaker gives for each PDL kind. The fixture fills the
 * name settings and a job-information record, FullModel supplies the options, and Header runs a
 * maker over both and returns the text, on request with the classes of the items that ran. One
 * test compares those classes with sequences joined from the Order constants; the others compare
 * text, where PCL XL and KVL share most of their expected pieces. Date and time differ from run to
 * run, so WithFixedClock replaces them before a comparison.
 */
#include "framework/jobheader/CPjlMaker.h"

#include "framework/jobheader/CPjlCommand_Finishing.h"
#include "framework/jobheader/CPjlCommand_ImageOption.h"
#include "framework/jobheader/CPjlCommand_ImageQuality.h"
#include "framework/jobheader/CPjlCommand_JobControl.h"
#include "framework/jobheader/CPjlCommand_JobInfoBlock.h"
#include "framework/jobheader/CPjlCommand_JobName.h"
#include "framework/jobheader/CPjlCommand_NameAccount.h"
#include "framework/jobheader/CPjlCommand_Output.h"
#include "framework/jobheader/CPjlCommand_Paper.h"
#include "framework/jobheader/CPjlCommand_PerfectBinding.h"
#include "framework/jobheader/CPjlCommand_Resolution.h"
#include "framework/jobheader/CPjlCommand_Screen.h"
#include "framework/jobheader/testhelpers/pjl_grammar.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include "framework/foundation/scramble.h"

#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <typeindex>
#include <vector>

namespace Zqpf {
namespace {

using Order = std::vector<std::type_index>;

// Expands the class list into type indexes in the order written. std::type_index is used because
// std::type_info itself cannot be copied into a vector.
template <typename... Items> Order Classes()
{
    return {std::type_index(typeid(Items))...};
}

// Strings the parts together in the order given and keeps repeats, so the result can be compared
// position by position with what the maker ran.
Order Join(std::initializer_list<Order> parts)
{
    Order all;
    for (const Order& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The item order of each PDL kind.
const Order kHead = Classes<CPjlCommand_UEL, CPjlCommand_STRINGCODESET>();
// Kept apart from the head because only the PCL XL order has these two items, between the head and
// the job mode.
const Order kComments = Classes<CPjlCommand_COMMENTDATE, CPjlCommand_COMMENTDNAME>();
const Order kJobMode = Classes<CPjlCommand_JOBMODE>();
// The 26 items that only the PostScript branch runs in this order. Many of the classes appear in
// the PCL/KVL lists too, at other places.
const Order kPostScript =
    Classes<CPjlCommand_JCID, CPjlCommand_JOBATTR, CPjlCommand_CNAM, CPjlCommand_NLPP, CPjlCommand_JOAU,
            CPjlCommand_JOEP, CPjlCommand_JOAD, CPjlCommand_DAID, CPjlCommand_ACID, CPjlCommand_ACNA,
            CPjlCommand_HOLD, CPjlCommand_USERNAME, CPjlCommand_JOBNAME, CPjlCommand_RENDERMODE,
            CPjlCommand_BANR, CPjlCommand_JCRQ, CPjlCommand_TABS, CPjlCommand_FARE, CPjlCommand_LUNA,
            CPjlCommand_JOBOFFSET, CPjlCommand_MDOC, CPjlCommand_TRMR, CPjlCommand_SQFD, CPjlCommand_MSDA,
            CPjlCommand_FACE, CPjlCommand_JOBINFOBLOCK>();
// The 53 items that PCL XL and KVL share before the first point where KVL adds items of its own.
// An item added to the shared branch of the maker belongs here or in kPclKvl2, depending on which
// side of that point it stands.
const Order kPclKvl1 =
    Classes<CPjlCommand_LUNA, CPjlCommand_TRCH, CPjlCommand_DUPLEX, CPjlCommand_SPSE, CPjlCommand_MSIP,
            CPjlCommand_APSP, CPjlCommand_HOLD, CPjlCommand_USERNAME, CPjlCommand_JOBNAME,
            CPjlCommand_RENDERMODE, CPjlCommand_ECONOMODE, CPjlCommand_RET, CPjlCommand_AJCH,
            CPjlCommand_IREC, CPjlCommand_TRAP, CPjlCommand_IEXT, CPjlCommand_JCID, CPjlCommand_JOEP,
            CPjlCommand_JOAD, CPjlCommand_DAID, CPjlCommand_ACID, CPjlCommand_ACNA, CPjlCommand_DSHP,
            CPjlCommand_TGRT, CPjlCommand_GGRT, CPjlCommand_SBKP, CPjlCommand_BANR, CPjlCommand_JCRQ,
            CPjlCommand_BKTP, CPjlCommand_NLPP, CPjlCommand_JOBATTR, CPjlCommand_FARE, CPjlCommand_JOAU,
            CPjlCommand_CNAM, CPjlCommand_SPRT, CPjlCommand_AOTB, CPjlCommand_PODR, CPjlCommand_FINISH,
            CPjlCommand_STAPLE, CPjlCommand_PUNCH, CPjlCommand_PNHN, CPjlCommand_FOLD, CPjlCommand_COPIES,
            CPjlCommand_BKSG, CPjlCommand_BKLT, CPjlCommand_BKDN, CPjlCommand_TRMR, CPjlCommand_SQFD,
            CPjlCommand_JOBOFFSET, CPjlCommand_INPT, CPjlCommand_SLIPSHEET, CPjlCommand_PAPERDIRECTION,
            CPjlCommand_RESOLUTION>();
// Goes between the two shared lists, right after the resolution item.
const Order kKvl1 = Classes<CPjlCommand_PBLK, CPjlCommand_EMOD>();
const Order kPclKvl2 = Classes<CPjlCommand_TSCR, CPjlCommand_TCPR, CPjlCommand_GRGU, CPjlCommand_TABS,
                               CPjlCommand_MDOC, CPjlCommand_FSCM, CPjlCommand_GREN, CPjlCommand_MEDIUMCOLOUR,
                               CPjlCommand_MSDA, CPjlCommand_FACE, CPjlCommand_TABD, CPjlCommand_IDFT>();
// Goes between the second shared list and the tail.
const Order kKvl2 = Classes<CPjlCommand_MSCF, CPjlCommand_SFNA, CPjlCommand_SSNA>();
// Common to all kinds. The language line closes it, since nothing of the header may follow that
// line.
const Order kTail = Classes<CPjlCommand_PERFECTBINDING, CPjlCommand_TPIC, CPjlCommand_DIND, CPjlCommand_LWAD,
                            CPjlCommand_ENTERLANGUAGE>();

// Gives the row without a kind a readable trace name. The pointer may point into the argument, so
// the string has to outlive its use.
const char* KindName(const std::string& kind)
{
    return kind.empty() ? "unreadable" : kind.c_str();
}

// A model in which every item of this layer has something to write.
plvtest::CTableModel FullModel(const std::string& pdlKind)
{
    plvtest::CTableModel model;
    // Several tests compare whole headers made from these values, so a change here changes
    // expected text in more than one place. For example "Staple2" with "P_L_L_T" appears as
    // STAPLE=LEFTDUAL for PCL XL and KVL and as STAPLEEX=LEFTDUAL for PostScript, and "2Hole" as
    // PNHN=TWO or HOLES[TWO].
    model.options = {
        {"PDLKind", pdlKind},
        {"AccountingSystem", "UseDevice"},
        {"AccountIDSelection", "UseAll"},
        {"JobID", "J-1"},
        {"BannerSheet", "StartPage"},
        {"TabMarginShift", "NoShift"},
        {"PageLayout", "Standard"},
        {"DeviceSidePreview", "On"},
        {"LineWeightAdjustment", "1"},
        {"pfsst_RQ4520", "On"},
        {"EGSIName", "egsi"},
        {"CHHYName", "chhy"},
        // Paper, trays and sheets.
        {"BypassFeedOrientation", "Portrait"},
        {"SeparatorOptions", "Printed"},
        {"OHPPaperTray", "Tray2"},
        {"BypassPaperType", "Thick1"},
        {"PaperType", "Plain"},
        {"InputBin", "Tray2"},
        {"pfsst_DeviceType", "Printer"},
        {"SubstituteTray", "Nearest"},
        {"Separators", "Tray3"},
        {"PaperColor", "White"},
        {"Duplex", "DuplexLongEdge"},
        {"SkipBlankPages", "On"},
        // Finishing.
        {"Finisher", "StapleFinisher"},
        {"StapleInMenu", "Staple2"},
        {"2Staple", "P_L_L_T"},
        {"PunchHoleInMenu", "2Hole"},
        {"FoldingType", "Off"},
        {"SquareFold", "Off"},
        {"BookletTrim", "Off"},
        // Image options, screens, profiles and resolution.
        {"pfsst_ImagerType", "Brak"},
        {"ImageAdjustmentMode", "Recommended"},
        {"GraphicsMode", "General"},
        {"OutputColor", "Auto"},
        {"ImageQuality", "Standard"},
        {"ImageType", "Photo"},
        {"Screen", "Fineness"},
        {"GuaranteePrint", "Off"},
        {"HalftonePrint", "On"},
        {"GradationCorrection", "On"},
        {"Vireolume", "Off"},
        {"Sharpness", "Medium"},
        // The PostScript job-information block and its extension.
        {"OutputPSLevel", "3"},
        {"JobType", "NormalPrint"},
        {"Copies", "1"},
        {"Collate", "On"},
        {"DeviceCollate", "False"},
        {"MultipleUp", "None"},
        {"Orientation", "Portrait"},
        {"MarginShiftPosition", "NoShift"},
        {"pfsst_PJLJobInfoCommentExtention", "On"},
    };
    // The names used in these tests are shorter than these lengths, for example "ws1" against 15
    // and "egsi" against 16, so the headers are expected to carry them whole.
    model.optionAttributes[{"PJLInfo", "CNAM", "*MaxLength:"}] = {"15"};
    model.optionAttributes[{"PJLInfo", "JOAU", "*MaxLength:"}] = {"32"};
    model.featureAttributes[{"EGSIName", "*MaxLength:"}] = {"16"};
    model.featureAttributes[{"CHHYName", "*MaxLength:"}] = {"16"};
    return model;
}

// Gives each test its own filled record, because gtest creates a new fixture object for every
// test.
class CPjlMakerTest : public ::testing::Test
{
protected:
    // The assertions are fatal: if a value cannot be stored, gtest skips the test body, and no
    // header is compared against a half-filled record.
    void SetUp() override
    {
        // These two names are settings and not part of the record. They supply the LUNA and CNAM
        // lines, and LUNA therefore appears even for a job with an empty record.
        PlvSetSetting("UserName", "jo");
        PlvSetSetting("ComputerName", "ws1");
        m_info = std::make_unique<CJobInfo>();
        // The secure print type, the user and the pass code together lead to the HOLD, HOLDTYPE
        // and HOLDENCRYPTKEY lines of the expected headers.
        ASSERT_TRUE(m_info->SetItemString(CJobInfo::JobType, "SecurePrint"));
        ASSERT_TRUE(m_info->SetItemString(CJobInfo::SecurePrintUserID, "jo"));
        // The record keeps the pass code scrambled, as the settings do.
        ASSERT_TRUE(m_info->SetItemString(CJobInfo::SecurePrintPasscode, EncryptString("1234")));
        ASSERT_TRUE(m_info->SetItemString(CJobInfo::EMailAddress, "jo@example.invalid"));
        // The value already holds its attribute name and is expected in the JOBATTR line as it
        // stands. The headers thus have two JOAU lines, "owner" from here and "jo" from the JOAU
        // item; PostScript has CNAM and NLPP between them, while in PCL XL and KVL they are
        // neighbours.
        ASSERT_TRUE(m_info->SetItemString(CJobInfo::JobOwnerAttribute, "@JOAU=owner"));
        // Expected as the DNAME comment of the PCL XL header; the PostScript and KVL orders do not
        // run that item.
        ASSERT_TRUE(m_info->SetItemString(CJobInfo::DocumentName, "report.txt"));
        // Starts zeroed, so that fields not written below are empty. The five texts come back in
        // the headers as DAID, JOAD, JOEP, ACID and ACEP, in that order, and the two passwords are
        // expected exactly as written here.
        accounting::Record record{};
        ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsAccountId, u"A-17"));
        ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsDomainId, u"CORP"));
        ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsJobOwnerPassword, u"cHc="));
        ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsBillingId, u"B-9"));
        ASSERT_TRUE(accounting::WriteText(record, accounting::kSettingsBillingPassword, u"YnB3"));
        ASSERT_TRUE(m_info->SetItemData(CJobInfo::AccountingRecord, record.data(), record.size()));
    }

    // The header of a maker over `model`, with the classes its items ran and what each wrote.
    std::string Header(plvtest::CTableModel& model, Order* ran = nullptr, std::string text = {})
    {
        // A new maker for each call reads "PDLKind" from the model as it is now, so a test may
        // change the options before calling.
        CPjlMaker maker(&model, m_info.get());
        // The item is destroyed as soon as Run returns, so the observer notes its class and keeps
        // no reference. The typeid of the reference gives the class of the actual item, not
        // CPjlCommand.
        maker.SetItemObserverForTest([&](const CPjlCommand& item, const std::string&) {
            if (ran) ran->push_back(std::type_index(typeid(item)));
        });
        EXPECT_TRUE(maker.MakeHeader(text));
        return text;
    }

    // The makers borrow this record through a plain pointer, so it has to stay alive while a test
    // uses one.
    std::unique_ptr<CJobInfo> m_info;
};

// Compares the classes that ran, not the text, so an item that writes nothing still has to run at
// its place. An unknown kind and a missing one are both expected to take the PCL XL order.
TEST_F(CPjlMakerTest, ItemOrderOfEachPdlKind)
{
    struct Row
    {
        std::string pdlKind;
        INT kind;
        Order order;
        // Written by hand as a check on the joined lists: PostScript is 2 + 1 + 26 + 5 = 34, PCL
        // XL 2 + 2 + 1 + 53 + 12 + 5 = 75, and KVL 2 + 1 + 53 + 2 + 12 + 3 + 5 = 78.
        size_t count;
    } rows[] = {
        {"PS", kPdlPostScript, Join({kHead, kJobMode, kPostScript, kTail}), 34},
        {"PCL", kPdlPcl, Join({kHead, kComments, kJobMode, kPclKvl1, kPclKvl2, kTail}), 75},
        {"KVL", kPdlKvl, Join({kHead, kJobMode, kPclKvl1, kKvl1, kPclKvl2, kKvl2, kTail}), 78},
        {"XPS", kPdlPcl, Join({kHead, kComments, kJobMode, kPclKvl1, kPclKvl2, kTail}), 75},
        {"", kPdlPcl, Join({kHead, kComments, kJobMode, kPclKvl1, kPclKvl2, kTail}), 75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(KindName(row.pdlKind));
        plvtest::CTableModel model = FullModel(row.pdlKind);
        // FullModel has stored an empty text under the key; erasing it makes the option missing,
        // which is the case this row is about.
        if (row.pdlKind.empty()) model.options.erase("PDLKind");
        // Built without making a header, to show that the constructor alone settles the kind.
        EXPECT_EQ(CPjlMaker(&model, m_info.get()).GetPdlKind(), row.kind);
        ASSERT_EQ(row.order.size(), row.count);
        Order ran;
        Header(model, &ran);
        // Fatal, because the loop below indexes both vectors with the same counter and would read
        // past the end of the shorter one.
        ASSERT_EQ(ran.size(), row.order.size());
        for (size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i], row.order[i]) << "item " << i;
    }
}

// Checks the frame of each header apart from its full content: first line, last line, line ends
// and the items that belong to KVL.
TEST_F(CPjlMakerTest, HeaderFramesAndLineEnds)
{
    struct Row
    {
        const char* pdlKind;
        const char* lineEnd;
        const char* language;
    } rows[] = {
        {"PS", "\r\n", "@PJL ENTER LANGUAGE=POSTSCRIPT"},
        {"PCL", "\n", "@PJL ENTER LANGUAGE=PCLXL"},
        {"KVL", "\n", "@PJL ENTER LANGUAGE=KVL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pdlKind);
        plvtest::CTableModel model = FullModel(row.pdlKind);
        const std::string header = Header(model);
        EXPECT_TRUE(plvtest::IsPjlText(header, row.lineEnd));
        EXPECT_TRUE(
            header.starts_with(std::string("\x1B%-12345X@PJL SET STRINGCODESET=CP1252") + row.lineEnd));
        EXPECT_TRUE(header.ends_with(std::string(row.language) + row.lineEnd));
        // The search starts at position 1 to skip the exit at position 0. A second one inside the
        // header would make the printer leave and enter PJL again.
        EXPECT_EQ(header.find("\x1B%-12345X", 1), std::string::npos) << "one universal exit, at the start";
        // A carriage return is right for PostScript, whose lines end in CR LF; in the other kinds
        // a single one means that some item used the wrong line end.
        if (std::string(row.lineEnd) == "\n") {
            EXPECT_EQ(header.find('\r'), std::string::npos);
        }
        // The items of the KVL order alone.
        EXPECT_EQ(header.find("@SSNA=egsi") != std::string::npos, std::string(row.pdlKind) == "KVL");
        // Both sides are booleans, so the check also fails when the line turns up in a PostScript
        // or PCL XL header.
        EXPECT_EQ(header.find("@MSCF=ON") != std::string::npos, std::string(row.pdlKind) == "KVL");
    }
}

// Compares the complete header, so any item that changes its text, its place or its line end shows
// here.
TEST_F(CPjlMakerTest, PostScriptHeader)
{
    plvtest::CTableModel model = FullModel("PS");
    // Scrambled again here in place of a fixed text. The comparison relies on EncryptString giving
    // the same result for the same input, and shows that the stored form reaches HOLDENCRYPTKEY
    // unchanged.
    const std::string key = EncryptString("1234");
    // Lines and items do not match one to one: the hold settings give three lines, while FARE,
    // JOBOFFSET and MDOC run without leaving a line here. In the first literal the hex escape ends
    // at the percent sign, which is no hex digit, so the text after it needs no separate literal.
    const std::string expected = "\x1B%-12345X@PJL SET STRINGCODESET=CP1252\r\n"
                                 "@PJL JOB MODE=PRINTER\r\n"
                                 "@PJL SET JOBATTR=\"@JCID=J-1\"\r\n"
                                 "@PJL SET JOBATTR=\"@JOAU=owner\"\r\n"
                                 "@PJL SET JOBATTR=\"@CNAM=ws1\"\r\n"
                                 "@PJL SET JOBATTR=\"@NLPP=1\"\r\n"
                                 "@PJL SET JOBATTR=\"@JOAU=jo\"\r\n"
                                 "@PJL SET JOBATTR=\"@JOEP=cHc=\"\r\n"
                                 "@PJL SET JOBATTR=\"@JOAD=CORP\"\r\n"
                                 "@PJL SET JOBATTR=\"@DAID=A-17\"\r\n"
                                 "@PJL SET JOBATTR=\"@ACID=B-9\"\r\n"
                                 "@PJL SET JOBATTR=\"@ACEP=YnB3\"\r\n"
                                 "@PJL SET HOLD=STORE\r\n"
                                 "@PJL SET HOLDTYPE=PRIVATE\r\n"
                                 "@PJL SET HOLDENCRYPTKEY=\"" +
                                 key +
                                 "\"\r\n"
                                 "@PJL SET USERNAME=\"jo\"\r\n"
                                 "@PJL SET RENDERMODE=COLOR\r\n"
                                 "@PJL SET JOBATTR=\"@BANR=OFF\"\r\n"
                                 "@PJL SET JOBATTR=\"@JCRQ=jo@example.invalid\"\r\n"
                                 "@PJL SET JOBATTR=\"@TABS=OFF\"\r\n"
                                 "@PJL SET JOBATTR=\"@LUNA=jo\"\r\n"
                                 "@PJL SET JOBATTR=\"@TRMR=0\"\r\n"
                                 "@PJL SET JOBATTR=\"@SQFD=OFF\"\r\n"
                                 "@PJL COMMENT ZQJOBINFO VERSION=1.5.0\r\n"
                                 "@PJL COMMENT ZQJOBINFO BEGIN\r\n"
                                 "@PJL COMMENT ZQJOBINFO PDLTYPE=PDL[POSTSCRIPT]:VERSION[3]\r\n"
                                 "@PJL COMMENT ZQJOBINFO JOBTYPE=PRINT\r\n"
                                 "@PJL COMMENT ZQJOBINFO JOBCOPIES=1\r\n"
                                 "@PJL COMMENT ZQJOBINFO PAGECOPIES=1\r\n"
                                 "@PJL COMMENT ZQJOBINFO DUPLEXTYPE=DUPLEX\r\n"
                                 "@PJL COMMENT ZQJOBINFO COLORMODE=COLOR\r\n"
                                 "@PJL COMMENT ZQJOBINFO NUP=1\r\n"
                                 "@PJL COMMENT ZQJOBINFO BOOKLETTYPE=TYPE[NOBOOKLET]\r\n"
                                 "@PJL COMMENT ZQJOBINFO STAPLE=ON\r\n"
                                 "@PJL COMMENT ZQJOBINFO PUNCH=ON\r\n"
                                 "@PJL COMMENT ZQJOBINFO STAPLEEX=LEFTDUAL\r\n"
                                 "@PJL COMMENT ZQJOBINFO SADDLESTAPLE=OFF\r\n"
                                 "@PJL COMMENT ZQJOBINFO PUNCHEX=HOLES[TWO]:LOCATION[LEFT]\r\n"
                                 "@PJL COMMENT ZQJOBINFO ORIENTATION=PORTRAIT\r\n"
                                 "@PJL COMMENT ZQJOBINFO MIXEDSIZETYPE=NONE\r\n"
                                 "@PJL COMMENT ZQJOBINFO BINDMARGIN=OFF\r\n"
                                 "@PJL COMMENT ZQJOBINFO END\r\n"
                                 "@PJL SET JOBATTR=\"@TPIC=ON\"\r\n"
                                 "@PJL SET JOBATTR=\"@DIND=OFF\"\r\n"
                                 "@PJL SET JOBATTR=\"@DIBB=OFF\"\r\n"
                                 "@PJL SET JOBATTR=\"@DIBK=OFF\"\r\n"
                                 "@PJL SET JOBATTR=\"@LWAD=-1\"\r\n"
                                 "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
    EXPECT_TRUE(plvtest::BytesEqual(Header(model), expected));
}

// The header of a PCL XL job, its date and time lines made fixed.
std::string WithFixedClock(std::string header)
{
    // Matches the date and time lines as one neighbouring pair with LF ends. If either changes its
    // form or its place, nothing is replaced and the comparison with the placeholders fails.
    static const std::regex kClock(
        "@PJL COMMENT DATE=\\d\\d/\\d\\d/\\d{4}\n@PJL COMMENT TIME=\\d\\d:\\d\\d:\\d\\d\n");
    // Only the first pair is replaced, so a second date and time in the header would stay visible
    // and fail the comparison.
    return std::regex_replace(header, kClock, "@PJL COMMENT DATE=<date>\n@PJL COMMENT TIME=<time>\n",
                              std::regex_constants::format_first_only);
}

// The two headers are put together from common pieces, cut wherever one kind has lines that the
// other lacks. A change to a shared piece is therefore a change to both formats.
TEST_F(CPjlMakerTest, PclXlAndKvlHeaders)
{
    const std::string key = EncryptString("1234");
    // The lines both orders share, up to the paper direction.
    const std::string shared = "@PJL SET JOBATTR=\"@LUNA=jo\"\n"
                               "@PJL SET JOBATTR=\"@TRCH=OFF\"\n"
                               "@PJL SET DUPLEX=ON\n"
                               "@PJL SET BINDING=LONGEDGE\n"
                               "@PJL SET JOBATTR=\"@SPSE=NEAR2\"\n"
                               "@PJL SET JOBATTR=\"@MSIP=THICK\"\n"
                               "@PJL SET JOBATTR=\"@APSP=NORMAL\"\n"
                               "@PJL SET HOLD=STORE\n"
                               "@PJL SET HOLDTYPE=PRIVATE\n"
                               "@PJL SET HOLDENCRYPTKEY=\"" +
                               key +
                               "\"\n"
                               "@PJL SET USERNAME=\"jo\"\n"
                               "@PJL SET RENDERMODE=COLOR\n"
                               "@PJL SET JOBATTR=\"@IEXT=STANDARD\"\n"
                               "@PJL SET JOBATTR=\"@JCID=J-1\"\n"
                               "@PJL SET JOBATTR=\"@JOEP=cHc=\"\n"
                               "@PJL SET JOBATTR=\"@JOAD=CORP\"\n"
                               "@PJL SET JOBATTR=\"@DAID=A-17\"\n"
                               "@PJL SET JOBATTR=\"@ACID=B-9\"\n"
                               "@PJL SET JOBATTR=\"@ACEP=YnB3\"\n"
                               "@PJL SET JOBATTR=\"@SBKP=ON\"\n"
                               "@PJL SET JOBATTR=\"@BANR=OFF\"\n"
                               "@PJL SET JOBATTR=\"@JCRQ=jo@example.invalid\"\n"
                               "@PJL SET JOBATTR=\"@NLPP=1\"\n"
                               "@PJL SET JOBATTR=\"@JOAU=owner\"\n"
                               "@PJL SET JOBATTR=\"@JOAU=jo\"\n"
                               "@PJL SET JOBATTR=\"@CNAM=ws1\"\n"
                               "@PJL SET JOBATTR=\"@SPRT=INTRAY3\"\n"
                               "@PJL SET FINISH=ON\n"
                               "@PJL SET STAPLE=LEFTDUAL\n"
                               "@PJL SET PUNCH=LEFT\n"
                               "@PJL SET JOBATTR=\"@PNHN=TWO\"\n"
                               "@PJL SET JOBATTR=\"@FOLD=OFF\"\n"
                               "@PJL SET JOBATTR=\"@BKLT=OFF\"\n"
                               "@PJL SET JOBATTR=\"@TRMR=0\"\n"
                               "@PJL SET JOBATTR=\"@SQFD=OFF\"\n"
                               "@PJL SET JOBATTR=\"@INPT=INTRAY2\"\n";
    // Separate from the shared lines because PCL XL has its two slip sheet lines in between, while
    // KVL goes straight on.
    const std::string resolution = "@PJL SET PAPERDIRECTION=LEF\n"
                                   "@PJL SET RESOLUTION=600\n"
                                   "@PJL SET BITSPERPIXEL=8\n"
                                   "@PJL SET IMAGEADAPT=ON\n"
                                   "@PJL SET JOBATTR=\"@DRDM=RASTER\"\n";
    // Separate from the resolution lines because KVL puts its EMOD line between them. The three
    // screen values and the six profile values each come from a single item, TSCR and TCPR.
    const std::string image = "@PJL SET JOBATTR=\"@TSCR=3\"\n"
                              "@PJL SET JOBATTR=\"@GSCR=3\"\n"
                              "@PJL SET JOBATTR=\"@ISCR=3\"\n"
                              "@PJL SET JOBATTR=\"@TCPR=22\"\n"
                              "@PJL SET JOBATTR=\"@GCPR=22\"\n"
                              "@PJL SET JOBATTR=\"@ICPR=22\"\n"
                              "@PJL SET JOBATTR=\"@TUCR=22\"\n"
                              "@PJL SET JOBATTR=\"@GUCR=22\"\n"
                              "@PJL SET JOBATTR=\"@IUCR=22\"\n"
                              "@PJL SET JOBATTR=\"@TABS=OFF\"\n"
                              "@PJL SET JOBATTR=\"@GREN=ON\"\n"
                              "@PJL COMMENT UQZbegin\n"
                              "@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"White\";\n"
                              "@PJL COMMENT UQZend\n"
                              "@PJL SET JOBATTR=\"@IDFT=3\"\n";
    // Stops short of the language line, the one line of the tail that differs between the kinds.
    const std::string tail = "@PJL SET JOBATTR=\"@TPIC=ON\"\n"
                             "@PJL SET JOBATTR=\"@DIND=OFF\"\n"
                             "@PJL SET JOBATTR=\"@DIBB=OFF\"\n"
                             "@PJL SET JOBATTR=\"@DIBK=OFF\"\n"
                             "@PJL SET JOBATTR=\"@LWAD=-1\"\n";
    // Ends before the job mode line, since PCL XL has its date, time and document name comments in
    // between.
    const std::string head = "\x1B%-12345X@PJL SET STRINGCODESET=CP1252\n";

    plvtest::CTableModel pcl = FullModel("PCL");
    const std::string pclHeader = Header(pcl);
    EXPECT_TRUE(plvtest::IsPjlText(pclHeader, "\n"));
    // The clock lines are made fixed in the actual header, so the expected text carries the
    // placeholders. The line ends were checked just before on the untouched text.
    EXPECT_TRUE(plvtest::BytesEqual(WithFixedClock(pclHeader),
                                    head +
                                        "@PJL COMMENT DATE=<date>\n@PJL COMMENT TIME=<time>\n"
                                        "@PJL COMMENT DNAME=report.txt\n@PJL JOB MODE=PRINTER\n" +
                                        shared + "@PJL SET SLIPSHEET=COPY\n@PJL SET SLIPSHEETFEEDER=TRAY2\n" +
                                        resolution + image + tail + "@PJL ENTER LANGUAGE=PCLXL\n"));

    // KVL: slip sheets by the transparency inserts (none set here), the print mode, the names.
    plvtest::CTableModel kvl = FullModel("KVL");
    const std::string kvlHeader = Header(kvl);
    EXPECT_TRUE(plvtest::IsPjlText(kvlHeader, "\n"));
    // Compared without WithFixedClock, because the KVL order has no date and time lines. The names
    // "chhy" and "egsi" come from the model's "CHHYName" and "EGSIName" and stand between the
    // image lines and the tail.
    EXPECT_TRUE(plvtest::BytesEqual(kvlHeader, head + "@PJL JOB MODE=PRINTER\n" + shared + resolution +
                                                   "@PJL SET JOBATTR=\"@EMOD=OFF\"\n" + image +
                                                   "@PJL SET JOBATTR=\"@MSCF=ON\"\n"
                                                   "@PJL SET JOBATTR=\"@SFNA=chhy\"\n"
                                                   "@PJL SET JOBATTR=\"@SSNA=egsi\"\n" +
                                                   tail + "@PJL ENTER LANGUAGE=KVL\n"));
}

// The maker must add to the string and leave what it holds alone, so that a caller can put a job
// ticket in front of the header.
TEST_F(CPjlMakerTest, HeaderIsAppendedToTheCallersText)
{
    plvtest::CTableModel model = FullModel("PCL");
    const std::string ticket = "<?xml version=\"1.0\"?><JobTicket/>\n";
    const std::string header = Header(model, nullptr, ticket);
    // Fatal, as the checks below cut the ticket off by its length and would otherwise compare
    // shifted text.
    ASSERT_TRUE(header.starts_with(ticket));
    // The two headers are made one after the other and the second may change in between, so the
    // clock is made fixed on both sides.
    EXPECT_EQ(WithFixedClock(header.substr(ticket.size())), WithFixedClock(Header(model)));
    EXPECT_TRUE(plvtest::IsPjlText(header.substr(ticket.size()), "\n"));
}

// The trailer has the same two items for all kinds; the kind decides just the line end, CR LF for
// PostScript and LF for the others.
TEST_F(CPjlMakerTest, TrailerBytes)
{
    struct Row
    {
        const char* pdlKind;
        std::string expected;
    } rows[] = {
        {"PS", "\x1B%-12345X@PJL EOJ\r\n"},
        {"PCL", "\x1B%-12345X@PJL EOJ\n"},
        {"KVL", "\x1B%-12345X@PJL EOJ\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pdlKind);
        plvtest::CTableModel model = FullModel(row.pdlKind);
        CPjlMaker maker(&model, m_info.get());
        // Stands for page data already in the string: it shows that the trailer is appended, and
        // its 4 characters are what substr(4) skips below.
        std::string text = "data";
        EXPECT_TRUE(maker.MakeTrailer(text));
        EXPECT_TRUE(plvtest::BytesEqual(text, "data" + row.expected));
        EXPECT_TRUE(plvtest::IsPjlText(text.substr(4), std::string(row.pdlKind) == "PS" ? "\r\n" : "\n"));
    }
}

// A job without any readable setting must still give a header that a printer can follow from the
// exit to the language line.
TEST_F(CPjlMakerTest, AnEmptyModelStillGivesAFramedHeader)
{
    plvtest::CTableModel model;
    // An empty record of its own, not the filled one of the fixture. The name settings made in
    // SetUp still apply, which is where LUNA=jo comes from.
    CJobInfo info;
    CPjlMaker maker(&model, &info);
    std::string header;
    EXPECT_TRUE(maker.MakeHeader(header));
    // Shows what is written when nothing can be read: the PCL XL frame, since the kind stays at
    // its default, a grayscale render mode and one page per sheet. The DNAME comment is absent
    // because the record has no document name.
    EXPECT_EQ(WithFixedClock(header), "\x1B%-12345X@PJL SET STRINGCODESET=CP1252\n"
                                      "@PJL COMMENT DATE=<date>\n"
                                      "@PJL COMMENT TIME=<time>\n"
                                      "@PJL JOB MODE=PRINTER\n"
                                      "@PJL SET JOBATTR=\"@LUNA=jo\"\n"
                                      "@PJL SET RENDERMODE=GRAYSCALE\n"
                                      "@PJL SET JOBATTR=\"@NLPP=1\"\n"
                                      "@PJL ENTER LANGUAGE=PCLXL\n");
    EXPECT_TRUE(plvtest::IsPjlText(header, "\n"));

    // With null for both pointers the maker skips the kind and the constraint rules but still
    // hands the nulls to each item, so every item in the PCL XL order has to cope with them. Only
    // the form of the text is checked here, not its lines.
    CPjlMaker noModel(nullptr, nullptr);
    std::string bare;
    EXPECT_TRUE(noModel.MakeHeader(bare));
    EXPECT_TRUE(plvtest::IsPjlText(bare, "\n"));
}

} // namespace
} // namespace Zqpf
