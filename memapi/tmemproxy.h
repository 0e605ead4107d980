// TMemProxyBasic, TMemProxy and TMemSilentHelper: the binding mix-in of every control, window and notifier.
#pragma once

#include "memapi/imemapi.h"
#include "memapi/memapi_global.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class QDataStream;
class QMouseEvent;
class QWidget;

// The root of everything the memory API can notify. The pending-events counter is the only field
// written from two threads (worker and GUI) and is changed only with InterlockedExchangeAdd; the
// other fields belong to the GUI thread.
class KALO_MEMAPI_EXPORT TMemProxyBasic
{
public:
    // Notification kinds, the `kind` argument of process.
    enum Kind : int {
        kRefresh = 0,    // the parameter changed: re-read and show it, never write back
        kDefault = 1,    // set to the default value
        kPaste = 2,      // read parameter-info records from the QDataStream* passed as data
        kCopy = 3,       // write parameter-info records to the QDataStream* passed as data
        kAltDefault = 4, // set to the alternate default
    };

    TMemProxyBasic() = default;
    // GUI thread. A marshalled refresh still in flight (MAPI_postObserverEvent) skips the proxy.
    virtual ~TMemProxyBasic();

    // Runs on the worker (observer activation) and on the GUI thread. A proxy that touches widgets
    // only re-posts its refresh (MAPI_postObserverEvent) when called off the GUI thread.
    virtual void process(const quint8 *data, int kind, quint32 flags) = 0;
    virtual bool autoUndoDisabled() const;

    IMemAPI *memAPI() const { return m_memAPI; }
    void setMemAPI(IMemAPI *api) { m_memAPI = api; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    bool eventFilterInstalled() const { return m_eventFilterInstalled; }
    void setEventFilterInstalled() { m_eventFilterInstalled = true; }
    std::int32_t *pendingEvents() { return &m_pendingEvents; }

protected:
    // Registers `key` with the bound API (none bound: nothing) and remembers it. Keys stay with the
    // API they were registered with: a proxy moved to another API leaves the old one first.
    void registerObserverKey(std::uint32_t key);
    // Unregisters exactly the keys registered, whatever the connected flag says. Takes the API lock
    // (through MAPI_unregisterObserver), so it waits for a delivery in progress: a subclass calls it
    // first thing in its own destructor, before its own parts go.
    void unregisterObserverKeys();

    IMemAPI *m_memAPI = nullptr;
    std::int32_t m_pendingEvents = 0;
    bool m_connected = false;
    bool m_eventFilterInstalled = false;

private:
    Q_DISABLE_COPY(TMemProxyBasic)
    QList<std::uint32_t> m_registeredKeys;
    IMemAPI *m_registeredWith = nullptr;
};

// A binding with a parameter address, given directly or as a named address that the console side
// parses and assigns. GUI thread only, except process (see TMemProxyBasic).
class KALO_MEMAPI_EXPORT TMemProxy : public TMemProxyBasic, public IMemAPI::TSingleAddress
{
public:
    TMemProxy() = default;
    // Frees the parsed entries; does not unregister. A subclass that registered observers
    // unregisters in its own destructor: that waits, under the API lock, for a notification the
    // worker is delivering, so none reaches a half-destroyed object.
    ~TMemProxy() override;

    virtual TMemProxy *realMemoryProxy(QMouseEvent *event);
    // Registers the observer key(s) of the address.
    virtual void connectMemAPI() = 0;
    // When connected, ready and bound: unregisters the key of (element, param, channel); then
    // not connected in every case.
    virtual void disconnectMemAPI();
    virtual void copyParameters(QDataStream &stream, unsigned int flags);
    virtual void pasteParameters(const QDataStream &stream, unsigned int flags);
    virtual void reset2defaults(unsigned int flags);
    virtual void reset2AltDefaults(unsigned int flags);
    // When ready: reads value, minimum and maximum and sets ok; answers whether ready (nothing is
    // touched otherwise).
    virtual bool getInformation(double &value, double &min, double &max, bool &ok);
    // When ready: writes the value truncated toward zero; answers whether ready.
    virtual bool setInformation(const double &value);
    // Called by the channel assignment after it filled the address: shows the widget and connects
    // when connected; otherwise hides the widget unless the named address is empty.
    virtual void applyConnection(int channel);
    virtual bool disableAutoHide() const;
    virtual QString namedAddress() const;
    // Stores the text, disconnects, drops the parsed entries and, when bound, parses the text.
    virtual void setNamedAddress(const QString &text);
    virtual bool isUndoEnable() const;
    virtual void setUndoEnable(bool enable);
    virtual int numDefaultKind() const;
    virtual void setNumDefaultKind(int kind);
    virtual bool disabledUI() const;
    virtual void setDisabledUI(bool disabled);

    // Disconnects, then stores element and param, and the channel unless it is -1.
    void setMemAPIaddress(short element, short param, short channel);
    // True when element, channel and param are all 0 or more.
    bool memAPIReady() const;
    // Applies MAPI_getIndParamEditState to the widget, only when the query succeeds.
    void setWidgetShowState(QWidget *widget);

    const IMemAPI::TCompleteAddress &parsedAddress() const { return m_parsed; }
    // For the channel assignment's own first parse: frees the previous entries, takes `parsed`
    // (entries made with new[], owned from now on) and keeps `text` as the named address. Neither
    // disconnects nor parses.
    void adoptParsedAddress(const IMemAPI::TCompleteAddress &parsed, const QString &text);
    std::uint8_t &silentCounter() { return m_silent; }
    std::uint8_t silentCount() const { return m_silent; }

protected:
    void freeParsedAddress();

    IMemAPI::TCompleteAddress m_parsed;
    QString m_namedAddress;
    bool m_disabledUI = false;
    bool m_undoEnabled = true;
    std::uint8_t m_silent = 0;
    std::int32_t m_defaultKind = kDefault;

private:
    Q_DISABLE_COPY(TMemProxy)
};

// Scope guard: while a notification of kind `condition` is applied, a refresh (condition 0)
// raises the silent counter, so the control does not write back what it is only being told.
class KALO_MEMAPI_EXPORT TMemSilentHelper
{
public:
    TMemSilentHelper(std::uint8_t &counter, int condition) : m_counter(counter), m_condition(condition)
    {
        if (m_condition == 0)
            ++m_counter;
    }
    ~TMemSilentHelper()
    {
        if (m_condition == 0)
            --m_counter;
    }

private:
    Q_DISABLE_COPY(TMemSilentHelper)
    std::uint8_t &m_counter;
    std::int32_t m_condition;
};
