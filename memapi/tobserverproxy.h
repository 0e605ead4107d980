// TObserverProxy: the observer of one key, whose trigger reaches every proxy watching that parameter.
#pragma once

#include "memapi/memapi_global.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <cstdint>

// Custom event 1000: refreshes an observer with a 16-bit value. The payload travels in the event.
class KALO_MEMAPI_EXPORT TObserverEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1000);
    explicit TObserverEvent(std::uint32_t data) : QEvent(kType), m_data(data) {}
    ~TObserverEvent() override;
    std::uint32_t data() const { return m_data; }

private:
    std::uint32_t m_data;
};

// One object per observer key, owned by the memory API's observer registry. Connected proxies run
// their process on the thread that activates the observer (the worker, while it holds MAPI_lock).
class KALO_MEMAPI_EXPORT TObserverProxy : public QObject
{
    Q_OBJECT

public:
    explicit TObserverProxy(QObject *parent = nullptr);
    ~TObserverProxy() override;

    // Emits trigger(data, 0, 0) on the calling thread.
    virtual void activate(const quint8 *data);
    // Event 1000 (a TObserverEvent): emits trigger with a pointer to the low 16 bits of its data
    // word (native order) and answers true. Every other event, a type-1000 event without a data
    // word among them, goes to QObject::event.
    bool event(QEvent *e) override;

signals:
    void trigger(const quint8 *data, int kind, quint32 flags);

private:
    Q_DISABLE_COPY(TObserverProxy)
};
