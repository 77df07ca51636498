#include "framework/description/CParseNode.h"

#include "framework/description/sibling_index.h"

#include <vector>

namespace Zqpf {

CParseNode::CParseNode() = default;

CParseNode::~CParseNode()
{
    if (m_parent && m_parent->m_firstChild == this) m_parent->m_firstChild = nullptr;
    if (m_prev) {
        m_prev->m_next = m_next;
        if (m_next) m_next->m_prev = m_prev;
        m_next = nullptr;
    }
    // Lists still to destroy, each from its first entry to its end. Every entry is cut loose
    // before it is deleted, so its own destructor finds nothing left to do.
    std::vector<CParseNode*> lists;
    if (m_firstChild) lists.push_back(m_firstChild);
    if (m_next) lists.push_back(m_next);
    m_firstChild = nullptr;
    m_next = nullptr;
    while (!lists.empty()) {
        CParseNode* entry = lists.back();
        lists.pop_back();
        while (entry) {
            CParseNode* next = entry->m_next;
            if (entry->m_firstChild) lists.push_back(entry->m_firstChild);
            entry->m_parent = nullptr;
            entry->m_firstChild = nullptr;
            entry->m_prev = nullptr;
            entry->m_next = nullptr;
            delete entry;
            entry = next;
        }
    }
}

const CParseNode* CParseNode::GetChild() const
{
    return m_firstChild;
}

const CParseNode* CParseNode::GetNext() const
{
    return m_next;
}

const std::string& CParseNode::GetKeyword() const
{
    return m_keyword;
}

const std::string& CParseNode::GetValue() const
{
    return m_value;
}

} // namespace Zqpf
