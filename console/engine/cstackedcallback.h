// The engine's callback list: procedures called in registration order for the events their mask selects.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstdint>

// No lock of its own: callers hold the console memory API's lock; callbacks run synchronously
// on the calling thread. A callback may remove the callbacks (and register new ones) while the
// list is walked: the walk ends after that callback, and the removed nodes are freed when the
// outermost walk has ended.
class KALO_CONSOLE_EXPORT CStackedCallback
{
    Q_DISABLE_COPY(CStackedCallback)

public:
    CStackedCallback() = default;
    virtual ~CStackedCallback();

    // Frees every node (during a walk: once the outermost walk has ended).
    virtual void RemoveAllCallbacks();
    // Appends a node; false when no node could be made (a null procedure is refused too).
    virtual bool SetCallback(std::uint32_t mask, CallbackProc proc);
    // Calls every node whose mask shares a bit with `mask`, in registration order, until a callback
    // removes the callbacks.
    virtual void CallCallbacks(std::uint32_t mask, const CallbackParams &params) const;
    virtual std::uint32_t GetNumCallbacks() const;

private:
    struct Node
    {
        Node *next;
        std::uint32_t mask;
        CallbackProc proc;
    };
    static void FreeNodes(Node *n);

    Node *m_head = nullptr;
    Node *m_tail = nullptr;
    // Walk state: how many walks are under way, a count of removals that ends a walk, and the
    // nodes removed during a walk (still readable by it).
    mutable std::uint32_t m_walks = 0;
    std::uint32_t m_removals = 0;
    mutable Node *m_removed = nullptr;
};
