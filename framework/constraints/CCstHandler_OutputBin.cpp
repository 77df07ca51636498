/*
 * Turns the current settings into one bin name in two steps. Collecting reduces option strings to
 * codes and flags in a COutputConfiguration; choosing maps that record to a bin, first by job
 * type, then by an explicit output method, and last by a switch on the finisher code. The record
 * alone does not decide: the choice also reads the job type, and for some finishers further
 * options, from the manager, so both steps must run against the same settings. ChangeOption runs
 * them in that order and only proposes the result.
 */
#include "framework/constraints/CCstHandler_OutputBin.h"

#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>
#include <string_view>

namespace Zqpf {

namespace {

struct CCode
{
    std::string_view option;
    BYTE code;
};

// These codes are the case labels of the switch in ChooseDefaultOutputBin, so a number changed
// here must change there too.
constexpr CCode kFinishers[] = {
    {"None", 0},          {"Light", 1},      {"BFinisher", 2},
    {"CFinisher", 3},     {"DFinisher", 4},  {"CFinisherBooklet", 5},
    {"DFinisherFold", 6}, {"SBFinisher", 7}, {"AFinisher", 10},
    {"C3Finisher", 16},
};
// Has no case of its own in the switch, so it ends in the default, "CenterTray". An unreadable
// "Finisher" reads as empty and lands here too, not on the 0 of "None".
constexpr BYTE kOtherFinisher = 15;

// MailBinN has the code N + 2, which the choice undoes: MailBin3 is 5, and 5 - 2 gives "MainBin3".
// The choice tests 3 to 12 as a range, so these codes must stay contiguous.
constexpr CCode kOutputMethods[] = {
    {"None", 0},       {"LargeStack", 1}, {"FaceUp", 2},    {"MailBin1", 3},
    {"MailBin2", 4},   {"MailBin3", 5},   {"MailBin4", 6},  {"MailBin5", 7},
    {"MailBin6", 8},   {"MailBin7", 9},   {"MailBin8", 10}, {"MailBin9", 11},
    {"MailBin10", 12}, {"FaceDown", 13},  {"Top", 14},      {"HCStack", 18},
};

// Matches exactly, case included. On a miss `code` is left untouched, so the caller has to supply
// its own fallback.
template <size_t N> bool Lookup(const CCode (&table)[N], std::string_view option, BYTE& code)
{
    for (const CCode& entry : table) {
        if (entry.option != option) continue;
        code = entry.code;
        return true;
    }
    return false;
}

constexpr const char* kAFinisherMacro = "@CM_PaperSize_All_CanOutput_OutputBin_AFinisher";

} // namespace

CCstHandler_OutputBin::CCstHandler_OutputBin(ICstHandler* handler, IDeviceModelMgr* manager)
    : CCstHandler_Override(handler), m_manager(manager)
{
}

CCstHandler_OutputBin::~CCstHandler_OutputBin() = default;

bool CCstHandler_OutputBin::TryRead(const char* feature, std::string& option)
{
    option.clear();
    if (m_manager && m_manager->GetOptionString(feature, option) == S_OK) return true;
    option.clear();
    return false;
}

std::string CCstHandler_OutputBin::Read(const char* feature)
{
    std::string option;
    (void)TryRead(feature, option);
    return option;
}

// An unreadable "OutputBin" reads as empty, which differs from every bin name, so a proposal is
// then made. Without `solutions` the choice is computed and dropped.
bool CCstHandler_OutputBin::ChangeOption(PVOID, INT, const char*, const char*, CFinalSolutionsInfo* solutions)
{
    COutputConfiguration record;
    CollectOutputConfiguration(record);
    const std::string current = Read("OutputBin");
    std::string bin;
    ChooseDefaultOutputBin(record, bin);
    if (bin != current && solutions) solutions->SetSolution("OutputBin", bin);
    return true;
}

// The direction of each comparison decides what an unreadable, hence empty, option means: tests
// with != ("Stacker", "OffsetStacking") count it as set, tests with == count it as not set. An
// empty "PageLayout" becomes 2.
void CCstHandler_OutputBin::CollectOutputConfiguration(COutputConfiguration& record)
{
    record = COutputConfiguration{};
    if (!Lookup(kFinishers, Read("Finisher"), record.finisher)) record.finisher = kOtherFinisher;
    record.stacker = Read("Stacker") != "False";
    if (!Lookup(kOutputMethods, Read("OutputMethod"), record.outputMethod)) record.outputMethod = 0;
    record.offsetCatchTray = Read("OffsetCatchTray") == "True";
    record.offsetStacking = Read("OffsetStacking") != "None";
    record.stapleCode = static_cast<BYTE>(GetStapleCode(m_manager));
    const std::string layout = Read("PageLayout");
    record.pageLayout = layout == "None" ? 0 : layout == "Poster" ? 1 : 2;
    record.foldAndStaple = Read("BookletFinishing") == "FoldAndStaple";
    record.punchCode = static_cast<BYTE>(GetPunchCode(m_manager));
    record.foldingCode = static_cast<BYTE>(GetFoldingCode(m_manager));
    record.innerOutputTray = Read("InnerOutputTray") == "True";
    record.interposerUsed = (Read("AddFrontCover") == "On" && Read("FrontCoverTray") == "Interposer") ||
                            (Read("AddBackCover") == "On" && Read("BackCoverTray") == "Interposer") ||
                            (Read("InsertSeparators") == "On" && Read("SeparatorTray") == "Interposer") ||
                            Read("Separators") == "Tray8" || Read("SP_CNST_6868") == "True";
    const std::string punch = Read("PunchHoleInMenu");
    record.coilPunch = punch == "CoilPunch" || punch == "CoilPunchTab";
    record.perfectBinding = Read("EnablePerfectBinding") == "True";
}

bool CCstHandler_OutputBin::ChooseDefaultOutputBin(const COutputConfiguration& r, std::string& bin)
{
    bin = "CenterTray";
    const BYTE kind = r.finisher;

    std::string jobType;
    // A mailbox job returns before the output method and the finishing are looked at; stapling
    // does not move its bin.
    if (TryRead("JobType", jobType) && jobType == "SaveToMailBox") {
        if (kind == 2 || kind == 3 || kind == 5 || kind == 7 || kind == 16) {
            bin = "CenterTrayALT";
        } else if (kind == 10) {
            bin = "FinisherTray";
        }
        return true;
    }

    const BYTE method = r.outputMethod;
    if (method == 1) {
        bin = "FinisherTray";
    } else if (method == 2) {
        bin = "SideTray";
    } else if (method >= 3 && method <= 12) {
        bin = "MainBin" + std::to_string(method - 2);
    } else if (method == 18) {
        bin = "HCSTray";
    } else if (method == 13) {
        bin = kind == 0 && r.innerOutputTray ? "CenterTrayUpper" : "CenterTray";
    } else if (method == 14) {
        bin = kind == 0 ? "CenterTray" : "TopTray";
    }
    // Any explicit output method ends here, whatever the finishing. Only 0, which also stands for
    // an unknown method, goes on to the finisher.
    if (method != 0) return true;

    // Code 11 is left out because it belongs to the booklet test below; counted here, it would
    // send fold and staple to "FinisherTray".
    const bool staples = r.stapleCode != 0 && r.stapleCode != 11;
    const bool offsetToFinisher = r.offsetStacking && !r.offsetCatchTray;
    const bool bookletStaple = r.stapleCode == 11 || (r.pageLayout == 2 && r.foldAndStaple);
    // The finishers' shared tail: staples, then a booklet, then the folds.
    const auto finishing = [&](bool offsetOtherwise) {
        if (staples) {
            bin = "FinisherTray";
        } else if (bookletStaple) {
            bin = "BookletTray";
        } else if (r.foldingCode == 2 || r.foldingCode == 3) {
            bin = "FoldTray";
        } else if (r.foldingCode == 4 || r.foldingCode == 5) {
            bin = "BookletTray";
        } else if (offsetOtherwise && r.offsetStacking) {
            bin = "FinisherTray";
        }
    };

    switch (kind) {
    case 0:
        if (r.stacker) {
            bin = r.perfectBinding ? "PerfectBindingTray" : "HCSTopTray";
        } else {
            bin = r.innerOutputTray ? "CenterTrayLower" : "CenterTray";
        }
        break;
    case 1:
        bin = staples || offsetToFinisher ? "FinisherTray" : "CenterTray";
        break;
    case 2:
        bin = "CenterTrayALT";
        if (staples || offsetToFinisher) bin = "FinisherTray";
        break;
    case 3:
    case 5:
    case 16: {
        bin = IsDefaultOutBinCenter(m_manager) ? "CenterTrayALT" : "TopTray";
        const auto punched = [&] { bin = r.offsetStacking ? "FinisherTray" : "TopTray"; };
        if (r.punchCode != 0) punched();
        if (kind == 16 && (r.foldingCode == 6 || r.foldingCode == 1)) punched();
        // Runs after the punch tests so that staples, booklets and folds override them. Offset
        // stacking counts for these finishers only through punched().
        finishing(false);
        break;
    }
    case 4:
    case 6:
        if (r.perfectBinding) {
            bin = "PerfectBindingTray";
            break;
        }
        // The stacker's top tray needs a stacker and none of the other conditions; coil punching
        // is the one kind of punching that still allows it.
        bin = !r.stacker || (r.punchCode != 0 && !r.coilPunch) || r.foldingCode == 1 || r.interposerUsed
                  ? "TopTray"
                  : "HCSTopTray";
        finishing(true);
        break;
    case 7:
        bin = "CenterTrayALT";
        // Tests the staple code against 0 alone, so 11 goes to "FinisherTray" here as well; this
        // finisher never gets "BookletTray".
        if (r.punchCode != 0 || r.stapleCode != 0 || (r.pageLayout == 2 && r.foldAndStaple) ||
            r.foldingCode == 4 || r.foldingCode == 5) {
            bin = "FinisherTray";
        } else if (r.offsetStacking) {
            std::string type;
            if (m_manager && m_manager->GetGlobalAttributeString("*SBFinisherType:", type) == S_OK &&
                type == "USEFOROFFSET")
                bin = "FinisherTray";
            if (!r.offsetCatchTray) bin = "FinisherTray";
        }
        break;
    case 10: {
        std::string side;
        if (TryRead("SideOutputTray", side) && side == "False") {
            bin = "FinisherTray";
            break;
        }
        std::string paperFeature;
        const std::string pdl = Read("PDLKind");
        std::string value;
        if (pdl == "PCL") {
            if (TryRead("FitToNewPage", value))
                paperFeature = value == "On" ? "OutputPaperSize" : "PaperSize";
        } else if (pdl == "KVL") {
            if (TryRead("OutputPaperSize", value))
                paperFeature = value == "SameAsPaperSize" ? "PaperSize" : "OutputPaperSize";
        }
        std::list<std::string> papers;
        // "SideTray" needs proof: the paper is known and missing from the macro's list. A failed
        // macro, an undetermined paper feature or an unreadable paper all give "FinisherTray".
        // With a list of A4 and A3, "PCL" and "FitToNewPage" off, a "PaperSize" of B5 gives
        // "SideTray".
        if (!EvaluateMacro(kAFinisherMacro, paperFeature.c_str(), &papers)) {
            bin = "FinisherTray";
            break;
        }
        std::string paper;
        if (!paperFeature.empty() && TryRead(paperFeature.c_str(), paper)) {
            bin =
                std::find(papers.begin(), papers.end(), paper) != papers.end() ? "FinisherTray" : "SideTray";
        } else {
            bin = "FinisherTray";
        }
        break;
    }
    default:
        bin = "CenterTray";
        break;
    }
    return true;
}

} // namespace Zqpf
