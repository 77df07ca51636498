// The expression evaluator over arbitrary text: the numeric conditions of the constraint rules
// come from the device description.

#include "framework/foundation/CExpressionEvaluator.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Zqpf::CExpressionEvaluator evaluator;
    evaluator.SetText(text);
    (void)evaluator.ParseExpression();
    // The same text read again from its start gives the same value (or the same NaN).
    const double first = Zqpf::EvaluateExpression(text);
    const double second = Zqpf::EvaluateExpression(text);
    if (first == first && first != second) __builtin_trap();
    return 0;
}
