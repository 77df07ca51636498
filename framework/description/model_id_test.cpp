/*
 * Runs GetModelID over small description texts, each parsed into a tree and turned into a
 * description of its own, and compares the result with the expected identifier.
 */
#include "framework/description/model_id.h"

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>

namespace Zqpf {
namespace {

TEST(ModelIdTest, ModelIdentifierOfTheDescription)
{
    struct Row
    {
        const char* name;
        const char* text;
        WORD id;
    };
    // 1975 is 0x7B7, which clears to 0x7B0, or 1968, the same group as 0x7B3. 2000 and 2048 are
    // both multiples of 16, so clearing bits cannot hide which entry was read.
    const Row rows[] = {
        {"the sample's group", "*ModelID: 0x0C40\n", 0x0C40},
        {"low bits cleared", "*ModelID: 0x0C4F\n", 0x0C40},
        {"upper-case prefix", "*ModelID: 0X7B3\n", 1968},
        {"decimal", "*ModelID: 1975\n", 1968},
        {"cut to 16 bits", "*ModelID: 0x12345\n", 0x2340},
        {"the first entry counts", "*ModelID: 2000\n*Feature: F\n{\n*ModelID: 2048\n}\n", 2000},
        {"not a number", "*ModelID: Aurora\n", 0},
        {"negative", "*ModelID: -16\n", 0},
        {"missing", "*ModelName: x\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDxdTree tree;
        // The span is measured with strlen, so the terminating zero is not part of the parsed
        // text.
        tree.LoadText(std::span(reinterpret_cast<const BYTE*>(row.text), std::strlen(row.text)),
                      u"C:\\m\\id.dxd");
        const CDeviceDescription_PlugIn_bin description{CDxdImage(tree)};
        EXPECT_EQ(GetModelID(&description), row.id);
    }
    EXPECT_EQ(GetModelID(nullptr), 0);
}

} // namespace
} // namespace Zqpf
