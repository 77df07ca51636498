/*
 * Checks in one table which DeviceCapabilities indexes are reported as handled, each with a zero
 * flag and with two non-zero flags. Rows that are false in both columns pin the default answer,
 * including the extremes 0 and 0xFFFF.
 */
#include "framework/foundation/devcap_handled.h"

#include <gtest/gtest.h>

namespace {

TEST(IsDevCapHandledTest, AnswersByIndexAndCore)
{
    // The rows fall into three kinds: handled for both cores, handled for Unidrv only, and left to
    // the core driver. An index that moves between groups in the switch needs its row changed
    // here.
    struct Row
    {
        const char* name;
        WORD index;
        bool unidrv;     // flag 0
        bool postScript; // flag non-zero
    } rows[] = {
        {"DC_FIELDS", 1, false, false},
        {"DC_PAPERS", 2, true, true},
        {"DC_PAPERSIZE", 3, true, true},
        {"DC_MINEXTENT", 4, true, false},
        {"DC_MAXEXTENT", 5, true, false},
        {"DC_BINS", 6, true, false},
        {"DC_DUPLEX", 7, true, true},
        {"DC_SIZE", 8, false, false},
        {"DC_BINNAMES", 12, true, false},
        {"DC_ENUMRESOLUTIONS", 13, true, false},
        {"DC_FILEDEPENDENCIES", 14, false, false},
        {"DC_TRUETYPE", 15, true, false},
        {"DC_PAPERNAMES", 16, true, true},
        {"DC_ORIENTATION", 17, true, false},
        {"DC_COPIES", 18, false, false},
        {"DC_COLLATE", 22, true, true},
        {"DC_STAPLE", 30, true, true},
        {"DC_COLORDEVICE", 32, true, false},
        {"DC_NUP", 33, true, false},
        {"DC_MEDIATYPES", 35, false, false},
        {"index 0", 0, false, false},
        {"index 0xFFFF", 0xFFFF, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Zqpf::IsDevCapHandled(row.index, 0), row.unidrv);
        EXPECT_EQ(Zqpf::IsDevCapHandled(row.index, 1), row.postScript);
        // -1 catches an implementation that compares the flag with 1 and does not test it against
        // 0.
        EXPECT_EQ(Zqpf::IsDevCapHandled(row.index, -1), row.postScript) << "any non-zero flag";
    }
}

} // namespace
