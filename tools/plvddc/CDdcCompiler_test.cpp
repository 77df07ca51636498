/*
 * Checks the device data compiler through its one public function, with sources written inline.
 * One test feeds it faulty sources and compares the start of each message; the other compiles a
 * valid source and follows the offsets in the result from the fields to the directory and on to an
 * index table.
 */
#include "tools/plvddc/CDdcCompiler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Mistakes in a source name their line.
TEST(CDdcCompilerTest, ErrorsNameTheirLine)
{
    struct Row
    {
        const char* source;
        const char* message;
    } rows[] = {
        {"version \"V:1.0.0\"\nfield 27 { 70000 }\n", "src:2: 70000 is out of range"},
        {"version \"V:1.0.0\"\nfield 1 { 1 2 }\n", "src:2: field 1 takes 1 record"},
        {"version \"V:1.0.0\"\nrange 1 { 1 2 3 4 }\nrange 1 { 1 2 3 4 }\n", "src:3: range 1 is given twice"},
        {"version \"V:1.0.0\"\n\npaper 9 { name \"A4\" }\n", "src:3: a paper needs its ranges"},
        {"version \"V:1.0.0\"\nrange 1 { 1 2 3 4 }\nrevision 0x100\n",
         "src:3: the revision comes before the nodes"},
        {"title \"unterminated\n", "src:1: a quoted text does not end"},
        {"version \"V:1.0.0\"\nwidget 3\n", "src:2: unknown statement \"widget\""},
        {"field 35 { \"AURSTR.DLL\" }\n", "src:1: the source gives no version"},
    };
    // Only the start of the message is compared, so a row may leave out its tail, such as the
    // allowed range after "out of range". The trace prints the source of a row that fails.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        try {
            plvddc::CompileDeviceData(row.source, "src");
            ADD_FAILURE() << "compiled";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(row.message).size()), row.message)
                << e.what();
        }
    }
}

// The header and the directory of a small source, byte by byte where the format fixes them.
TEST(CDdcCompilerTest, LaysOutHeaderFieldsAndDirectory)
{
    const auto files =
        plvddc::CompileDeviceData("title \"T\"; version \"V:1.2.3\"; revision 0x200; model \"M\"\n"
                                  "range 5 ddd { 1 2 3 4 }\n",
                                  "src");
    ASSERT_GE(files.ddd.size(), 224u);
    EXPECT_EQ(files.ddd[0], 'T');
    EXPECT_EQ(std::string(files.ddd.begin() + 64, files.ddd.begin() + 71), "V:1.2.3");
    EXPECT_EQ(files.ddd[94], 0x02); // big-endian revision
    EXPECT_EQ(files.ddd[96], 'M');
    const uint32_t length =
        files.ddd[224] | files.ddd[225] << 8 | files.ddd[226] << 16 | files.ddd[227] << 24;
    // The header takes 224 bytes, and the length with fields 1 and 2 another 10.
    const size_t directory = 234 + length;
    // Type 17 is the fifth of the directory.
    const size_t entry = directory + 4 * 7 + 3;
    const uint32_t table = files.ddd[entry] | files.ddd[entry + 1] << 8 | files.ddd[entry + 2] << 16;
    // A table with one node takes 4 + 2 + 7 = 13 bytes, and the record must still follow it.
    ASSERT_LT(table + 13, files.ddd.size());
    EXPECT_EQ(files.ddd[table + 4], 1); // one node
    EXPECT_EQ(files.ddd[table + 6], 2); // in the ".ddd"
    EXPECT_EQ(files.ddd[table + 7], 5); // key 5
    // The only node went to the ".ddd", so the ".cdd" ends right after its fields.
    EXPECT_EQ(files.cdd.size(), 224 + 10 + length);
}

} // namespace
