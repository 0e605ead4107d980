// The engine's callback list.
#include "console/engine/cstackedcallback.h"

#include <new>

CStackedCallback::~CStackedCallback()
{
    FreeNodes(m_head);
    FreeNodes(m_removed);
}

void CStackedCallback::FreeNodes(Node *n)
{
    while (n) {
        Node *next = n->next;
        delete n;
        n = next;
    }
}

// Bumping m_removals ends every walk under way after its current callback. During a walk the whole
// list is put in front of m_removed rather than freed, because the walk may still hold any of its
// nodes.
void CStackedCallback::RemoveAllCallbacks()
{
    ++m_removals;
    if (m_walks && m_head) {
        // A walk holds one of these nodes: keep them until it has ended.
        m_tail->next = m_removed;
        m_removed = m_head;
    } else {
        FreeNodes(m_head);
    }
    m_head = m_tail = nullptr;
}

bool CStackedCallback::SetCallback(std::uint32_t mask, CallbackProc proc)
{
    if (!proc)
        return false;
    Node *n = new (std::nothrow) Node{nullptr, mask, proc};
    if (!n)
        return false;
    if (m_tail)
        m_tail->next = n;
    else
        m_head = n;
    m_tail = n;
    return true;
}

void CStackedCallback::CallCallbacks(std::uint32_t mask, const CallbackParams &params) const
{
    // Only the outermost walk frees the nodes removed meanwhile, since an inner walk would free
    // nodes the outer one still reads. Nodes appended during a walk are reached by it unless a
    // removal ends it.
    ++m_walks;
    const std::uint32_t removals = m_removals;
    for (const Node *n = m_head; n && m_removals == removals; n = n->next) {
        if (n->mask & mask)
            n->proc(params);
    }
    if (--m_walks == 0 && m_removed) {
        FreeNodes(m_removed);
        m_removed = nullptr;
    }
}

std::uint32_t CStackedCallback::GetNumCallbacks() const
{
    std::uint32_t count = 0;
    for (const Node *n = m_head; n; n = n->next)
        ++count;
    return count;
}
