#pragma once
// A readable text form of a parsed description, for tests, tools and the main job.
//
// One line per entry, indented by two blanks per block level: the keyword, a blank and the
// value in double quotes. In the value, '"' and '\' are written as \" and \\, line feed, carriage
// return and tab as \n, \r and \t, other bytes below 0x20 and 0x7F as \xHH; bytes from 0x80 on
// are written as they are (UTF-8 text stays readable). An entry with a block ends its line with
// " {", its child entries follow, and a line "}" at the entry's indentation closes the block; an
// empty block is written " {}". Placeholders and the root are not written, as no reader of the
// tree sees them:
//
//   *Feature: "PaperSize" {
//     *Option: "A4" {}
//   }

#include <string>

namespace Zqpf {

class CParseNode;

// The dump of the tree whose root is `root` (its top-level entries are the root's following
// siblings); empty for a null root. Walks the tree without recursion.
std::string DumpTree(const CParseNode* root);

} // namespace Zqpf
