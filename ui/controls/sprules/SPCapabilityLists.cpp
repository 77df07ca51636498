/*
 * Turns the pages of the sheet's special-pages list into rule switches, which are plain
 * "True"/"False" options held by the data manager. LoadSPCapabilityLists has to fill the record
 * first, because the tests look up their allowed keywords there. EvaluateSPConstraints then resets
 * the switches and runs the whole row table for one element after another, where RunRow picks the
 * reading order, InClass the elements and ApplyTest or Violates the test. The option values are
 * the memory between rows and elements, so a row learns what earlier elements did by reading its
 * switch back. Custom sizes leave the list tests and are judged by limits parsed from a macro's
 * text.
 */
#include "ui/controls/sprules/SPCapabilityLists.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/sprules/SPRuleTable.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CTarget.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/description/CDXDAccess.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include <algorithm>
#include <climits>
#include <list>
#include <memory>

namespace Zqpf {

namespace {

constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";
constexpr const char* kCustomSize = "SpecifySize";
// The sheet's own list among the special-pages lists.
constexpr INT kSheetList = 0;

std::string Read(SPCapabilityLists& lists, const std::string& name)
{
    std::string value;
    // The text stays empty without a data manager, and empty equals neither "True" nor "False", so
    // rows that first ask for "False" do not go on.
    if (lists.data) (void)lists.data->GetOptionString(name, value);
    return value;
}

void Write(SPCapabilityLists& lists, const std::string& name, const std::string& value)
{
    if (lists.data) (void)lists.data->SetOptionString(name, value);
}

// "True" as the user's change would be made: the description's rules that react to the switch
// are applied at once, and nothing is shown.
void WriteThroughEngine(SPCapabilityLists& lists, const std::string& name)
{
    // Only "True" can be sent this way; a return to "False" goes through Write and sets off no
    // reacting rules here.
    if (lists.data) (void)lists.data->ApplyOptionChangeQuietly(name, kTrue, lists.data->GetCstHandler());
}

bool IsCover(const CSPElement& e)
{
    return e.GetKind() == CSPElement::kFrontCover || e.GetKind() == CSPElement::kBackCover;
}

bool FromInserter(const CSPElement& e)
{
    return e.GetInserter() == "On";
}

bool InClass(const CSPElement& e, SPElementClass elements)
{
    const bool cover = IsCover(e);
    const bool insert = e.GetKind() == CSPElement::kInsert;
    // Blank is tied to covers, so an insert or exception is not counted as blank whatever its
    // printing option says.
    const bool blank = cover && e.GetPrintingOption() == "Blank";
    switch (elements) {
    case SPElementClass::Any:
        return true;
    case SPElementClass::Cover:
        return cover;
    case SPElementClass::BackCover:
        return e.GetKind() == CSPElement::kBackCover;
    case SPElementClass::Insert:
        return insert;
    case SPElementClass::Exception:
        return e.GetKind() == CSPElement::kException;
    case SPElementClass::CoverOrInsert:
        return cover || insert;
    case SPElementClass::CoverOffInserter:
        return cover && !FromInserter(e);
    case SPElementClass::InsertOffInserter:
        return insert && !FromInserter(e);
    case SPElementClass::BlankCover:
        return blank;
    case SPElementClass::BlankCoverOffInserter:
        return blank && !FromInserter(e);
    case SPElementClass::PrintedCover:
        // Each printing option other than "Blank" lands here, so "Front", "Back" and "Both" count
        // as printed as well as "Printed".
        return cover && !blank;
    case SPElementClass::PrePrinted:
        // Covers qualify by their printing option and exceptions by their duplex setting; an
        // insert does not belong to this class at all.
        return (cover && e.GetPrintingOption() == "Both") ||
               (e.GetKind() == CSPElement::kException && e.GetExceptionDuplex() != "None");
    }
    return false;
}

// A checked decimal reader in the manner of atoi: blanks, a sign, then digits up to the first
// other character; no digits, or a value beyond 32 bits, reads as 0.
int32_t ReadDecimal(const std::string& text, size_t from, size_t to)
{
    // Clamping the end lets callers pass positions without checking the length; a start at or past
    // the end simply reads as 0.
    to = std::min(to, text.size());
    size_t at = from;
    while (at < to && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' ||
                       text[at] == '\f' || text[at] == '\v'))
        ++at;
    bool negative = false;
    // One sign is accepted, so "+-5" finds no digit after the plus and reads as 0.
    if (at < to && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < to && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // The bound is one past INT32_MAX because the sign is applied later: "-2147483648" must
        // survive the loop to become INT32_MIN, while "2147483648" is turned down by the range
        // test below. Leaving as soon as the bound is passed also keeps the 64-bit sum from
        // overflowing on long digit runs.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

// Whether the row's test finds a violation, for the tests that write plainly.
bool Violates(SPCapabilityLists& lists, const SPRuleRow& row, const CSPElement& e)
{
    // The size tests and TypeNotIn end in the default and answer false, since ApplyTest handles
    // them before it asks here. A NotReadFirst row calls this directly, so such a test would not
    // fire in that shape.
    switch (row.test) {
    case SPRuleTest::None:
        return true;
    case SPRuleTest::TypeIn:
        return IsInCapabilityList(lists, row.list1, e.GetPaperType());
    case SPRuleTest::TypeNotInEither:
        // Missing from one list is enough here, unlike SizeInNeither, which needs both to lack the
        // value. With lists {Plain} and {Plain, Thick}, "Thick" is a violation.
        return IsNotInCapabilityList(lists, row.list1, e.GetPaperType()) ||
               IsNotInCapabilityList(lists, row.list2, e.GetPaperType());
    case SPRuleTest::InserterShown:
        // Without a data manager the inserter counts as shown; with one, a hidden SPTray8Inserter
        // silences the row even though the element still says "On".
        return FromInserter(e) && (!lists.data || lists.data->GetResultValue("SPTray8Inserter") != kCstHide);
    case SPRuleTest::InserterOn:
        return FromInserter(e);
    case SPRuleTest::PrintedOption:
        return e.GetPrintingOption() == "Printed";
    case SPRuleTest::CoverOptionNotNone:
        return e.GetCoverOption() != "None";
    case SPRuleTest::CoverOptionNotBoth:
        return e.GetCoverOption() != "Both";
    case SPRuleTest::FrontOrBackOption:
        return e.GetPrintingOption() == "Front" || e.GetPrintingOption() == "Back";
    case SPRuleTest::NotBlankOption:
        return e.GetPrintingOption() != "Blank";
    case SPRuleTest::TypeIs:
        // For this test list1 holds a paper type keyword itself, not the name of a capability
        // list.
        return e.GetPaperType() == row.list1;
    case SPRuleTest::DuplexShortEdge:
        return e.GetExceptionDuplex() == "DuplexShortEdge";
    default:
        return false;
    }
}

// The test and its write, once the row goes on.
void ApplyTest(SPCapabilityLists& lists, const SPRuleRow& row, const CSPElement& e)
{
    const std::string name = row.switchName;
    // The cases that return inside this switch choose their own kind of write, so row.write has no
    // effect on them. Changing that field alters only rows that reach Violates below.
    switch (row.test) {
    case SPRuleTest::SizeNotIn:
        SetIfSizeNotInList(lists, &e, name, row.list1);
        return;
    case SPRuleTest::TypeNotIn:
        SetIfTypeNotInList(lists, &e, name, row.list1);
        return;
    case SPRuleTest::SizeInNeither:
        SetIfSizeInNeitherList(lists, &e, name, row.list1, row.list2);
        // The row went on with its switch "False": "True" now is this element's write.
        if (row.together && Read(lists, name) == kTrue)
            for (const char* const* other = row.together; *other; ++other) Write(lists, *other, kTrue);
        return;
    case SPRuleTest::CustomOrSizeNotIn:
        SetIfSizeNotInListOrCustom(lists, &e, name, row.list1, row.customMacro);
        return;
    case SPRuleTest::CustomOrSizeInNeither:
        SetIfSizeInNeitherListOrCustom(lists, &e, name, row.list1, row.list2, row.customMacro);
        return;
    case SPRuleTest::CustomOrSizeIn:
        // The sense is reversed here: being in the list is the violation. A fixed size found there
        // also goes through the engine, while the helpers for the "not in" tests write plainly.
        if (e.GetPaperSize() == kCustomSize)
            CheckCustomSizeRule(lists, &e, name, row.customMacro);
        else if (IsInCapabilityList(lists, row.list1, e.GetPaperSize()))
            WriteThroughEngine(lists, name);
        return;
    default:
        break;
    }
    if (!Violates(lists, row, e)) return;
    if (row.write == SPRuleWrite::Engine)
        WriteThroughEngine(lists, name);
    else
        Write(lists, name, kTrue);
    // The companion switches end at a null pointer and are written plainly even when the row's own
    // switch went through the engine.
    if (row.together)
        for (const char* const* other = row.together; *other; ++other) Write(lists, *other, kTrue);
}

// One row (or, for rows read together, the run of them starting at `at`) for one element;
// answers the index of the next row.
size_t RunRow(SPCapabilityLists& lists, size_t at, const CSPElement& e)
{
    const SPRuleRow& row = kSPRuleRows[at];
    switch (row.shape) {
    case SPRuleShape::NotReadFirst:
        // The switch is not read first, so this shape may write "True" again for later elements.
        // It uses a plain write and consults neither row.write nor row.together.
        if (InClass(e, row.elements) && Violates(lists, row, e)) Write(lists, row.switchName, kTrue);
        return at + 1;
    case SPRuleShape::ReadTogether: {
        size_t end = at;
        while (end < kSPRuleRowCount && kSPRuleRows[end].shape == SPRuleShape::ReadTogether) ++end;
        // All switches of the run are read before any of its rows writes, so a write or an engine
        // reaction of one row cannot change whether a later row of the run goes on.
        std::vector<std::string> values;
        for (size_t i = at; i < end; ++i) values.push_back(Read(lists, kSPRuleRows[i].switchName));
        for (size_t i = at; i < end; ++i)
            if (values[i - at] == kFalse && InClass(e, kSPRuleRows[i].elements))
                ApplyTest(lists, kSPRuleRows[i], e);
        // The whole run has been handled, so the index jumps past it. The run holds at least the
        // row at `at`, which keeps the caller's loop moving.
        return end;
    }
    case SPRuleShape::Common:
    case SPRuleShape::CopiedEveryElement:
    case SPRuleShape::Group: {
        // Exactly "False" lets the row go on; "True" from an earlier element and the empty text of
        // an unreadable switch both stop it.
        const bool goesOn = Read(lists, row.switchName) == kFalse && InClass(e, row.elements);
        if (goesOn) ApplyTest(lists, row, e);
        // The copy is made after the test so that it carries the fresh value. CopiedEveryElement
        // copies even when the row did not go on, which can put an empty text into the derived
        // switch; the other two shapes leave it alone then.
        if (row.derived && (goesOn || row.shape == SPRuleShape::CopiedEveryElement))
            Write(lists, row.derived, Read(lists, row.switchName));
        return at + 1;
    }
    }
    return at + 1;
}

CSP_ListViewDisplayInfo* SheetList()
{
    // Callers dereference the result at once, so the lookup has to yield a list for key 0.
    return GetSPDisplayInfo(GetSPDisplayInfoMap(), &kSheetList);
}

} // namespace

const std::vector<std::string>& SPSwitchNames()
{
    static const std::vector<std::string> names(kSPSwitchNames, kSPSwitchNames + kSPSwitchCount);
    return names;
}

SPCapabilityLists LoadSPCapabilityLists(IDataMgr* data)
{
    SPCapabilityLists lists;
    lists.data = data;
    std::list<std::string> work;
    for (size_t i = 0; i < kSPCapabilityListCount; ++i) {
        // The work list is reused, so without this a macro that yields nothing would inherit the
        // options of the one before it.
        work.clear();
        if (data)
            (void)data->EvaluateMacro(kSPCapabilityListNames[i].name, kSPCapabilityListNames[i].feature,
                                      work);
        // The name is entered even when the result is empty. That matters to the tests: an empty
        // list rejects every value, while a name absent from the record rejects none.
        lists.lists[kSPCapabilityListNames[i].name].assign(work.begin(), work.end());
    }
    return lists;
}

void ResetSPSwitches(SPCapabilityLists& lists)
{
    for (size_t i = 0; i < kSPSwitchCount; ++i) Write(lists, kSPSwitchNames[i], kFalse);
}

void EvaluateInserterSwitch(SPCapabilityLists& lists)
{
    // Its own reset lets this be called apart from a full pass without keeping an old "True".
    Write(lists, "SP_CNST_7645", kFalse);
    const CSP_ListViewDisplayInfo* list = SheetList();
    for (const auto& element : list->GetElements()) {
        if (!element || !InClass(*element, SPElementClass::CoverOrInsert)) continue;
        if (FromInserter(*element)) {
            Write(lists, "SP_CNST_7645", kTrue);
            return;
        }
    }
}

void EvaluateSPConstraints(SPCapabilityLists& lists)
{
    ResetSPSwitches(lists);
    const CSP_ListViewDisplayInfo* list = SheetList();
    for (const auto& element : list->GetElements()) {
        if (!element) continue;
        // Rows run in table order inside each element, and RunRow returns the next index because a
        // run of rows may be consumed in one step.
        for (size_t at = 0; at < kSPRuleRowCount;) at = RunRow(lists, at, *element);
    }
    // These two switches describe the list as a whole, so they are settled after the walk; a null
    // element is skipped by both loops.
    EvaluateInserterSwitch(lists);
    if (SheetList()->HasElements()) Write(lists, "SP_CNST_7031", kTrue);
}

bool IsNotInCapabilityList(const SPCapabilityLists& lists, const std::string& list, const std::string& value)
{
    const auto found = lists.lists.find(list);
    // An absent name gives false here and in IsInCapabilityList too, so the two are opposites only
    // for lists that the record holds.
    return found != lists.lists.end() &&
           std::find(found->second.begin(), found->second.end(), value) == found->second.end();
}

bool IsInCapabilityList(const SPCapabilityLists& lists, const std::string& list, const std::string& value)
{
    const auto found = lists.lists.find(list);
    return found != lists.lists.end() &&
           std::find(found->second.begin(), found->second.end(), value) != found->second.end();
}

void SetIfSizeInNeitherList(SPCapabilityLists& lists, const CSPElement* element,
                            const std::string& switchName, const std::string& listA, const std::string& listB)
{
    // Both names must be present, because the negated lookups below would otherwise take an absent
    // list for one that lacks the size.
    if (!element || !lists.lists.count(listA) || !lists.lists.count(listB)) return;
    const std::string& size = element->GetPaperSize();
    if (!IsInCapabilityList(lists, listA, size) && !IsInCapabilityList(lists, listB, size))
        Write(lists, switchName, kTrue);
}

void SetIfTypeNotInList(SPCapabilityLists& lists, const CSPElement* element, const std::string& switchName,
                        const std::string& list)
{
    if (element && IsNotInCapabilityList(lists, list, element->GetPaperType()))
        Write(lists, switchName, kTrue);
}

void SetIfSizeNotInList(SPCapabilityLists& lists, const CSPElement* element, const std::string& switchName,
                        const std::string& list)
{
    if (element && IsNotInCapabilityList(lists, list, element->GetPaperSize()))
        Write(lists, switchName, kTrue);
}

void SetIfSizeNotInListOrCustom(SPCapabilityLists& lists, const CSPElement* element,
                                const std::string& switchName, const std::string& list,
                                const std::string& macro)
{
    if (!element) return;
    // The fixed-size path can only raise the switch, whereas the custom path may also write
    // "False".
    if (element->GetPaperSize() == kCustomSize)
        CheckCustomSizeRule(lists, element, switchName, macro);
    else
        SetIfSizeNotInList(lists, element, switchName, list);
}

void SetIfSizeInNeitherListOrCustom(SPCapabilityLists& lists, const CSPElement* element,
                                    const std::string& switchName, const std::string& listA,
                                    const std::string& listB, const std::string& macro)
{
    if (!element) return;
    if (element->GetPaperSize() == kCustomSize)
        CheckCustomSizeRule(lists, element, switchName, macro);
    else
        SetIfSizeInNeitherList(lists, element, switchName, listA, listB);
}

void CheckCustomSizeRule(SPCapabilityLists& lists, const CSPElement* element, const std::string& switchName,
                         const std::string& macro)
{
    if (!element) return;
    // The limits start at zero, so if the macro cannot be resolved any positive size is out of
    // range and gives "True", while 0 by 0 is inside and gives "False".
    CustomSizeLimits limits;
    ReadCustomSizeLimits(lists, macro, limits);
    // In 64 bits: a custom size the add operations carry can be far beyond what 32 bits hold
    // once multiplied.
    const int64_t length = 100 * static_cast<int64_t>(element->GetCustomLength());
    const int64_t width = 100 * static_cast<int64_t>(element->GetCustomWidth());
    // The bounds themselves are inside: with a width range of 1000 to 3000, a custom width of 10
    // becomes 1000 and passes, and 31 becomes 3100 and is out.
    if (length > limits.maxLength || length < limits.minLength || width > limits.maxWidth ||
        width < limits.minWidth) {
        WriteThroughEngine(lists, switchName);
        return;
    }
    // A number of 0 marks an absent or unreadable clause, which does not hold. "<=" is decided
    // here because CompareCustomSizeValue answers true for it without comparing.
    const auto holds = [](int32_t number, const std::string& op, int64_t value) {
        return number > 0 && (op == "<=" ? value <= number : CompareCustomSizeValue(op, number, value));
    };
    if (holds(limits.lengthNumber, limits.lengthOperator, length) &&
        holds(limits.widthNumber, limits.widthOperator, width))
        WriteThroughEngine(lists, switchName);
    else
        Write(lists, switchName, kFalse);
}

bool CompareCustomSizeValue(const std::string& op, int64_t limit, int64_t value)
{
    if (op == ">=") return value >= limit;
    if (op == "<") return value < limit;
    if (op == ">") return value > limit;
    return true;
}

void ReadCustomSizeLimits(SPCapabilityLists& lists, const std::string& macro, CustomSizeLimits& limits)
{
    if (!lists.data) return;
    IDeviceModelMgr* manager = lists.data->GetDeviceModelMgr();
    CDeviceDescription_PlugIn* description = manager ? manager->GetPlugInDescription() : nullptr;
    if (!description) return;
    CDXDAccess access(description);
    CCstDMM view(manager);
    // The target is created over `access` and `view`, which are declared earlier and so outlive
    // it; `reference` is a borrowed view of the same object.
    const std::unique_ptr<CTarget> target = CTarget::Create("PaperSize", macro, &access, &view);
    auto* reference = dynamic_cast<CTarget_Macro*>(target.get());
    if (!reference) return;
    CDxdEntryHandle definition, entry;
    std::string text;
    // Each step needs the handle filled by the one before, so the chain stops at the first failure
    // and leaves the limits untouched.
    if (!reference->FindMacro(definition) || !reference->EvaluateSwitches(definition, entry) ||
        !access.GetEntryValue(entry, text))
        return;
    ReadCustomSizeLimitsFromText(lists, text, limits);
}

void ReadCustomSizeLimitsFromText(SPCapabilityLists& lists, const std::string& text, CustomSizeLimits& limits)
{
    const size_t caret = text.find('^');
    const size_t from = caret == std::string::npos ? 0 : caret + 1;
    // The useful part lies between the first "^" and the last "-": "RANGE^(1,2,3,4)-END" leaves
    // "(1,2,3,4)". A last dash in front of the caret leaves nothing.
    const size_t dash = text.rfind('-');
    const size_t to = dash == std::string::npos ? text.size() : dash;
    const std::string part = to > from ? text.substr(from, to - from) : std::string();

    const size_t open = part.find('(');
    if (open != std::string::npos) {
        size_t commas[3];
        size_t at = open;
        bool found = true;
        for (size_t& comma : commas) {
            comma = part.find(',', at + 1);
            if (comma == std::string::npos) {
                found = false;
                break;
            }
            at = comma;
        }
        // The range is taken whole or not at all: three commas and a closing bracket after them
        // are required before any limit is written, so "(1000,1480)" changes none.
        const size_t close = found ? part.find(')', commas[2] + 1) : std::string::npos;
        if (close != std::string::npos) {
            limits.minWidth = ReadDecimal(part, open + 1, commas[0]);
            limits.minLength = ReadDecimal(part, commas[0] + 1, commas[1]);
            limits.maxWidth = ReadDecimal(part, commas[1] + 1, commas[2]);
            limits.maxLength = ReadDecimal(part, commas[2] + 1, close);
        }
    }

    for (size_t start = part.find('^'); start != std::string::npos;) {
        const size_t close = part.find(')', start + 1);
        if (close == std::string::npos) break;
        // The length takes in the closing bracket: "^>=WIDTH(2100)" is passed on as
        // ">=WIDTH(2100)".
        ParseCustomSizeClause(lists, part.substr(start + 1, close - start), limits);
        start = part.find('^', close + 1);
    }
}

void ParseCustomSizeClause(SPCapabilityLists&, const std::string& clause, CustomSizeLimits& limits)
{
    if (clause.empty() || (clause[0] != '>' && clause[0] != '<')) return;
    std::string op(1, clause[0]);
    if (clause.size() > 1 && clause[1] == '=') op += '=';
    // A repeated clause overwrites the earlier one, and a clause with both words counts as width.
    // The operator is stored even when the number reads as 0.
    if (clause.find("WIDTH") != std::string::npos) {
        limits.widthNumber = ParseClauseNumber(clause);
        limits.widthOperator = op;
    } else if (clause.find("LENGTH") != std::string::npos) {
        limits.lengthNumber = ParseClauseNumber(clause);
        limits.lengthOperator = op;
    }
}

int32_t ParseClauseNumber(const std::string& clause)
{
    const size_t open = clause.find('(');
    if (open == std::string::npos) return 0;
    const size_t close = clause.find(')', open + 1);
    // An unclosed bracket reads up to the end of the clause.
    return ReadDecimal(clause, open + 1, close == std::string::npos ? clause.size() : close);
}

} // namespace Zqpf
