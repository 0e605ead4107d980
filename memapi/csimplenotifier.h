// CSimpleNotifier, CValueRangeProxy, CSimpleNotifierRange, CProxyNotifier: non-widget bindings to one parameter.
#pragma once

#include "memapi/imemapi.h"
#include "memapi/memapi_global.h"
#include "memapi/tmemproxy.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

// Follows one parameter: caches its value, emits valueChanged when it changes and writes a new
// value back when told to. Notifications may arrive on the worker; everything that reads or
// writes the cache, emits or writes memory runs on the GUI thread (the off-thread call is
// re-posted, and an off-thread setValue is ignored).
//
// A notifier remembers the keys it registered and unregisters exactly those, whether or not the
// connected flag was set (a direct connectMemAPI does not set it). Each notifier class does so
// first thing in its destructor: unregistering under the API lock waits for a notification the
// worker is delivering, so none reaches an object whose derived parts are gone. A subclass with
// state of its own that process reads calls disconnectMemAPI in its own destructor. The API must
// outlive its notifiers.
class KALO_MEMAPI_EXPORT CSimpleNotifier : public QObject, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool alwaysUpdate READ alwaysUpdate WRITE setAlwaysUpdate)

public:
    // The cached value before anything was read or set.
    static constexpr std::int32_t kNoValue = std::int32_t(0xDEADBEEFu);

    explicit CSimpleNotifier(QObject *parent = nullptr, const char *name = nullptr);
    ~CSimpleNotifier() override;

    // Connects the notifier (a new one, child of `receiver`, when none is given) to the receiver's
    // `member`: valueChangedObj when the member text names CSimpleNotifier, else valueChanged; sets
    // the named address and, for a channel of 0 or more, has the API assign and connect it.
    static CSimpleNotifier *Create(IMemAPI &api, QObject *receiver, const QString &namedAddress, int channel,
                                   const char *member, CSimpleNotifier *notifier = nullptr,
                                   void *userData = nullptr);
    static CSimpleNotifier *Create(IMemAPI &api, QObject *receiver, const IMemAPI::TSingleAddress *address,
                                   int channel, const char *member, CSimpleNotifier *notifier = nullptr,
                                   void *userData = nullptr);

    void connectMemAPI() override;
    // Unregisters every key registered since the last disconnection; then not connected.
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    bool alwaysUpdate() const { return m_alwaysUpdate; }

    virtual int getValue();
    virtual void triggerValueChanged();
    virtual int clipWithinRange(int value) const;
    virtual bool inActiveMode() const;

    void *userData() const { return m_userData; }
    int cachedValue() const { return m_value; }

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setAlwaysUpdate(bool always) { m_alwaysUpdate = always; }
    // GUI thread only: caches and, when it differs (or always update is set), emits; writes the
    // value to memory when active, bound, ready and not silent.
    virtual void setValue(int value);

signals:
    void valueChanged(int value);
    void valueChangedObj(int value, CSimpleNotifier *notifier);

protected:
    bool visibilityChanged();

    bool m_editEnabled = true;
    bool m_editShown = true;
    std::int32_t m_value = kNoValue;
    void *m_userData = nullptr;
    bool m_alwaysUpdate = false;

private:
    Q_DISABLE_COPY(CSimpleNotifier)
};

// A notifier with a value range [minimum, maximum] and stepping. The range is read on channel 0
// when connecting, unless setRange fixed it.
class KALO_MEMAPI_EXPORT CValueRangeProxy : public CSimpleNotifier
{
    Q_OBJECT

public:
    explicit CValueRangeProxy(QObject *parent = nullptr, const char *name = nullptr);
    ~CValueRangeProxy() override;

    void connectMemAPI() override;
    int clipWithinRange(int value) const override;
    bool inActiveMode() const override;
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

public slots:
    void enableActiveMode();
    void disableActiveMode();
    void incValue();
    void decValue();
    // Fixes the range to [low, high - 1]: the second argument is exclusive.
    void setRange(int low, int high);

private:
    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
    bool m_active = true;
    bool m_rangeFixed = false;
};

// A notifier that watches channels channel .. channel + count - 1 of one parameter.
class KALO_MEMAPI_EXPORT CSimpleNotifierRange : public CSimpleNotifier
{
    Q_OBJECT

public:
    CSimpleNotifierRange(QObject *parent, const char *name, int channelCount);
    ~CSimpleNotifierRange() override;

    void connectMemAPI() override;
    // The channels registered since the last disconnection, whatever setChannelCount said since.
    void disconnectMemAPI() override;
    int channelCount() const { return m_channelCount; }

public slots:
    // Stores the count for the next connection; does not reconnect. A disconnection still
    // unregisters the channels that were registered.
    void setChannelCount(int count) { m_channelCount = count; }

private:
    std::int32_t m_channelCount;
};

// A CSimpleNotifierRange under its own class name.
class KALO_MEMAPI_EXPORT CProxyNotifier : public CSimpleNotifierRange
{
    Q_OBJECT

public:
    CProxyNotifier(QObject *parent, const char *name, int channelCount);
    ~CProxyNotifier() override;
};
