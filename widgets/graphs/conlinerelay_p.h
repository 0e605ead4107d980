// COnlineRelay: a memory API's online reports handed to its meters, each meter only a state it does not have yet.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>

class IMemAPI;

// The console link reports its online state again at every watchdog period while the console
// stays silent, and a meter window holds some hundred meters, each of which ignores a repeat of
// the state it last had. One relay per memory API takes the report through a single connection
// to onlineChanged(bool) and calls a meter only with a state other than the one it last handed
// that meter: every meter sees what it saw before, a repeat costs one comparison. A meter attached
// (again) gets the next report whatever it is, as a connection made then would.
//
// GUI thread only: meters attach and detach there, and the API reports there.
class COnlineRelay final : public QObject
{
    Q_OBJECT

public:
    // Registers `meter` with the relay of `api` (made on first use) so that `deliver` receives
    // the reports; a meter attached again starts afresh. A meter that is destroyed unregisters.
    static void attach(IMemAPI *api, QObject *meter, std::function<void(bool)> deliver);
    // Unregisters `meter`; the relay goes with its last meter. Nothing happens for a meter that
    // is not attached (or whose API is gone).
    static void detach(IMemAPI *api, QObject *meter);

private slots:
    void report(bool online);
    // The API's QObject side is gone: the relay leaves the register.
    void apiGone();

private:
    explicit COnlineRelay(IMemAPI *api);
    ~COnlineRelay() override;
    Q_DISABLE_COPY(COnlineRelay)

    static QHash<IMemAPI *, COnlineRelay *> &relays();
    void remove(QObject *meter);

    struct TMeter
    {
        QObject *meter;
        std::function<void(bool)> deliver;
        int last = -1; // the state last handed over, -1 for none
        QMetaObject::Connection destroyed;
    };
    IMemAPI *m_api;
    bool m_connected = false;
    QList<TMeter> m_meters;
    int m_shared = -1; // the state every meter had last; -1 when they may differ
};
