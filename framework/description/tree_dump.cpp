/*
 * Renders a parsed tree as indented text with an explicit stack instead of recursion, so nesting
 * depth costs heap memory, not call stack. The stack holds the next unwritten entry of each open
 * block, and its height gives the indentation.
 */
#include "framework/description/tree_dump.h"

#include "framework/description/CParseNode.h"

#include <cstdio>
#include <vector>

namespace Zqpf {

namespace {

void AppendQuoted(std::string& out, const std::string& value)
{
    out += '"';
    for (const char ch : value) {
        // The unsigned copy keeps bytes from 0x80 up out of the control range below; as a negative
        // char they would pass the test for less than 0x20.
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

} // namespace

std::string DumpTree(const CParseNode* root)
{
    std::string out;
    if (!root) return out;
    // The next entry to write at each open level.
    std::vector<const CParseNode*> levels{root->GetNext()};
    while (!levels.empty()) {
        const CParseNode* entry = levels.back();
        const size_t depth = levels.size() - 1;
        if (!entry) {
            levels.pop_back();
            if (!levels.empty()) out.append(2 * (levels.size() - 1), ' ').append("}\n");
            continue;
        }
        // Step this level past the entry before its block is pushed, because afterwards back() is
        // the child level.
        levels.back() = entry->GetNext();
        out.append(2 * depth, ' ');
        out += entry->GetKeyword();
        out += ' ';
        AppendQuoted(out, entry->GetValue());
        const CParseNode* block = entry->GetChild();
        if (!block) {
            out += '\n';
        } else if (!block->GetNext()) {
            // A block's head is a placeholder, so a head with no following sibling means no
            // entries.
            out += " {}\n";
        } else {
            out += " {\n";
            levels.push_back(block->GetNext());
        }
    }
    return out;
}

} // namespace Zqpf
