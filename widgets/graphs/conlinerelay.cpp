// COnlineRelay: one connection to a memory API's online reports, handed on to the meters that lack the state.
#include "widgets/graphs/conlinerelay_p.h"

#include "memapi/imemapi.h"

#include <utility>

QHash<IMemAPI *, COnlineRelay *> &COnlineRelay::relays()
{
    static QHash<IMemAPI *, COnlineRelay *> register_;
    return register_;
}

COnlineRelay::COnlineRelay(IMemAPI *api) : m_api(api)
{
    m_connected = api->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(report(bool)), true) == S_OK;
    api->MAPI_signalSlot(SIGNAL(destroyed()), this, SLOT(apiGone()), true);
}

COnlineRelay::~COnlineRelay()
{
    for (const TMeter &m : std::as_const(m_meters))
        disconnect(m.destroyed);
}

void COnlineRelay::attach(IMemAPI *api, QObject *meter, std::function<void(bool)> deliver)
{
    if (!api || !meter)
        return;
    COnlineRelay *&relay = relays()[api];
    if (!relay)
        relay = new COnlineRelay(api);
    relay->remove(meter);
    TMeter m{meter, std::move(deliver), -1, {}};
    m.destroyed = connect(meter, &QObject::destroyed, relay, [relay, meter] { relay->remove(meter); });
    relay->m_meters.append(std::move(m));
    relay->m_shared = -1;
}

void COnlineRelay::detach(IMemAPI *api, QObject *meter)
{
    COnlineRelay *relay = relays().value(api);
    if (!relay)
        return;
    relay->remove(meter);
    if (!relay->m_meters.isEmpty())
        return;
    relays().remove(api);
    if (relay->m_connected)
        api->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), relay, SLOT(report(bool)), false);
    api->MAPI_signalSlot(SIGNAL(destroyed()), relay, SLOT(apiGone()), false);
    // Later: the last meter may leave from inside a report the relay is handing on.
    relay->deleteLater();
}

void COnlineRelay::remove(QObject *meter)
{
    for (qsizetype i = 0; i < m_meters.size(); ++i) {
        if (m_meters[i].meter == meter) {
            disconnect(m_meters[i].destroyed);
            m_meters.removeAt(i);
            // A report being handed on may have skipped a meter that moved up.
            m_shared = -1;
            return;
        }
    }
}

void COnlineRelay::report(bool online)
{
    const int state = online ? 1 : 0;
    if (m_shared == state)
        return;
    m_shared = state;
    // By index: a meter may attach or detach from inside its delivery (which sets m_shared back).
    for (qsizetype i = 0; i < m_meters.size(); ++i) {
        if (m_meters[i].last == state)
            continue;
        m_meters[i].last = state;
        const std::function<void(bool)> deliver = m_meters[i].deliver;
        deliver(online);
    }
}

void COnlineRelay::apiGone()
{
    if (relays().value(m_api) == this)
        relays().remove(m_api);
    deleteLater();
}
