/*
 * Writes the header lines that depend on one or a few settings: name texts, accounting domain,
 * preview, line weight, booklet directions and character set. An item's Append first leaves
 * without a line if the job kind or a setting rules it out, then reads its options through the
 * model and adds its lines to the caller's text. SFNA and SSNA share one helper that reads, limits
 * and writes a name. The items differ in how they treat an unknown option value: some write
 * nothing, LWAD writes an empty value.
 */
#include "framework/jobheader/CPjlCommand_NameAccount.h"

#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/job_texts.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <cstdlib>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

// The name text of SFNA or SSNA: `value` is the feature written; EGSIName must be there for
// both.
void AppendNameText(CPjlCommand& item, IDeviceModelMgr* model, std::string& text, std::string_view code,
                    const char* valueFeature)
{
    // A null model is caught here because the helper calls it directly below.
    if (item.GetJobKind() == JobKind::Form || !item.IsOptionValue("pfsst_RQ4520", "On") || !model) return;
    std::u16string egsi;
    if (model->GetOptionW("EGSIName", egsi) != S_OK || egsi.empty()) return;
    std::u16string value = egsi;
    if (std::string_view(valueFeature) != "EGSIName") {
        value.clear();
        if (model->GetOptionW(valueFeature, value) != S_OK || value.empty()) return;
    }
    std::list<std::string> limits;
    // A name without a readable limit is not written at all; if the list has several entries, the
    // first one counts.
    if (model->GetFeatureAttributeString(valueFeature, "*MaxLength:", limits) != S_OK || limits.empty())
        return;
    const WORD maximum = static_cast<WORD>(std::strtoul(limits.front().c_str(), nullptr, 10));
    // In UTF-8 the limit counts UTF-16 units, not bytes. A surrogate pair is not split: "abc" plus
    // one pair is 5 units, and a limit of 4 leaves "abc".
    if (item.IsUtf8()) {
        if (maximum == 0)
            value.clear();
        else
            TruncateString(value, maximum, false);
        item.WriteAttributeW(text, code, value);
        return;
    }
    std::string ansi;
    if (!ConvertToCodePage(value, CP_ACP, ansi, nullptr)) return;
    // Otherwise the limit counts bytes of the ANSI code page. In code page 932, "abcdefg" and one
    // double-byte character make 9 bytes; with a limit of 8 the whole character goes and 7 bytes
    // remain.
    if (ansi.size() > maximum) {
        TruncateDbcsString(maximum, ansi.data());
        // The cut is made inside the buffer, so the string still has its old size; it is set to
        // the new end before the text is written.
        ansi.resize(std::strlen(ansi.c_str()));
        item.WriteAttribute(text, code, ansi);
    } else {
        item.WriteAttributeW(text, code, value);
    }
}

} // namespace

void CPjlCommand_SFNA::Append(std::string& text)
{
    AppendNameText(*this, m_model, text, "SFNA", "CHHYName");
}

void CPjlCommand_SSNA::Append(std::string& text)
{
    AppendNameText(*this, m_model, text, "SSNA", "EGSIName");
}

// Needs no "*MaxLength:", so the marker can be written for a name whose own line is dropped for
// want of a limit.
void CPjlCommand_MSCF::Append(std::string& text)
{
    std::u16string egsi;
    if (GetJobKind() != JobKind::Form && IsOptionValue("pfsst_RQ4520", "On") &&
        ReadOptionW("EGSIName", egsi) && !egsi.empty())
        WriteAttribute(text, "MSCF", "ON");
}

void CPjlCommand_JOAD::Append(std::string& text)
{
    if (!IsAccountingEnabled()) return;
    const accounting::Record record = GetAccountingRecord();
    // A billing ID goes before whatever domain the record holds. The line is still written, with
    // an empty value.
    if (IsOptionValue("AccountIDSelection", "BillingID")) {
        WriteAttributeW(text, "JOAD", u"");
        return;
    }
    // The account set in use decides which of the record's two domain ids is read. One that cannot
    // stand in a PJL line, such as CO"RP, gives the empty line instead of none.
    WriteAttributeWOrEmpty(text, "JOAD",
                           accounting::ReadText(record, UsesSecondAccountSet()
                                                            ? accounting::kPopupDomainId
                                                            : accounting::kSettingsDomainId));
}

void CPjlCommand_TPIC::Append(std::string& text)
{
    std::string preview;
    if (GetJobKind() == JobKind::Form || !ReadOption("DeviceSidePreview", preview)) return;
    if (preview == "Device") {
        WriteAttribute(text, "TPIC", "DEVICE");
    } else if (preview == "Off") {
        WriteAttribute(text, "TPIC", "OFF");
    } else if (preview == "On") {
        WriteAttribute(text, "TPIC", "ON");
    }
}

void CPjlCommand_LWAD::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    std::string weight;
    if (kind == JobKind::Fax || kind == JobKind::Form || !ReadOption("LineWeightAdjustment", weight)) return;
    // The option "Zero" stands for 0; the other options are numbers, and "2" becomes "-2".
    static constexpr struct
    {
        std::string_view option, value;
    } kWeights[] = {{"2", "-2"}, {"1", "-1"}, {"Zero", "0"}, {"-1", "1"}, {"-2", "2"}};
    // Stays empty when no row matches, so an unknown option such as "3" gives a line with an empty
    // value.
    std::string_view value;
    for (const auto& row : kWeights)
        if (weight == row.option) value = row.value;
    WriteAttribute(text, "LWAD", value);
}

void CPjlCommand_DIND::Append(std::string& text)
{
    std::string layout;
    if (GetJobKind() == JobKind::Form || !ReadOption("PageLayout", layout)) return;
    // All three lines are written as OFF for a readable layout that is no booklet. An unreadable
    // layout has already returned without a line.
    if (layout != "Booklet") {
        WriteAttribute(text, "DIND", "OFF");
        WriteAttribute(text, "DIBB", "OFF");
        WriteAttribute(text, "DIBK", "OFF");
        return;
    }
    // One variable serves three reads whose results are not checked. The three groups of words
    // have none in common, so a word left from an earlier read cannot match in a later group.
    std::string option;
    // PostScript jobs take the direction from "Orientation", the others from "NupOrientation",
    // where "Auto" is a further choice.
    if (GetPdlKind() == kPdlPostScript) {
        ReadOption("Orientation", option);
        if (option == "Portrait") {
            WriteAttribute(text, "DIND", "PORTRAIT");
        } else if (option == "Landscape") {
            WriteAttribute(text, "DIND", "LANDSCAPE");
        }
    } else {
        ReadOption("NupOrientation", option);
        if (option == "Auto") {
            WriteAttribute(text, "DIND", "AUTO");
        } else if (option == "Portrait") {
            WriteAttribute(text, "DIND", "PORTRAIT");
        } else if (option == "Landscape") {
            WriteAttribute(text, "DIND", "LANDSCAPE");
        }
    }
    ReadOption("BindEdge", option);
    if (option == "LeftTop") {
        WriteAttribute(text, "DIBB", "LEFT");
    } else if (option == "RightBottom") {
        WriteAttribute(text, "DIBB", "RIGHT");
    }
    ReadOption("Divide", option);
    if (option == "NoSubsets") {
        WriteAttribute(text, "DIBK", "NONEDIVIDE");
    } else if (option == "AutoSubsets") {
        WriteAttribute(text, "DIBK", "AUTODIVIDE");
    } else if (option == "CustomSubsets") {
        WriteAttribute(text, "DIBK", "MANUALDIVIDE");
    }
}

std::string_view StringCodeSetName(UINT codePage)
{
    static constexpr struct
    {
        UINT codePage;
        std::string_view name;
    } kNames[] = {{874, "CP874"},      {932, "CP932"},      {936, "CP936"},         {949, "CP949"},
                  {950, "CP950"},      {1250, "CP1250"},    {1251, "CP1251"},       {1252, "CP1252"},
                  {1254, "CP1254"},    {1258, "CP1258"},    {28591, "ISO88591"},    {28592, "ISO88592"},
                  {28595, "ISO88595"}, {28599, "ISO88599"}, {50222, "JISX02011976"}};
    for (const auto& row : kNames)
        if (row.codePage == codePage) return row.name;
    // An empty name tells the caller to write no line, as for code page 1253. The names returned
    // point into the static table and stay valid.
    return {};
}

void CPjlCommand_STRINGCODESET::Append(std::string& text)
{
    if (IsUtf8()) {
        WriteSetLine(text, "STRINGCODESET", "UTF8", false);
        return;
    }
    int codePage = GetDeviceCodePage(m_model);
    // A device code page of 0 counts as not given, and the system's ANSI page takes its place. A
    // device page that is given but has no name is not replaced this way.
    if (codePage == 0) codePage = static_cast<int>(GetACP());
    const std::string_view name = StringCodeSetName(static_cast<UINT>(codePage));
    if (!name.empty()) WriteSetLine(text, "STRINGCODESET", name, false);
}

} // namespace Zqpf
