// The rules that turn the device's answers into options of the settings model. They only fill
// the answers map; the run checks it against fixed features and applies it.

#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Zqpf {

namespace {

// Used both as option texts and as the values GetBooleanText returns; the comparisons below are by
// content, since one side is a std::string.
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";

// The leading decimal number of `text` (an optional sign); false when there is none or it does
// not fit 32 bits.
bool LeadingInteger(const std::string& text, long long& value)
{
    // Text after the digits is ignored: "-12MB" gives -12, while "+" or "MB" gives false. `value`
    // is written only on success.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Checked after each digit, so the sum stops long before it could overflow 64 bits. The
        // limit applies to the digits without their sign.
        if (v > 0xFFFFFFFFll) return false;
    }
    value = negative ? -v : v;
    return true;
}

// A part of a version: its leading decimal digits, or 0 when it has none; -1 when it does not
// fit `limit`.
long long VersionPart(const std::string& part, long long limit)
{
    long long v = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // With limit 255, "255" passes and "256" gives -1; "12b" gives 12 and "b2" gives 0.
        if (v > limit) return -1;
    }
    return v;
}

// The first value of a list of attribute values, or empty.
std::string First(const std::list<std::string>& values)
{
    return values.empty() ? std::string() : values.front();
}

} // namespace

// "1.2.3" becomes 0x10203, which is 66051. The packing keeps the order of versions, so callers can
// compare two results as plain numbers. Because 0 also stands for an unusable text, it cannot be
// told from "0.0.0".
DWORD ParseVersionText(const std::string& text)
{
    if (text.size() >= 32) return 0;
    std::string parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = i < 2 ? text.find('.', start) : std::string::npos;
        parts[i] = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // With fewer parts the rest stay empty and count as 0: "5" gives 5 << 16, or 327680.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    const long long major = VersionPart(parts[0], 0xFFFF);
    const long long minor = VersionPart(parts[1], 0xFF);
    const long long revision = VersionPart(parts[2], 0xFF);
    // One part out of range voids the whole version, as its bits would otherwise spill into the
    // neighbouring part.
    if (major < 0 || minor < 0 || revision < 0) return 0;
    return DWORD(major << 16 | minor << 8 | revision);
}

// Three outcomes: "True", "False", or an empty text when the device gave no answer. Comparing with
// kTrue therefore treats no answer as a no, while comparing with kFalse demands a real no.
std::string CADCInfomationControl::GetBooleanText(const char* key, WORD index)
{
    bool value = false;
    if (!AnswerBoolean(key, index, value)) return {};
    return value ? kTrue : kFalse;
}

void CADCInfomationControl::MapBooleanFeature(const char* feature, const char* key)
{
    const std::string text = GetBooleanText(key, 0);
    // Without an answer no entry is made, so applying the map leaves the feature's option in the
    // model as it was.
    if (!text.empty()) m_answers[feature] = text;
}

std::string CADCInfomationControl::FeatureDefault(const std::string& feature)
{
    std::list<std::string> values;
    if (m_dataMgr->GetFeatureAttributeString(feature, "DefaultOption", values) != S_OK) return {};
    return First(values);
}

// Walks the installable options the model lists and runs the rule belonging to each name; a name
// without a rule is passed over. A feature missing from the list is thus not asked about, apart
// from entries a rule adds beside its own, such as "HardDisk_ADC".
void CADCInfomationControl::MapInstallableOptions(const std::list<std::string>& names)
{
    // "True" when the integer answer equals `one`, else "False"; nothing when unanswered.
    auto equalsOne = [this](const char* feature, const char* key, INT32 one) {
        INT32 v = 0;
        if (AnswerInteger(key, 0, v)) m_answers[feature] = v == one ? kTrue : kFalse;
    };
    // Any value other than 0, negative ones included, counts as "True"; an unanswered key leaves
    // no entry.
    auto notZero = [this](const char* feature, const char* key) {
        INT32 v = 0;
        if (AnswerInteger(key, 0, v)) m_answers[feature] = v != 0 ? kTrue : kFalse;
    };
    for (const std::string& name : names) {
        const char* n = name.c_str();
        if (name == "ROMVersion") {
            MapRomVersion();
        } else if (name == "HardDisk") {
            const std::string text = GetBooleanText("HardDisk", 0);
            if (!text.empty()) {
                m_answers["HardDisk"] = text;
                // The same answer is stored under a second name, so both features agree after the
                // run.
                m_answers["HardDisk_ADC"] = text;
            }
        } else if (name == "RamDisk") {
            MapBooleanFeature(n, "RamDisk");
        } else if (name == "EnvelopeTraySetting") {
            equalsOne(n, "EnvelopeTraySetting", 1);
        } else if (name == "EnvelopeFuser") {
            equalsOne(n, "UseEnvelopeAsPaperType", 1);
        } else if (name == "SmallSizeFeederSetting") {
            equalsOne(n, "SmallTraySetting", 1);
        } else if (name == "DuplexOption") {
            MapBooleanFeature(n, "DuplexModule");
        } else if (name == "InstalledMemory") {
            MapInstalledMemory();
        } else if (name == "SeparatorsCoversTray") {
            MapBooleanFeature(n, "FinisherInterposer");
        } else if (name == "TrayComposition") {
            if (m_patternB) MapTrayCompositionPatternB();
            else MapTrayComposition();
        } else if (name == "OffsetCatchTray") {
            // Needs a yes for the offset and a definite no for the finisher. If the finisher
            // question goes unanswered the text is empty, not "False", and the result is "False".
            const bool on = GetBooleanText("OffsetCatch", 0) == kTrue && GetBooleanText("Finisher", 0) == kFalse;
            m_answers[n] = on ? kTrue : kFalse;
        } else if (name == "C3FinTopTray_Offset") {
            MapTopTrayOffset();
        } else if (name == "HCFTray") {
            if (m_patternB) MapHcfTrayPatternB();
            else MapHcfTray();
        } else if (name == "SideOutputTray") {
            MapBooleanFeature(n, "OutTraySide");
        } else if (name == "Finisher") {
            MapFinisher();
        } else if (name == "HolePunchingSettings") {
            MapPunch();
        } else if (name == "BookletTray") {
            MapBooleanFeature(n, "FinisherBooklet");
        } else if (name == "TriFoldOutputTray") {
            MapBooleanFeature(n, "FinisherFolder");
        } else if (name == "TrimmerSquareFold") {
            MapBooleanFeature(n, "TrimmerSquareFold");
        } else if (name == "CoilPunch") {
            MapBooleanFeature(n, "GBCPuncher");
        } else if (name == "MaxBookletNumber") {
            MapMaxBookletNumber();
        } else if (name == "InnerOutputTray") {
            MapBooleanFeature(n, "OutTrayCenter2");
        } else if (name == "MailboxTray") {
            MapBooleanFeature(n, "OutTrayMailBox");
        } else if (name.rfind("PermissionMailbox", 0) == 0 && name.size() > 17) {
            // The prefix is 17 characters long, so the rest is the bin number.
            const std::string number = name.substr(17);
            const int bin = std::atoi(number.c_str());
            INT32 mask = 0;
            // Turning the number back into text refuses forms such as "07" or "3x". Bin 3 tests
            // bit 2 of the mask, value 4: when the bit is set the permission is "False", otherwise
            // "True".
            if (bin >= 1 && bin <= 10 && std::to_string(bin) == number && AnswerInteger("MonopolyMailboxBin", 0, mask))
                m_answers[name] = (DWORD(mask) & (1u << (bin - 1))) ? kFalse : kTrue;
        } else if (name == "FaxModule") {
            MapBooleanFeature(n, "FAXUnit");
        } else if (name == "FaxKit2") {
            equalsOne(n, "FAXType", 2);
        } else if (name == "PhonebookExpansion") {
            INT32 v = 0;
            // 998 gives "False", 999 and above give "True".
            if (AnswerInteger("FAXMaxSpeedDial", 0, v)) m_answers[n] = v >= 999 ? kTrue : kFalse;
        } else if (name == "Stacker") {
            MapBooleanFeature(n, "OutTrayHCS");
        } else if (name == "CancelGlossLimitation") {
            notZero(n, "PrintLimitedOffCoating1");
        } else if (name == "RegionalPaperSetting") {
            static const char* const kRegions[] = {"Mm", "Inch", "Legal13", "Kai", "Legal"};
            INT32 v = 0;
            // The answer counts from 1 and the table from 0, so 3 picks "Legal13". A value outside
            // 1 to 5 leaves no entry.
            if (AnswerInteger("PaperSizeGroupSetting", 0, v) && v >= 1 && v <= 5) m_answers[n] = kRegions[v - 1];
        } else if (name == "SwitchPaperSize") {
            INT32 v = 0;
            if (AnswerInteger("PaperSize8KSetting", 0, v)) m_answers[n] = v == 1 ? "Taiwan" : "GCO";
        } else if (name == "SpeedModeSetting") {
            notZero(n, "SpeedModeSetting");
        } else if (name == "MinDigitPasscode") {
            INT32 v = 0;
            // The feature's text holds two characters at most.
            if (AnswerInteger("MinPasswordLength", 0, v) && v >= -9 && v <= 99) m_answers[n] = std::to_string(v);
        } else if (name == "SelectAccountingID") {
            INT32 v = 0;
            // Any answer besides 0, 1 and 2 ends up as "Both".
            if (AnswerInteger("UserPromptSetting", 0, v))
                m_answers[n] = v == 0 ? "None" : v == 1 ? "UserID" : v == 2 ? "AccountID" : "Both";
        } else if (name == "NormalPaperCreepSize") {
            MapNormalPaperCreepSize();
        } else if (name == "ThickPaperCreepSize") {
            MapThickPaperCreepSize();
        } else if (name == "PerfectBinder") {
            MapBooleanFeature(n, "PerfectBinder");
        } else if (name == "UseSpecialPaper") {
            equalsOne(n, "LongSizePrintDetection", 1);
        }
    }
}

DWORD CADCInfomationControl::GetRomLimit(const std::string& option)
{
    std::list<std::string> values;
    // A missing attribute gives 0, the same as an unreadable version text; MapRomVersion takes
    // either as no limit.
    if (m_dataMgr->GetOptionAttributeString("ROMVersion", option, "*Ildamar_ROMLimit:", values) != S_OK) return 0;
    return ParseVersionText(First(values));
}

// Picks the first option whose limit lies above the device's version, so the model must list the
// options with rising limits. With limits 1.1.0 and 1.3.0 on the first two of three options,
// version 1.2.0 gets the second and 1.3.0 the third.
void CADCInfomationControl::MapRomVersion()
{
    INT32 major = 0, minor = 0, revision = 0;
    if (!AnswerInteger("PrinterRomVersionMajor", 0, major) || !AnswerInteger("PrinterRomVersionMinor", 0, minor) ||
        !AnswerInteger("PrinterRomVersionRevision", 0, revision))
        return;
    const DWORD version = DWORD(major) << 16 | DWORD(minor) << 8 | DWORD(revision);
    // All three parts being 0 counts as no version, and the option in the model is left alone.
    if (version == 0) return;
    std::vector<std::string> options;
    if (m_dataMgr->GetOptionNames("ROMVersion", options, 0) != S_OK || options.empty()) return;
    for (const std::string& option : options) {
        // The last option takes whatever the earlier limits did not catch; its own limit is not
        // looked at.
        if (option == options.back()) {
            m_answers["ROMVersion"] = option;
            return;
        }
        const DWORD limit = GetRomLimit(option);
        // Without a limit the options can no longer be ranked, so the search ends with no answer
        // rather than a guess.
        if (limit == 0) return;
        // The limit itself is excluded: a version equal to it moves on to the next option.
        if (version < limit) {
            m_answers["ROMVersion"] = option;
            return;
        }
    }
}

void CADCInfomationControl::MapInstalledMemory()
{
    INT32 megabytes = 0;
    if (!AnswerInteger("MemorySizeInMByte", 0, megabytes)) return;
    std::vector<std::string> options;
    if (m_dataMgr->GetOptionNames("InstalledMemory", options, 0) != S_OK) return;
    for (const std::string& option : options) {
        std::list<std::string> values;
        long long v = 0;
        // The option is found by the number in its attribute, not by its name, and must match
        // exactly. An option without a readable number is skipped, and if none matches no entry is
        // made.
        if (m_dataMgr->GetOptionAttributeString("InstalledMemory", option, "*DdmMap:", values) == S_OK &&
            LeadingInteger(First(values), v) && v == megabytes) {
            m_answers["InstalledMemory"] = option;
            return;
        }
    }
}

std::list<std::string> CADCInfomationControl::TrayCandidates()
{
    std::list<std::string> options;
    if (m_dataMgr->GetOptionNameList("TrayComposition", options, 0) != S_OK) return {};
    CCstOptionsInfo states;
    // When the evaluation fails, the list comes back unfiltered, with all options as candidates.
    if (m_dataMgr->EvaluateRulesEx(nullptr, 0, "TrayComposition", &states))
        for (const CCstOptionLevel& level : states.GetList())
            if (level.level == kCstHide) options.remove(level.option);
    return options;
}

// Asks the library directly instead of through GetBooleanText, because the result code itself
// matters here: 3 gives "2Tray" just like a yes. A no gives "2TrayCabinet".
std::string CADCInfomationControl::GetTrayCabinetOption()
{
    WORD answer = 0;
    const INT32 result = m_device ? AdcGetValueBoolean(m_device, "InTrayExistSTM", 0, &answer) : 1;
    if (result == 3) return "2Tray";
    if (result != 0 && result != 8) return {};
    return answer ? "2Tray" : "2TrayCabinet";
}

// Tests from the largest equipment down, so the first match wins: a high-capacity unit in either
// place, then the third extra tray, the second, the first. A device that reports both InTrayEx1
// and InTrayEx3 gets "4Tray".
void CADCInfomationControl::MapTrayComposition()
{
    const bool ex1 = GetBooleanText("InTrayEx1", 0) == kTrue;
    const bool ex2 = GetBooleanText("InTrayEx2", 0) == kTrue;
    const bool ex2Hcf = GetBooleanText("InTrayEx2HCF", 0) == kTrue;
    const bool ex3 = GetBooleanText("InTrayEx3", 0) == kTrue;
    const bool ex3Hcf = GetBooleanText("InTrayEx3HCF", 0) == kTrue;
    const std::list<std::string> candidates = TrayCandidates();
    auto candidate = [&](const char* o) { return std::find(candidates.begin(), candidates.end(), o) != candidates.end(); };
    std::string text;
    if (ex2Hcf || ex3Hcf) {
        text = "4TrayHC";
    } else if (ex3) {
        text = "4Tray";
    } else if (ex2) {
        // Where the model does not offer "3Tray", or a rule hides it, the next larger option is
        // taken.
        text = candidate("3Tray") ? "3Tray" : "4Tray";
    } else if (ex1) {
        m_answers["TrayComposition"] = GetTrayCabinetOption();
        return;
    } else {
        INT32 trays = 0;
        if (!AnswerInteger("NumberOfInputTray", 0, trays)) trays = 0;
        // With no extra tray, a count of 2 gives "1Tray" if that option is available; any other
        // count, or none, leads to the feature's default.
        if (trays == 2 && candidate("1Tray")) text = "1Tray";
        if (text.empty()) text = FeatureDefault("TrayComposition");
    }
    m_answers["TrayComposition"] = text;
}

// Works from the total tray count that ApplyDeviceSettings fetched beforehand. The feeders are
// taken off and the rest picks the option: 5 trays with "InTrayExistHCF" leave 4, which gives
// "3Tray".
void CADCInfomationControl::MapTrayCompositionPatternB()
{
    std::string text;
    if (AdcSucceeded(m_trayCountExStatus) || AdcSucceeded(m_trayCountStatus)) {
        int feeders = 0;
        if (GetBooleanText("InTrayExistHCF", 0) == kTrue || GetBooleanText("InTrayExistHCFA3", 0) == kTrue ||
            GetBooleanText("InTrayExistHCFPF31", 0) == kTrue)
            feeders = 1;
        // Tested second on purpose: a yes in this group replaces the 1 from the group above with
        // 2.
        if (GetBooleanText("InTrayExistHCF2", 0) == kTrue || GetBooleanText("InTrayExistHCFPF35", 0) == kTrue ||
            GetBooleanText("InTrayExistHCFPF32", 0) == kTrue)
            feeders = 2;
        // The subtraction is signed, so a count of 0 with one feeder gives -1 and falls to the
        // default case instead of wrapping to a huge number.
        switch (static_cast<long long>(m_trayCount) - feeders) {
        case 2: text = "1Tray"; break;
        case 3: text = GetTrayCabinetOption(); break;
        case 4: text = "3Tray"; break;
        case 5: text = GetBooleanText("InTrayExistTTM", 0) == kTrue ? "4TrayHC" : "4Tray"; break;
        default: break;
        }
    }
    const std::list<std::string> candidates = TrayCandidates();
    // An empty text is not among the candidates unless the model lists it, so an unmatched count
    // and an unavailable option both end at the feature's default.
    if (std::find(candidates.begin(), candidates.end(), text) == candidates.end()) text.clear();
    if (text.empty()) text = FeatureDefault("TrayComposition");
    m_answers["TrayComposition"] = text;
}

void CADCInfomationControl::MapHcfTray()
{
    static const char* const kKeys[][2] = {{"InTrayHCF", "HCF1"},
                                           {"InTrayHCF2", "HCF2"},
                                           {"InTrayHCFA3", "HCF1A3"},
                                           {"InTrayHCFA3_2", "HCF2A3"},
                                           {"InTrayHCF3_1", "HCF1A3_31"}};
    std::string option = "None";
    for (const auto& row : kKeys)
        if (GetBooleanText(row[0], 0) == kTrue && option == "None") option = row[1];
    m_answers["HCFTray"] = option;
}

void CADCInfomationControl::MapHcfTrayPatternB()
{
    static const char* const kKeys[][2] = {{"InTrayExistHCF", "HCF1"},       {"InTrayExistHCF2", "HCF2"},
                                           {"InTrayExistHCFA3", "HCF1A3"},   {"InTrayExistHCFPF35", "HCF2A3"},
                                           {"InTrayExistHCFPF32", "HCF2A3"}, {"InTrayExistHCFPF31", "HCF1A3_31"}};
    std::string option = "None";
    // Works as in MapHcfTray, but with its own keys, two of which lead to "HCF2A3". Without any
    // yes, "None" is stored, so a removed unit is cleared from the model.
    for (const auto& row : kKeys)
        if (GetBooleanText(row[0], 0) == kTrue && option == "None") option = row[1];
    m_answers["HCFTray"] = option;
}

// Turns the finisher type into an option. Without a type no entry is made, while an unlisted type
// gives "None"; types 6 and 8 share "AFinisher".
void CADCInfomationControl::MapFinisher()
{
    INT32 type = 0;
    if (!AnswerInteger("FinisherType", 0, type)) return;
    std::vector<std::string> options;
    // The folder is asked about only where the model has "DFinisherFold". Otherwise the text stays
    // empty, type 5 becomes "DFinisher" and the tri-fold tray is not touched below.
    std::string fold;
    if (m_dataMgr->GetOptionNames("Finisher", options, 0) == S_OK &&
        std::find(options.begin(), options.end(), "DFinisherFold") != options.end())
        fold = GetBooleanText("FinisherFolder", 0);
    const char* option = "None";
    switch (type) {
    case 2: option = "BFinisher"; break;
    case 4: option = "CFinisher"; break;
    case 5: option = fold == kTrue ? "DFinisherFold" : "DFinisher"; break;
    case 6: option = "AFinisher"; break;
    case 7: option = "SBFinisher"; break;
    case 8: option = "AFinisher"; break;
    case 9: option = "C3Finisher"; break;
    default: break;
    }
    m_answers["Finisher"] = option;
    // Uses the same folder answer for the tray as for the finisher, so the two options cannot
    // disagree within this rule.
    if (!fold.empty()) m_answers["TriFoldOutputTray"] = fold;
}

void CADCInfomationControl::MapTopTrayOffset()
{
    std::string value = kFalse;
    INT32 type = 0;
    // Only type 9, which MapFinisher turns into "C3Finisher", can have this tray; any other type,
    // or no answer, stores "False".
    if (AnswerInteger("FinisherType", 0, type) && type == 9) {
        INT32 count = 0;
        if (!AnswerInteger("NumberOfOutputTray", 0, count)) count = 0;
        const WORD trays = static_cast<WORD>(count & 0xFFFF);
        for (WORD i = 0; i < trays; ++i) {
            std::string name;
            // Trays are searched by name, as their position is not fixed. One whose name cannot be
            // read is skipped like one with another name.
            if (!AnswerString("OutputTrayName", i, name) || name != "Right Top Tray") continue;
            bool stacking = false;
            if (AnswerBoolean("OutputOffsetStacking", i, stacking) && stacking) value = kTrue;
            // The first tray of that name decides, even when its stacking question goes
            // unanswered.
            break;
        }
    }
    m_answers["C3FinTopTray_Offset"] = value;
}

void CADCInfomationControl::MapPunch()
{
    // No answer counts as no here, so a device that answers none of these keys gets "None".
    const bool h2 = GetBooleanText("FinisherPunchHole2", 0) == kTrue;
    const bool h3 = GetBooleanText("FinisherPunchHole3", 0) == kTrue;
    const bool h4 = GetBooleanText("FinisherPunchHole4", 0) == kTrue;
    const bool h24 = GetBooleanText("FinisherPunchHole2_4", 0) == kTrue;
    const bool h23 = GetBooleanText("FinisherPunchHole2_3", 0) == kTrue;
    const char* option = "None";
    // The order is the rule: the combined keys come before pairs of single ones, and pairs before
    // single ones. With 2, 3 and 4 holes all reported singly, the pair 2 and 3 is met first and
    // gives "2_3_Holes".
    if (h24) option = "2_4_Holes";
    else if (h23) option = "2_3_Holes";
    else if (h2 && h3) option = "2_3_Holes";
    else if (h2 && h4) option = "2_4_Holes";
    else if (h2) option = "2_Holes";
    else if (h3 && h4) option = "3_4Holes";
    else if (h3) option = "3_Holes";
    else if (h4) option = "4_Holes";
    m_answers["HolePunchingSettings"] = option;
}

void CADCInfomationControl::MapMaxBookletNumber()
{
    INT32 n = 0;
    if (!AnswerInteger("FinisherBookletImpression", 0, n)) return;
    // The model's maximum bounds the device's answer: 50 with a maximum of 30 gives
    // "MaxBookletNum_30". Without a readable maximum the answer is used as it came.
    std::list<std::string> values;
    long long limit = 0;
    if (m_dataMgr->GetFeatureAttributeString("MaxBookletNumber", "*MaxValue:", values) == S_OK &&
        LeadingInteger(First(values), limit))
        n = std::min<INT32>(n, static_cast<INT16>(limit & 0xFFFF));
    // The option's number holds three digits at most.
    if (n >= 0 && n <= 999) m_answers["MaxBookletNumber"] = "MaxBookletNum_" + std::to_string(n);
}

// Shared by both paper kinds. The device's number counts only while the model has the trimmer set
// to "True"; in the other cases, an unanswered key included, the feature's default is stored. The
// model's value decides here, not an answer gathered in this run.
void CADCInfomationControl::MapCreepSize(const char* feature, const char* key)
{
    std::string trimmer;
    INT32 v = 0;
    if (m_dataMgr->GetOptionString("TrimmerSquareFold", trimmer) == S_OK && trimmer == kTrue &&
        AnswerInteger(key, 0, v))
        m_answers[feature] = std::to_string(v);
    else
        m_answers[feature] = FeatureDefault(feature);
}

void CADCInfomationControl::MapNormalPaperCreepSize()
{
    MapCreepSize("NormalPaperCreepSize", "TrimmingShiftValueStationaryPaper");
}

void CADCInfomationControl::MapThickPaperCreepSize()
{
    MapCreepSize("ThickPaperCreepSize", "TrimmingShiftValueThickPaper");
}

void CADCInfomationControl::MapDualColorPrint()
{
    INT32 v = 0;
    if (AnswerInteger("PrintLimitedColorSetting", 0, v)) {
        // Only bit 1 matters: 2, 3 and 6 give "On", while 0, 1 and 4 give "Off".
        m_answers["DualColorPrint"] = (v & 2) ? "On" : "Off";
        return;
    }
    const std::string fallback = FeatureDefault("DualColorPrint");
    // An empty default makes no entry, so the model keeps its option.
    if (!fallback.empty()) m_answers["DualColorPrint"] = fallback;
}

void CADCInfomationControl::MapDiffusionValues()
{
    // Each row pairs a device key with the feature that takes its value; a new value needs only a
    // row here.
    static const char* const kRows[][2] = {
        {"DiffusionValueOfInitialLightK", "Config_DiffusionValue_BlackLow"},
        {"DiffusionValueOfInitialLightC", "Config_DiffusionValue_CyanLow"},
        {"DiffusionValueOfInitialLightM", "Config_DiffusionValue_MagentaLow"},
        {"DiffusionValueOfInitialNormalK", "Config_DiffusionValue_BlackMid"},
        {"DiffusionValueOfInitialNormalC", "Config_DiffusionValue_CyanMid"},
        {"DiffusionValueOfInitialNormalM", "Config_DiffusionValue_MagentaMid"},
        {"DiffusionValueOfInitialDarkK", "Config_DiffusionValue_BlackHigh"},
        {"DiffusionValueOfInitialDarkC", "Config_DiffusionValue_CyanHigh"},
        {"DiffusionValueOfInitialDarkM", "Config_DiffusionValue_MagentaHigh"}};
    for (const auto& row : kRows) {
        INT32 v = 0;
        // The rows are independent: an unanswered one is skipped and the following ones are still
        // read.
        if (!AnswerInteger(row[0], 0, v)) continue;
        // An answer of -1 is stored as "0". Other values go in unchanged from -9 to 99, and beyond
        // that range the feature gets no entry.
        if (v == -1) v = 0;
        // The feature's text holds two characters at most.
        if (v >= -9 && v <= 99) m_answers[row[1]] = std::to_string(v);
    }
}

} // namespace Zqpf
