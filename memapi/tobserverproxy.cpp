// TObserverProxy: the observer of one key.
#include "memapi/tobserverproxy.h"

TObserverEvent::~TObserverEvent() = default;

TObserverProxy::TObserverProxy(QObject *parent) : QObject(parent) {}

TObserverProxy::~TObserverProxy() = default;

void TObserverProxy::activate(const quint8 *data) { emit trigger(data, 0, 0); }

bool TObserverProxy::event(QEvent *e)
{
    // Another event of the same number carries no data word: it is not read as one.
    if (auto *refresh = e->type() == TObserverEvent::kType ? dynamic_cast<TObserverEvent *>(e) : nullptr) {
        const quint16 value = quint16(refresh->data() & 0xFFFFu);
        emit trigger(reinterpret_cast<const quint8 *>(&value), 0, 0);
        return true;
    }
    return QObject::event(e);
}
