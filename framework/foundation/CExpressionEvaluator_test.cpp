/*
 * Checks the evaluator through whole texts and their expected values, mostly by way of
 * EvaluateExpression, which makes a new evaluator for each text. The table covers precedence,
 * blanks and the texts that read as 0 or end early. The other two tests cover the nesting limit
 * and the reuse of one evaluator object.
 */
#include "framework/foundation/CExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zqpf::EvaluateExpression;

TEST(CExpressionEvaluatorTest, EvaluatesTheRulesArithmetic)
{
    struct Row
    {
        const char* name;
        // A std::string keeps its length, so the row with the embedded NUL passes all 6 characters
        // and the "+4" behind the NUL really is there to be ignored.
        std::string text;
        double expected;
    } rows[] = {
        {"product before sum", "1+2*3", 7},
        {"parentheses first", "(1+2)*3", 9},
        {"blanks anywhere", " 2 * ( 3 + 4 ) ", 14},
        {"tabs are blanks", "\t2\t*\t3", 6},
        {"quotient", "10/4", 2.5},
        {"left to right", "8/2*3", 12},
        {"mixed terms", "2*3-4/2+1", 5},
        {"division by zero is skipped", "10/0", 10},
        {"division by a zero expression", "10/(2-2)", 10},
        {"decimal number", "3.25*4", 13},
        {"second point ends the number", "1.2.3", 1.2},
        {"no leading digit", ".5", 0},
        {"leading minus", "-5", -5},
        {"leading plus", "+5", 5},
        {"negated parentheses", "-(2+3)", -5},
        {"missing closing parenthesis", "(2+3", 5},
        {"reading stops at an unknown character", "2x3", 2},
        {"empty text", "", 0},
        {"letters only", "abc", 0},
        {"minus after a product sign subtracts", "2*-3", -3},
        {"text after a closing parenthesis", "(4)5", 4},
        {"embedded NUL ends the text", std::string("1+2\0+4", 6), 3},
        {"nested parentheses", "((((2))))*3", 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(EvaluateExpression(row.text), row.expected);
    }
}

TEST(CExpressionEvaluatorTest, DeepNestingReadsAsZeroInsteadOfExhaustingTheStack)
{
    const unsigned limit = Zqpf::CExpressionEvaluator::kMaxNesting;
    EXPECT_DOUBLE_EQ(EvaluateExpression(std::string(limit, '(') + "7"), 7) << "at the limit";
    // The '(' number 65 is met at depth 64, reads as 0 and stays current, so every level returns 0
    // and the 7 is not reached.
    EXPECT_DOUBLE_EQ(EvaluateExpression(std::string(limit + 1, '(') + "7"), 0) << "one deeper";
    EXPECT_DOUBLE_EQ(EvaluateExpression(std::string(1'000'000, '(') + "7"), 0);
}

TEST(CExpressionEvaluatorTest, AnEmbeddedEvaluatorReadsEachNewTextFromItsStart)
{
    Zqpf::CExpressionEvaluator evaluator;
    // Three parentheses stay open here, and the next text must not be affected by them.
    evaluator.SetText("(((1");
    EXPECT_DOUBLE_EQ(evaluator.ParseExpression(), 1);
    evaluator.SetText("2+2");
    EXPECT_DOUBLE_EQ(evaluator.ParseExpression(), 4);
    EXPECT_EQ(evaluator.NextChar(), '\0') << "the end stays the end";
    EXPECT_EQ(evaluator.NextChar(), '\0');
}

} // namespace
