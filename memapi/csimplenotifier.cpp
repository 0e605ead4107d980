// CSimpleNotifier and its range variants.
#include "memapi/csimplenotifier.h"

#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"

#include "utilities/utilities.h"

#include <QtCore/QDataStream>

#include <utility>

CSimpleNotifier::CSimpleNotifier(QObject *parent, const char *name) : QObject(parent)
{
    // A null name leaves the object name empty.
    if (name)
        setObjectName(QString::fromLatin1(name));
}

// Every notifier destructor unregisters first; the most derived one does the work.
CSimpleNotifier::~CSimpleNotifier() { unregisterObserverKeys(); }

namespace {

void connectReceiver(CSimpleNotifier *notifier, QObject *receiver, const char *member)
{
    // A null member connects nothing, yet Create still sets the address and assigns the channel.
    if (!member)
        return;
    if (QByteArray(member).contains("CSimpleNotifier"))
        QObject::connect(notifier, SIGNAL(valueChangedObj(int,CSimpleNotifier*)), receiver, member);
    else
        QObject::connect(notifier, SIGNAL(valueChanged(int)), receiver, member);
}

} // namespace

CSimpleNotifier *CSimpleNotifier::Create(IMemAPI &api, QObject *receiver, const QString &namedAddress, int channel,
                                         const char *member, CSimpleNotifier *notifier, void *userData)
{
    // A notifier made here with a null receiver has no parent, so no Qt parent deletes it.
    if (!notifier)
        notifier = new CSimpleNotifier(receiver);
    if (!receiver)
        receiver = notifier->parent();
    // With neither receiver nor parent, the notifier comes back without user data, connection or
    // named address.
    if (!receiver)
        return notifier;
    notifier->m_userData = userData;
    connectReceiver(notifier, receiver, member);
    notifier->setNamedAddress(namedAddress);
    // A negative channel leaves assignment and connection to the caller.
    if (channel >= 0)
        api.MAPI_assignServer(notifier, channel);
    return notifier;
}

CSimpleNotifier *CSimpleNotifier::Create(IMemAPI &api, QObject *receiver, const IMemAPI::TSingleAddress *address,
                                         int channel, const char *member, CSimpleNotifier *notifier, void *userData)
{
    if (!notifier)
        notifier = new CSimpleNotifier(receiver);
    // Unlike the named-address overload, the address is set before the receiver check, so even an
    // unconnected notifier carries it.
    if (address)
        notifier->setMemAPIaddress(address->element, address->param, address->channel);
    if (!receiver)
        receiver = notifier->parent();
    if (!receiver)
        return notifier;
    notifier->m_userData = userData;
    connectReceiver(notifier, receiver, member);
    if (channel >= 0)
        api.MAPI_assignServer(notifier, channel);
    return notifier;
}

void CSimpleNotifier::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silent, 0);
    // Example: element 3, param 5, channel 2 give key (3<<22)|(5<<11)|2 = 12593154.
    registerObserverKey(IMemAPI::observerKey(element, param, channel));
}

void CSimpleNotifier::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_connected = false;
}

void CSimpleNotifier::process(const quint8 *data, int kind, quint32)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // Only the API and this notifier are posted; data and kind are not carried to the GUI
        // thread.
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (!inActiveMode())
        return;
    // Memory's current value is the result for a refresh and the fallback when a paste record is
    // refused.
    int value = m_memAPI->MAPI_getIndParam(element, param, channel, false);
    // For paste and copy, `data` carries a QDataStream pointer, not bytes.
    auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data));
    switch (kind) {
    case kDefault:
        value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, false);
        break;
    case kAltDefault:
        value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, true);
        break;
    case kPaste:
        if (stream) {
            const TParamInfoReader record(stream);
            // The record replaces the value only when it was read without error and the API finds
            // its parameter identical to this one.
            if (stream->status() == QDataStream::Ok
                && m_memAPI->MAPI_identicalElements(element, param, record.param) != 0)
                value = record.value;
        }
        break;
    case kCopy:
        if (stream)
            TParamInfoWriter(*this, value, stream, -1);
        break;
    default:
        break;
    }
    // A refresh or a copy only reads: neither writes the value back (a copy must leave memory as
    // it is, even when the value lies outside a range the notifier clips to).
    TMemSilentHelper silent(m_silent, kind == kCopy ? int(kRefresh) : kind);
    // The base clip returns the value unchanged; CValueRangeProxy clamps it.
    setValue(clipWithinRange(value));
}

void CSimpleNotifier::setValue(int value)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // An equal value never writes memory; it emits only when the edit state changed or
    // alwaysUpdate is set.
    if (value == m_value) {
        if (visibilityChanged() || m_alwaysUpdate)
            triggerValueChanged();
        return;
    }
    m_value = value;
    // Memory is written before the signals, so a slot that calls getValue while active reads the
    // new value back.
    if (inActiveMode() && m_memAPI && memAPIReady() && m_silent == 0)
        m_memAPI->MAPI_setIndParam(element, param, channel, value, m_memAPI->MAPI_dirtyAllFlags(),
                                   IMemAPI::kPostSend);
    triggerValueChanged();
}

int CSimpleNotifier::getValue()
{
    // Inactive, unbound or not ready: the cache is returned as is, which may still be kNoValue.
    if (inActiveMode() && m_memAPI && memAPIReady())
        m_value = m_memAPI->MAPI_getIndParam(element, param, channel, false);
    return m_value;
}

void CSimpleNotifier::triggerValueChanged()
{
    emit valueChanged(m_value);
    emit valueChangedObj(m_value, this);
}

int CSimpleNotifier::clipWithinRange(int value) const { return value; }

bool CSimpleNotifier::inActiveMode() const { return true; }

bool CSimpleNotifier::visibilityChanged()
{
    // Returns true once per change of the shown or enabled state and caches it, so an equal value
    // re-emits only then; while silent the cached state is left alone.
    if (!inActiveMode() || !m_memAPI || !memAPIReady() || m_silent != 0)
        return false;
    bool shown = true;
    bool enabled = true;
    if (!IMemAPI::MAPI_isTrue(m_memAPI->MAPI_getIndParamEditState(element, param, channel, shown, enabled)))
        return false;
    if (enabled == m_editEnabled && shown == m_editShown)
        return false;
    m_editEnabled = enabled;
    m_editShown = shown;
    return true;
}

CValueRangeProxy::CValueRangeProxy(QObject *parent, const char *name) : CSimpleNotifier(parent, name) {}

CValueRangeProxy::~CValueRangeProxy() { unregisterObserverKeys(); }

void CValueRangeProxy::connectMemAPI()
{
    CSimpleNotifier::connectMemAPI();
    // A range fixed by setRange survives reconnection.
    if (!memAPIReady() || !m_memAPI || m_rangeFixed)
        return;
    m_min = m_memAPI->MAPI_getIndParamMin(element, param, 0);
    m_max = m_memAPI->MAPI_getIndParamMax(element, param, 0);
}

// Range 0..127: 130 gives 127, -5 gives 0. Before connecting both bounds are 0, so every value
// clips to 0; with min above max, max wins.
int CValueRangeProxy::clipWithinRange(int value) const { return qMin(qMax(value, m_min), m_max); }

// Inactive, process ignores notifications, setValue writes nothing and getValue returns the cache.
bool CValueRangeProxy::inActiveMode() const { return m_active; }

void CValueRangeProxy::enableActiveMode() { m_active = true; }

void CValueRangeProxy::disableActiveMode() { m_active = false; }

// Steps from the current value (re-read while active), never from the "no value yet" mark.
void CValueRangeProxy::incValue()
{
    const int current = getValue();
    if (current == kNoValue)
        return;
    // At the maximum nothing changes and nothing is emitted.
    if (current < m_max)
        setValue(clipWithinRange(current + 1));
}

void CValueRangeProxy::decValue()
{
    const int current = getValue();
    if (current == kNoValue)
        return;
    // At the minimum nothing changes and nothing is emitted.
    if (current > m_min)
        setValue(clipWithinRange(current - 1));
}

void CValueRangeProxy::setRange(int low, int high)
{
    m_min = low;
    // setRange(0, 128) gives the range [0, 127].
    m_max = high - 1;
    m_rangeFixed = true;
}

CSimpleNotifierRange::CSimpleNotifierRange(QObject *parent, const char *name, int channelCount)
    : CSimpleNotifier(parent, name), m_channelCount(channelCount)
{
}

CSimpleNotifierRange::~CSimpleNotifierRange() { unregisterObserverKeys(); }

void CSimpleNotifierRange::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silent, 0);
    // Channel 4 with count 3 registers 6, 5, 4 in that order; a count of 0 or less registers none.
    for (int k = m_channelCount - 1; k >= 0; --k)
        registerObserverKey(IMemAPI::observerKey(element, param, channel + k));
}

// The base unregisters the remembered keys, so channels from an earlier count are covered.
void CSimpleNotifierRange::disconnectMemAPI() { CSimpleNotifier::disconnectMemAPI(); }

CProxyNotifier::CProxyNotifier(QObject *parent, const char *name, int channelCount)
    : CSimpleNotifierRange(parent, name, channelCount)
{
}

CProxyNotifier::~CProxyNotifier() { unregisterObserverKeys(); }
