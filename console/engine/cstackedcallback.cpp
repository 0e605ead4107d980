// The engine's callback list.
#include "console/engine/cstackedcallback.h"

#include <new>

CStackedCallback::~CStackedCallback()
{
    RemoveAllCallbacks();
}

void CStackedCallback::RemoveAllCallbacks()
{
    Node *n = m_head;
    while (n) {
        Node *next = n->next;
        delete n;
        n = next;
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
    for (const Node *n = m_head; n; n = n->next) {
        if (n->mask & mask)
            n->proc(params);
    }
}

std::uint32_t CStackedCallback::GetNumCallbacks() const
{
    std::uint32_t count = 0;
    for (const Node *n = m_head; n; n = n->next)
        ++count;
    return count;
}
