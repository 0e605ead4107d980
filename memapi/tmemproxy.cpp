// TMemProxyBasic and TMemProxy: the binding mix-in.
#include "memapi/tmemproxy.h"

#include "memapi/h_guard_p.h"

#include "utilities/utilities.h"

#include <QtCore/QDataStream>
#include <QtWidgets/QWidget>

#include <cmath>
#include <utility>

// A refresh still in flight for a proxy that is not a QObject must not reach it once it is gone.
TMemProxyBasic::~TMemProxyBasic()
{
    // Adding 0 reads the counter atomically, since the worker changes it too; a positive count
    // means a refresh posted for this proxy has not run yet, so the proxy is handed to
    // forgetPostedPlainProxy before its memory goes.
    if (InterlockedExchangeAdd(&m_pendingEvents, 0) > 0)
        forgetPostedPlainProxy(this);
}

bool TMemProxyBasic::autoUndoDisabled() const { return false; }

void TMemProxyBasic::registerObserverKey(std::uint32_t key)
{
    if (!m_memAPI)
        return;
    // Keys stay with the API they were registered with. If the proxy was bound to another API
    // since, the old keys are unregistered there first, so the old API keeps no connection to this
    // proxy.
    if (m_registeredWith && m_registeredWith != m_memAPI)
        unregisterObserverKeys();
    m_memAPI->MAPI_registerObserver(this, key);
    m_registeredWith = m_memAPI;
    // The key is appended on every call. A key registered twice is recorded twice and later
    // unregistered twice.
    m_registeredKeys.append(key);
}

void TMemProxyBasic::unregisterObserverKeys()
{
    // Both the list and the API pointer are taken and cleared before any call. The proxy ends with
    // no keys even when no API was recorded.
    const QList<std::uint32_t> keys = std::exchange(m_registeredKeys, {});
    IMemAPI *api = std::exchange(m_registeredWith, nullptr);
    if (!api)
        return;
    for (std::uint32_t key : keys)
        api->MAPI_unregisterObserver(this, key);
}

TMemProxy::~TMemProxy() { freeParsedAddress(); }

void TMemProxy::freeParsedAddress()
{
    delete[] m_parsed.entries;
    m_parsed.entries = nullptr;
    m_parsed.count = 0;
}

TMemProxy *TMemProxy::realMemoryProxy(QMouseEvent *) { return this; }

void TMemProxy::disconnectMemAPI()
{
    // The key is built from the current address, so this must run before the address changes, as
    // setMemAPIaddress and setNamedAddress do.
    if (m_connected && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_unregisterObserver(this, IMemAPI::observerKey(element, param, channel));
    m_connected = false;
}

void TMemProxy::copyParameters(QDataStream &stream, unsigned int flags)
{
    // The stream's address travels through the byte pointer; for kCopy and kPaste, process reads
    // data back as a QDataStream*.
    process(reinterpret_cast<const quint8 *>(&stream), kCopy, flags);
}

void TMemProxy::pasteParameters(const QDataStream &stream, unsigned int flags)
{
    process(reinterpret_cast<const quint8 *>(&stream), kPaste, flags);
}

void TMemProxy::reset2defaults(unsigned int flags) { process(nullptr, kDefault, flags); }

void TMemProxy::reset2AltDefaults(unsigned int flags) { process(nullptr, kAltDefault, flags); }

bool TMemProxy::getInformation(double &value, double &min, double &max, bool &ok)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    min = m_memAPI->MAPI_getIndParamMin(element, param, channel);
    max = m_memAPI->MAPI_getIndParamMax(element, param, channel);
    value = m_memAPI->MAPI_getIndParam(element, param, channel, false);
    ok = true;
    return true;
}

bool TMemProxy::setInformation(const double &value)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    // Truncates toward zero and clamps to the int range. For example, 3.7 gives 3, -2.9 gives -2
    // and 1e12 gives INT32_MAX. Infinities clamp by sign, and NaN fails the range test and gives
    // INT32_MAX.
    const double truncated = std::trunc(value);
    const int written = std::isfinite(truncated) && truncated >= double(INT32_MIN) && truncated <= double(INT32_MAX)
                            ? int(truncated)
                            : (truncated < 0 ? INT32_MIN : INT32_MAX);
    m_memAPI->MAPI_setIndParam(element, param, channel, written, m_memAPI->MAPI_dirtyAllFlags(),
                               IMemAPI::kPostSend);
    return true;
}

void TMemProxy::applyConnection(int)
{
    // With auto-hide disabled, or in a proxy that is not a QWidget, the widget is neither shown
    // nor hidden, but connecting still happens.
    QWidget *widget = disableAutoHide() ? nullptr : dynamic_cast<QWidget *>(this);
    if (m_connected) {
        if (widget)
            widget->show();
        connectMemAPI();
        return;
    }
    // A proxy with no named address stays visible even when not connected.
    if (!widget || m_namedAddress.isEmpty())
        return;
    widget->hide();
}

bool TMemProxy::disableAutoHide() const { return false; }

QString TMemProxy::namedAddress() const { return m_namedAddress; }

void TMemProxy::setNamedAddress(const QString &text)
{
    m_namedAddress = text;
    disconnectMemAPI();
    // The old entries, made with new[], are freed before MAPI_parse fills m_parsed again;
    // otherwise they would leak.
    freeParsedAddress();
    if (m_memAPI)
        m_memAPI->MAPI_parse(m_parsed, &m_namedAddress);
}

void TMemProxy::adoptParsedAddress(const IMemAPI::TCompleteAddress &parsed, const QString &text)
{
    freeParsedAddress();
    m_parsed = parsed;
    m_namedAddress = text;
}

bool TMemProxy::isUndoEnable() const { return m_undoEnabled; }
void TMemProxy::setUndoEnable(bool enable) { m_undoEnabled = enable; }
int TMemProxy::numDefaultKind() const { return m_defaultKind; }
void TMemProxy::setNumDefaultKind(int kind) { m_defaultKind = kind; }
bool TMemProxy::disabledUI() const { return m_disabledUI; }
void TMemProxy::setDisabledUI(bool disabled) { m_disabledUI = disabled; }

void TMemProxy::setMemAPIaddress(short newElement, short newParam, short newChannel)
{
    disconnectMemAPI();
    element = newElement;
    param = newParam;
    // A channel of -1 keeps the current one. For example, (5, 2, -1) on channel 3 gives the
    // address (5, 2, 3).
    if (newChannel != -1)
        channel = newChannel;
}

bool TMemProxy::memAPIReady() const { return element >= 0 && channel >= 0 && param >= 0; }

void TMemProxy::setWidgetShowState(QWidget *widget)
{
    if (!widget || !m_memAPI)
        return;
    bool shown = true;
    bool enabled = true;
    // When the query does not succeed, the widget is left as it is; the generic base answers
    // E_FAIL, so there nothing changes.
    if (!IMemAPI::MAPI_isTrue(m_memAPI->MAPI_getIndParamEditState(element, param, channel, shown, enabled)))
        return;
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
    widget->setVisible(shown);
}
