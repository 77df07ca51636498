#pragma once
// The rows of the two special-page rule tables as constant data, in the order a pass evaluates
// them for each element, and the 250 switch names. Walked by EvaluateSPConstraints.

#include <cstddef>

namespace Zqpf {

// The elements a row looks at.
enum class SPElementClass
{
    Any,
    Cover,
    BackCover,
    Insert,
    Exception,
    CoverOrInsert,
    CoverOffInserter,
    InsertOffInserter,
    BlankCover,
    BlankCoverOffInserter,
    PrintedCover,
    // A cover printed "Both", or an exception whose duplex setting is not "None".
    PrePrinted,
};

// What must hold besides the class for the row to write.
enum class SPRuleTest
{
    None,                  // the class alone
    SizeNotIn,             // list1
    TypeNotIn,             // list1
    TypeIn,                // list1
    SizeInNeither,         // list1, list2 (both must be loaded)
    CustomOrSizeNotIn,     // "SpecifySize": the custom-size macro; else SizeNotIn
    CustomOrSizeInNeither, // "SpecifySize": the custom-size macro; else SizeInNeither
    CustomOrSizeIn,        // "SpecifySize": the custom-size macro; else the size in list1
    TypeNotInEither,       // the type missing from list1, or else from list2
    InserterShown,         // fed from the inserter while the rules do not hide SPTray8Inserter
    InserterOn,            // fed from the inserter
    PrintedOption,         // printing option "Printed"
    CoverOptionNotNone,
    CoverOptionNotBoth,
    FrontOrBackOption, // printing option "Front" or "Back"
    NotBlankOption,
    TypeIs,          // the paper type is exactly list1
    DuplexShortEdge, // the exception's duplex setting is "DuplexShortEdge"
};

enum class SPRuleShape
{
    // Read the switch; on "False" and in class test, write on a violation, then copy the switch
    // to the derived switch (only on that path).
    Common,
    // As Common, but the copy to the derived switch follows every element.
    CopiedEveryElement,
    // The first switch read; on "False" and in class every switch of the row becomes "True".
    Group,
    // Consecutive rows of this shape read all their switches before any is tested.
    ReadTogether,
    // Not read: "True" whenever the element is in class and the test holds.
    NotReadFirst,
};

// How a violation is written: a plain write, or through the constraint engine, whose rules
// reacting to the switch then apply at once (quietly).
enum class SPRuleWrite
{
    Plain,
    Engine,
};

struct SPRuleRow
{
    const char* switchName;
    SPElementClass elements;
    SPRuleTest test;
    const char* list1;
    const char* list2;
    const char* customMacro;
    const char* derived;
    SPRuleShape shape;
    SPRuleWrite write;
    // Null-ended: the switches written "True" together with switchName.
    const char* const* together;
};

extern const SPRuleRow kSPRuleRows[];
extern const size_t kSPRuleRowCount;
extern const char* const kSPSwitchNames[];
extern const size_t kSPSwitchCount;
// The 52 capability lists in load order, each with the feature its macro is read for.
struct SPCapabilityListName
{
    const char* name;
    const char* feature;
};
extern const SPCapabilityListName kSPCapabilityListNames[];
extern const size_t kSPCapabilityListCount;

} // namespace Zqpf
