// H_Guard: carries one marshalled observer refresh from MAPI_postObserverEvent to the GUI thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class IMemAPI;

// Lives from the post until its callback has run on the GUI thread; the guarded pointer reads as
// null when the proxy was deleted meanwhile.
class H_Guard : public QObject
{
    Q_OBJECT

public:
    H_Guard(QObject *proxy, IMemAPI *api) : m_proxy(proxy), m_api(api) {}

    QPointer<QObject> m_proxy;
    IMemAPI *m_api;
};
