#pragma once
// One entry of a parsed device description.
//
// A description is a tree of entries "*Keyword: value". Entries of one list are linked both
// ways; an entry's block (its child entries) hangs off its first-child link. Every block starts
// with a placeholder entry (empty keyword and value) that carries the link back to the owning
// entry; the real child entries follow it, so a reader of a block starts at GetChild()->GetNext().
// The tree's root is such an entry too: the top-level entries are the root's following siblings.
// Only the description parser (CDxdTree) builds and links entries.

#include <cstddef>
#include <memory>
#include <string>

namespace Zqpf {

struct CSiblingIndex;

class CParseNode
{
public:
    CParseNode();
    CParseNode(const CParseNode&) = delete;
    CParseNode& operator=(const CParseNode&) = delete;

    // Destroys the entry's block; when the entry is the first of its list (it has no previous
    // sibling) also every following sibling with their blocks, so destroying a list's first entry
    // destroys the list. An entry in the middle of a list is unlinked from its neighbours. A
    // parent's link to a destroyed first entry is cleared. Works without recursion, so any depth
    // of nesting is safe.
    virtual ~CParseNode();

    // The first entry of this entry's block (its placeholder), or null without a block.
    virtual const CParseNode* GetChild() const;
    // The next entry of the same list, or null.
    virtual const CParseNode* GetNext() const;
    // The keyword with its leading '*' and trailing ':', exactly as written; empty for the root
    // and for placeholders.
    virtual const std::string& GetKeyword() const;
    // The value bytes as written (UTF-8 by convention).
    virtual const std::string& GetValue() const;

private:
    friend class CDxdTree;

    CParseNode* m_parent = nullptr; // set on the first entry of a block only
    CParseNode* m_firstChild = nullptr;
    CParseNode* m_prev = nullptr;
    CParseNode* m_next = nullptr;
    std::string m_value;
    std::string m_keyword;

    // The parser's bookkeeping, so that building a list costs time linear in its length: every
    // entry knows the first entry of its list and its place in it; the first entry of a list
    // knows the list's last entry and, once the list is long, holds its lookup table.
    CParseNode* m_list = this;
    size_t m_place = 0;
    CParseNode* m_last = this;
    std::unique_ptr<CSiblingIndex> m_index;
};

} // namespace Zqpf
