// H_Guard: carries one marshalled observer refresh from MAPI_postObserverEvent to the GUI thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstdint>

class IMemAPI;
class TMemProxyBasic;

// Lives from the post until its callback has run on the GUI thread. A proxy that is a QObject is
// held by the guarded pointer, which reads as null when the proxy was deleted meanwhile. A proxy
// that is not a QObject is held as `plain` with the ticket under which it was entered in the
// in-flight table (see memapitask.cpp); its destructor takes it out of that table.
class H_Guard : public QObject
{
    Q_OBJECT

public:
    H_Guard(QObject *proxy, IMemAPI *api) : m_proxy(proxy), m_api(api) {}

    QPointer<QObject> m_proxy;
    IMemAPI *m_api;
    TMemProxyBasic *m_plain = nullptr;
    std::uint64_t m_ticket = 0;
};

// ~TMemProxyBasic: a proxy with a refresh in flight leaves the in-flight table, so that the
// callback skips it. Takes the table's own lock only.
void forgetPostedPlainProxy(TMemProxyBasic *proxy);
