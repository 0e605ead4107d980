// TObserverProxy: the observer of one key.
#include "memapi/tobserverproxy.h"

TObserverProxy::TObserverProxy(QObject *parent) : QObject(parent) {}

TObserverProxy::~TObserverProxy() = default;

void TObserverProxy::activate(const quint8 *data) { emit trigger(data, 0, 0); }

bool TObserverProxy::event(QEvent *e)
{
    if (e->type() == TObserverEvent::kType) {
        const quint16 value = quint16(static_cast<TObserverEvent *>(e)->data() & 0xFFFFu);
        emit trigger(reinterpret_cast<const quint8 *>(&value), 0, 0);
        return true;
    }
    return QObject::event(e);
}
