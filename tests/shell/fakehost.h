// A host stand-in for the shell tests: port lists, port assignment, connection point, MIDI output and event queue.
#pragma once

#include "shell/hostinterfaces.h"
#include "utilities/hguid.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace shelltest {

// IUnknown of a part of the fake host: uses are counted but never delete (the test owns it).
template <typename Interface>
class TFakePart : public Interface
{
public:
    // All interface queries go to the host, so each part answers exactly as the host does.
    explicit TFakePart(IUnknown *host) : m_host(host) {}
    HRes QueryInterface(const H_GUID &iid, void **out) override { return m_host->QueryInterface(iid, out); }
    // Counts up and down but never deletes, because the test owns these parts.
    std::uint32_t AddRef() override { return std::uint32_t(++uses); }
    std::uint32_t Release() override { return std::uint32_t(--uses); }
    int uses = 0;

private:
    IUnknown *m_host;
};

struct FakePort
{
    std::uint32_t number;
    QUuid id;
    QString name;
};

struct AssignCall
{
    std::int32_t operation;
    QUuid port;
    std::int32_t index;
};

class FakeHost : public IUnknown
{
public:
    class PortInformation : public TFakePart<IMPPortInformation>
    {
    public:
        using TFakePart::TFakePart;
        // Fills the list from ports[1] for output and ports[0] for input. The entries and each
        // UTF-16 name are allocated with calloc or malloc and left to the caller. With two ports,
        // count is 2 and three entries are allocated; the last stays zeroed.
        HRes MPFillPortList(bool output, void *portList) override
        {
            auto *list = static_cast<tagMPPORTLIST *>(portList);
            const QList<FakePort> &ports = owner->ports[output ? 1 : 0];
            list->count = std::uint32_t(ports.size());
            list->entries = static_cast<tagMPPORTENTRY *>(std::calloc(ports.size() + 1, sizeof(tagMPPORTENTRY)));
            for (qsizetype i = 0; i < ports.size(); ++i) {
                list->entries[i].number = ports[i].number;
                list->entries[i].id = H_GUID::fromUuid(ports[i].id);
                const qsizetype n = ports[i].name.size();
                // One extra char16_t holds the terminating zero written below.
                auto *name = static_cast<char16_t *>(std::malloc(sizeof(char16_t) * std::size_t(n + 1)));
                std::memcpy(name, ports[i].name.utf16(), sizeof(char16_t) * std::size_t(n));
                name[n] = 0;
                list->entries[i].name = name;
            }
            return S_OK;
        }
        FakeHost *owner = nullptr;
    };
    class PortAssignment : public TFakePart<IMPPortAssignment>
    {
    public:
        using TFakePart::TFakePart;
        HRes MPReserved3() override { return E_NOTIMPL; }
        HRes MPReserved4() override { return E_NOTIMPL; }
        HRes MPReserved5() override { return E_NOTIMPL; }
        HRes MPReserved6() override { return E_NOTIMPL; }
        // Records every call for the tests to check; a null port is recorded as a null QUuid.
        HRes MPAssign(std::int32_t operation, const H_GUID *port, const char16_t *, const H_GUID *,
                      IUnknown *, std::int32_t index) override
        {
            owner->assignCalls.append({operation, port ? port->toUuid() : QUuid(), index});
            return S_OK;
        }
        FakeHost *owner = nullptr;
    };
    class Point : public TFakePart<IConnectionPoint>
    {
    public:
        using TFakePart::TFakePart;
        HRes GetConnectionInterface(H_GUID *) override { return E_NOTIMPL; }
        HRes GetConnectionPointContainer(IUnknown **) override { return E_NOTIMPL; }
        // Keeps only the last sink and always hands out cookie 77.
        HRes Advise(IUnknown *sink, std::uint32_t *cookie) override
        {
            owner->sink = sink;
            *cookie = 77;
            return S_OK;
        }
        HRes Unadvise(std::uint32_t cookie) override
        {
            // Only cookie 77 is accepted, so unadvising with any other cookie fails and leaves the
            // sink in place.
            if (cookie != 77)
                return E_FAIL;
            owner->sink = nullptr;
            return S_OK;
        }
        FakeHost *owner = nullptr;
    };
    class Container : public TFakePart<IConnectionPointContainer>
    {
    public:
        using TFakePart::TFakePart;
        HRes EnumConnectionPoints(void **) override { return E_NOTIMPL; }
        HRes FindConnectionPoint(const H_GUID &iid, IConnectionPoint **point) override
        {
            // Only the notification sink has a connection point; it is reachable only through this
            // container, not through FakeHost::QueryInterface.
            if (iid != IID_IMPNotificationSink)
                return E_NOINTERFACE;
            // The reference is taken before the point is handed out, as the caller will release
            // it.
            owner->point.AddRef();
            *point = &owner->point;
            return S_OK;
        }
        FakeHost *owner = nullptr;
    };

    FakeHost()
    {
        information.owner = this;
        assignment.owner = this;
        point.owner = this;
        container.owner = this;
    }

    // The port interfaces are offered only while withPortInterfaces is set. Clearing it lets a
    // test act as a host without them. On failure *out is set to null.
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        IUnknown *part = nullptr;
        if (iid == IID_IUnknown)
            part = this;
        else if (iid == IID_IMPPortInformation && withPortInterfaces)
            part = &information;
        else if (iid == IID_IMPPortAssignment && withPortInterfaces)
            part = &assignment;
        else if (iid == IID_IConnectionPointContainer)
            part = &container;
        *out = part;
        if (!part)
            return E_NOINTERFACE;
        part->AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return std::uint32_t(++uses); }
    std::uint32_t Release() override { return std::uint32_t(--uses); }

    // Index 0 holds the input ports and index 1 the output ports, matching MPFillPortList.
    QList<FakePort> ports[2]; // input, output
    QList<AssignCall> assignCalls;
    // Set by Advise and cleared by Unadvise.
    IUnknown *sink = nullptr;
    bool withPortInterfaces = true;
    int uses = 0;
    PortInformation information{this};
    PortAssignment assignment{this};
    Point point{this};
    Container container{this};
};

// The host's MIDI output: keeps a copy of every record it is handed.
class FakeOutput : public IMPAsyncOutput
{
public:
    struct Sent
    {
        tagMPEVENT event;
        QByteArray bytes;
    };
    HRes QueryInterface(const H_GUID &, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    // The data is copied into a QByteArray at once, so the record does not depend on the caller's
    // buffer. Waiters are woken after every batch, and the call returns whatever answer holds.
    HRes MPSend(const tagMPEVENT *events, std::uint32_t count) override
    {
        std::lock_guard lock(m_lock);
        for (std::uint32_t i = 0; i < count; ++i)
            m_sent.append({events[i], QByteArray(static_cast<const char *>(events[i].data), events[i].length)});
        m_arrived.notify_all();
        return answer;
    }
    // Any thread: waits up to `ms` for a record whose data hold `part` at `at`; the first one.
    bool waitForSent(qsizetype at, const QByteArray &part, int ms, QByteArray *bytes)
    {
        std::unique_lock lock(m_lock);
        // The check runs once right away and again after each send, so a record that arrived
        // earlier also counts. With at = 1 and a one-byte part, a record matches when its second
        // byte equals that byte. A record too short to reach at never matches.
        return m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const Sent &s : m_sent) {
                if (s.bytes.mid(at, part.size()) == part) {
                    *bytes = s.bytes;
                    return true;
                }
            }
            return false;
        });
    }
    QList<Sent> sent() const
    {
        std::lock_guard lock(m_lock);
        return m_sent;
    }
    // The records whose data begins with `prefix`.
    QList<Sent> sentStartingWith(const QByteArray &prefix) const
    {
        QList<Sent> result;
        // sent() takes a copy under the lock, and the filter then runs on that copy without it.
        for (const Sent &s : sent())
            if (s.bytes.startsWith(prefix))
                result.append(s);
        return result;
    }
    // Tests can set this to a failure code to make every later MPSend report failure.
    HRes answer = S_OK;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    QList<Sent> m_sent;
};

// The host's event queue: hands out its events in order, each with a malloc'd copy of its data.
class FakeQueue : public IMPEventQueue
{
public:
    HRes QueryInterface(const H_GUID &, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    void add(std::uint32_t type, std::uint32_t port, const QByteArray &bytes)
    {
        m_events.append({type, port, bytes});
    }
    HRes MPGetFirst(std::uint32_t *hasEvent, tagMPEVENT *event, std::uint32_t *more, std::uint32_t) override
    {
        // Restarts from the first event, so the same queue can be read again from the start.
        m_next = 0;
        return take(hasEvent, event, more);
    }
    HRes MPGetNext(std::uint32_t *hasEvent, tagMPEVENT *event, std::uint32_t *more, std::uint32_t) override
    {
        return take(hasEvent, event, more);
    }
    // How many events were handed out since the last MPGetFirst.
    int taken() const { return int(m_next); }

private:
    struct Queued
    {
        std::uint32_t type;
        std::uint32_t port;
        QByteArray bytes;
    };
    HRes take(std::uint32_t *hasEvent, tagMPEVENT *event, std::uint32_t *more)
    {
        *hasEvent = 0;
        *more = 0;
        // Past the end, the call still returns S_OK but reports no event and no more. With two
        // queued events: MPGetFirst yields the first with more = 1, MPGetNext yields the second
        // with more = 0, and the next call yields nothing.
        if (m_next >= m_events.size())
            return S_OK;
        const Queued &q = m_events[m_next++];
        *event = tagMPEVENT();
        event->type = q.type;
        event->port = q.port;
        event->length = std::uint32_t(q.bytes.size());
        // One extra byte keeps the allocation non-empty even for an event with no data. The caller
        // owns this memory.
        void *data = std::malloc(std::size_t(q.bytes.size()) + 1);
        std::memcpy(data, q.bytes.constData(), std::size_t(q.bytes.size()));
        event->data = data;
        *hasEvent = 1;
        *more = m_next < m_events.size() ? 1 : 0;
        return S_OK;
    }
    QList<Queued> m_events;
    qsizetype m_next = 0;
};

} // namespace shelltest
