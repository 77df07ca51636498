#pragma once
// The special-page rule pass. The device description states what each paper can do (which
// sizes and types can be stapled, punched, folded, bound, inverted, sent to each output
// method) as "@CM_" constraint macros; a pass loads those capability lists for the current
// settings, walks every cover, insert and exception of the sheet's special-pages list (key 0)
// through the rows of the two rule tables, and writes the result into the "SP_CNST_" rule
// switches, string features "True"/"False" that the description's own constraints read.
//
// A pass resets all 250 switches to "False" first, so its result never depends on an earlier
// pass. Each row reads its own switch before it tests, so a switch that an earlier element set
// stays "True" and is not tested again; no row reads another row's switch. A switch the
// description does not declare reads as the empty text: its row never goes on, and writes to it
// fail unnoticed. Nothing of a pass is reported to the user; the rows written "through the
// constraint engine" apply the description's reacting rules at once and quietly.
//
// The record lives on the caller's stack for one pass; nothing is cached between passes, so the
// lists follow the settings that the macros' "*Switch:" entries read.

#include "platform/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zqpf {

class CSPElement;
class IDataMgr;

// The capability lists of one pass: the data manager of the tab or dialog that runs it (not
// owned) and, by macro name (byte by byte), the option keywords its macro yields.
struct SPCapabilityLists
{
    IDataMgr* data = nullptr;
    std::map<std::string, std::vector<std::string>> lists;
};

// The limits a custom-size macro gives: the range (0 when the macro gives none) and the width
// and length clauses (number 0 and empty operator when absent). Operators are ">", ">=", "<",
// "<=" or empty.
struct CustomSizeLimits
{
    int32_t minWidth = 0;
    int32_t minLength = 0;
    int32_t maxWidth = 0;
    int32_t maxLength = 0;
    int32_t widthNumber = 0;
    int32_t lengthNumber = 0;
    std::string widthOperator;
    std::string lengthOperator;
};

// The 52 capability lists, each macro evaluated for the feature whose keywords it names; a
// macro that is missing or yields nothing gives an empty list. The custom-size macros are not
// loaded: the custom-size test resolves them itself.
SPCapabilityLists LoadSPCapabilityLists(IDataMgr* data);
// The rule pass over the sheet's special-pages list.
void EvaluateSPConstraints(SPCapabilityLists& lists);
// Every one of the 250 switches becomes "False".
void ResetSPSwitches(SPCapabilityLists& lists);
// "SP_CNST_7645": "False", then "True" at the first cover or insert of the sheet's list that
// is fed from the inserter.
void EvaluateInserterSwitch(SPCapabilityLists& lists);

// The list tests; keyword comparisons are exact. A list the record does not hold is never a
// violation.
bool IsNotInCapabilityList(const SPCapabilityLists& lists, const std::string& list, const std::string& value);
bool IsInCapabilityList(const SPCapabilityLists& lists, const std::string& list, const std::string& value);
// Each sets `switchName` to "True" (plain write) on a violation; null elements are ignored.
void SetIfSizeInNeitherList(SPCapabilityLists& lists, const CSPElement* element,
                            const std::string& switchName, const std::string& listA,
                            const std::string& listB);
void SetIfTypeNotInList(SPCapabilityLists& lists, const CSPElement* element, const std::string& switchName,
                        const std::string& list);
void SetIfSizeNotInList(SPCapabilityLists& lists, const CSPElement* element, const std::string& switchName,
                        const std::string& list);
// A "SpecifySize" paper is judged by the custom-size macro `macro` instead of the list test.
void SetIfSizeNotInListOrCustom(SPCapabilityLists& lists, const CSPElement* element,
                                const std::string& switchName, const std::string& list,
                                const std::string& macro);
void SetIfSizeInNeitherListOrCustom(SPCapabilityLists& lists, const CSPElement* element,
                                    const std::string& switchName, const std::string& listA,
                                    const std::string& listB, const std::string& macro);

// The custom-size test: out of the macro's range, or inside it with both clauses holding, the
// switch becomes "True" through the constraint engine; otherwise "False" (plain write).
void CheckCustomSizeRule(SPCapabilityLists& lists, const CSPElement* element, const std::string& switchName,
                         const std::string& macro);
// Fills `limits` (zeroed by the caller) from the value text that the macro selects for the
// current settings; an unresolvable macro leaves them zero.
void ReadCustomSizeLimits(SPCapabilityLists& lists, const std::string& macro, CustomSizeLimits& limits);
// The same over a value text already read (what ReadCustomSizeLimits does with the text).
void ReadCustomSizeLimitsFromText(SPCapabilityLists& lists, const std::string& text,
                                  CustomSizeLimits& limits);
// One clause without its "^" (">=WIDTH(2100)"); anything else is ignored.
void ParseCustomSizeClause(SPCapabilityLists& lists, const std::string& clause, CustomSizeLimits& limits);
// The decimal number between the clause's first "(" and the next ")"; 0 when it is none or
// does not fit 32 bits.
int32_t ParseClauseNumber(const std::string& clause);
// ">=", "<", ">" compare; any other operator holds.
bool CompareCustomSizeValue(const std::string& op, int64_t limit, int64_t value);

// The 250 switch names, in the order of the rule tables.
const std::vector<std::string>& SPSwitchNames();

} // namespace Zqpf
