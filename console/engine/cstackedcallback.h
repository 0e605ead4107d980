// The engine's callback list: procedures called in registration order for the events their mask selects.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstdint>

// No lock of its own: callers hold the console memory API's lock; callbacks run synchronously
// on the calling thread.
class KALO_CONSOLE_EXPORT CStackedCallback
{
    Q_DISABLE_COPY(CStackedCallback)

public:
    CStackedCallback() = default;
    virtual ~CStackedCallback();

    // Frees every node.
    virtual void RemoveAllCallbacks();
    // Appends a node; false when no node could be made (a null procedure is refused too).
    virtual bool SetCallback(std::uint32_t mask, CallbackProc proc);
    // Calls every node whose mask shares a bit with `mask`, in registration order.
    virtual void CallCallbacks(std::uint32_t mask, const CallbackParams &params) const;
    virtual std::uint32_t GetNumCallbacks() const;

private:
    struct Node
    {
        Node *next;
        std::uint32_t mask;
        CallbackProc proc;
    };
    Node *m_head = nullptr;
    Node *m_tail = nullptr;
};
