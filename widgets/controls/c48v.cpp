// C48V, C48VDial and THeadAmpPort: resolving the external head-amp port and following it.
#include "widgets/controls/c48v.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"

#include <QtCore/QDataStream>
#include <QtCore/QEvent>

// Finds the external head-amp unit port that feeds an input channel and lets a phantom-power
// switch and a gain knob show and write that port's value. THeadAmpPort translates its symbolic
// xtraInfo once, creates notifiers for each unit's port assignment, the host identifier and the
// channel's input patch, and resolves the port address through the memory API. Any of those
// notifications makes a control disconnect and reconnect, which resolves the port again,
// re-registers its observer key and refreshes silently. process reads from the resolved port and
// disables the control while none is found.
const char *const THeadAmpPort::kUnitPortAddress = "kSetupXR412/kXR412Port";
const char *const THeadAmpPort::kHostAddress = "00kXR412Host/kXR412HostID";
const char *const THeadAmpPort::kPatchAddress = "FEkPatchInInput/kPatchIn";

namespace {

// The address a binding action of a head-amp control works on: default and paste act on the
// control's own parameter; a copy names the head amplifier's parameter behind it.
TParamInfo actionAddress(const THeadAmpPort &port, TMemProxy &own, int kind, int value)
{
    // The address starts as the control's own binding; only a copy swaps in the external port, so
    // default and paste still act on the control's own parameter.
    TParamInfo at = TParamInfoWriter(own, value, nullptr);
    if (kind == TMemProxyBasic::kCopy) {
        at.element = port.external().element;
        at.channel = port.external().channel;
        at.param = port.external().param;
    }
    return at;
}

} // namespace

// --- THeadAmpPort ---------------------------------------------------------------------------------

bool THeadAmpPort::setXtraInfo(const QString &text)
{
    // Equal text answers false. A new text does not reset the cached translation.
    if (text == m_xtraInfo)
        return false;
    m_xtraInfo = text;
    return true;
}

void THeadAmpPort::parse(IMemAPI *api)
{
    // Translation runs at most once: after m_baseElement leaves kUntranslated, every later call
    // returns at once. A failed translation leaves it kUntranslated, so the next call tries again.
    if (m_baseElement != kUntranslated || !api)
        return;
    const QByteArray name = m_xtraInfo.toUtf8();
    IMemAPI::TSymbolQuery query[2];
    query[0].name = name.constData();
    if (api->MAPI_translateSymbolicNames(query) != S_OK)
        return;
    // A name the memory API does not know: element 0, parameter 0.
    m_baseElement = std::uint16_t(query[0].element < 0 ? 0 : query[0].element);
    m_baseIndex = std::uint16_t(query[0].param < 0 ? 0 : query[0].param);
}

std::uint16_t THeadAmpPort::baseElement(IMemAPI *api)
{
    parse(api);
    return m_baseElement;
}

std::uint16_t THeadAmpPort::baseIndex(IMemAPI *api)
{
    parse(api);
    return m_baseIndex;
}

void THeadAmpPort::createWatchers(IMemAPI &api, QObject *owner, int channel, const char *member)
{
    if (m_patchNotifier)
        return;
    // Each unit's address starts with its index as two upper-case hexadecimal digits, e.g. unit 11
    // gives "0B" followed by kUnitPortAddress.
    for (int unit = 0; unit < kUnitCount; ++unit)
        CSimpleNotifier::Create(api, owner, QStringLiteral("%1").arg(unit, 2, 16, QLatin1Char('0')).toUpper()
                                                + QString::fromLatin1(kUnitPortAddress),
                                unit, member);
    CSimpleNotifier::Create(api, owner, QString::fromLatin1(kHostAddress), 0, member);
    // Only the patch notifier is kept; a non-null pointer is what hasWatchers tests.
    m_patchNotifier = CSimpleNotifier::Create(api, owner, QString::fromLatin1(kPatchAddress), channel, member);
}

void THeadAmpPort::resolve(IMemAPI &api, int channel)
{
    bool notFound = true;
    // Clearing the result before translating means every early return leaves the port unresolved.
    m_external = IMemAPI::TSingleBaseAddress{};
    const std::uint16_t element = baseElement(&api);
    const std::uint16_t index = baseIndex(&api);
    m_found = false;
    // A name that did not translate (element 0) names no unit parameter: nothing to resolve.
    if (element == 0 || element == kUntranslated)
        return;
    // notFound starts true, so the port counts as found only when the call reports a match.
    api.MAPI_getXR412FromInpatch(short(element), short(index), short(channel), &notFound, &m_external, nullptr);
    m_found = !notFound;
    // Clearing the address on failure keeps external() and externalKey() from naming a stale port.
    if (!m_found)
        m_external = IMemAPI::TSingleBaseAddress{};
}

int THeadAmpPort::value(IMemAPI &api) const
{
    // An unresolved port answers 0 without reading memory.
    return m_found ? api.MAPI_getIndParam(m_external.element, m_external.param, m_external.channel, false) : 0;
}

// --- C48V -----------------------------------------------------------------------------------------

C48V::C48V(QWidget *parent, const char *name) : COnOffButton(parent, name) {}

C48V::~C48V() { unbindControl(); }

void C48V::connectMemAPI()
{
    if (!m_memAPI)
        return;
    // Watchers are created on the first connection only; later connections reuse them.
    if (!m_port.hasWatchers())
        m_port.createWatchers(*m_memAPI, this, channel, SLOT(handle_patchInChange(int)));
    // Unregistering first drops the previous port's key when the patch has moved the channel to
    // another port.
    unregisterObserverKeys();
    m_port.resolve(*m_memAPI, channel);
    if (m_port.isFound())
        registerObserverKey(m_port.externalKey());
    // m_silent is raised during the refresh, so handleStateChanged writes nothing back to the
    // unit.
    TMemSilentHelper silent(m_silent, kRefresh);
    process(nullptr, kRefresh, 0);
}

void C48V::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_port.forget();
}

void C48V::handle_patchInChange(int)
{
    // Notifications that arrive before the first connection are ignored. Reconnecting resolves,
    // registers and refreshes again.
    if (!m_port.hasWatchers())
        return;
    disconnectMemAPI();
    connectMemAPI();
}

void C48V::process(const quint8 *data, int kind, quint32)
{
    if (!isBound())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // Off the GUI thread the call only posts an observer event and returns.
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const bool found = m_port.isFound();
    int value = m_port.value(*m_memAPI);
    // The enabled state follows whether a port was found; the erase pixmap is rebuilt only when
    // that state flips.
    if (isEnabled() != found) {
        setEnabled(found);
        updateErasePixmap();
    }
    value = NS_Widgets::parameterAction(*m_memAPI, kind, actionAddress(m_port, *this, kind, value), data);
    // Kinds numbered above kPaste run their action but leave the button state unchanged.
    if (kind > kPaste)
        return;
    // Any nonzero value reads as 1 before the comparison. With clip value 2 the on value is 2, so
    // a stored 1 shows off.
    const bool on = (value != 0 ? 1 : 0) == headAmpOnValue();
    handleProcessChange(kind, on != invertedLogic(), false);
}

void C48V::handleStateChanged(int state)
{
    if (!NS_Utilities::mainThreadRunning() || !m_memAPI)
        return;
    // With inverted logic kOn writes 0 and off writes the on value.
    int written = state == kOn ? headAmpOnValue() : 0;
    if (invertedLogic())
        written = written != 0 ? 0 : headAmpOnValue();
    // Without a unit feeding the channel there is no address to write to.
    if (memAPIReady() && m_silent == 0 && m_port.isFound()) {
        const IMemAPI::TSingleBaseAddress &to = m_port.external();
        m_memAPI->MAPI_setIndParam(to.element, to.param, to.channel, written, m_memAPI->MAPI_dirtyAllFlags(),
                                   IMemAPI::kPostSend);
    }
    updateErasePixmap();
}

// --- C48VDial -------------------------------------------------------------------------------------

C48VDial::C48VDial(QWidget *parent, const char *) : CDial(parent, nullptr) {}

C48VDial::~C48VDial() { unbindControl(); }

void C48VDial::connectMemAPI()
{
    if (!m_memAPI)
        return;
    if (!m_port.hasWatchers())
        m_port.createWatchers(*m_memAPI, this, channel, SLOT(handle_patchInChange(int)));
    unregisterObserverKeys();
    m_port.resolve(*m_memAPI, channel);
    if (m_port.isFound())
        registerObserverKey(m_port.externalKey());
    TMemSilentHelper silent(m_silent, kRefresh);
    process(nullptr, kRefresh, 0);
}

void C48VDial::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_port.forget();
}

void C48VDial::handle_patchInChange(int)
{
    if (!m_port.hasWatchers())
        return;
    disconnectMemAPI();
    connectMemAPI();
}

void C48VDial::process(const quint8 *data, int kind, quint32 flags)
{
    if (!isBound())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        alertedOffGuiThread(kind, flags);
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const bool found = m_port.isFound();
    const IMemAPI::TSingleBaseAddress &at = m_port.external();
    {
        TMemSilentHelper silent(m_silent, kRefresh);
        // The range is applied silently; with no port it becomes 0 … 0.
        applyRange(found ? m_memAPI->MAPI_getIndParamMin(at.element, at.param, at.channel) : 0,
                   found ? m_memAPI->MAPI_getIndParamMax(at.element, at.param, at.channel) : 0);
    }
    setEnabled(found);
    // The assignment polishes and enables the knob while it blocks its signals; its forced
    // refresh (flags 1) comes with the signals free, so a window learns the state here.
    if (flags == 1)
        emit enabledUpdate(isEnabled());
    int value = m_port.value(*m_memAPI);
    // The alternate default leaves the knob's value as it is.
    if (kind != kAltDefault)
        value = NS_Widgets::parameterAction(*m_memAPI, kind, actionAddress(m_port, *this, kind, value), data);
    // A copy only reads: it never writes through the knob.
    TMemSilentHelper silent(m_silent, kind == kCopy ? int(kRefresh) : kind);
    applyValue(value, kind, flags);
}

int C48VDial::changeMemApiValue()
{
    const int current = value();
    if (m_memAPI)
        m_memAPI->MAPI_setXR412FromInpatch(short(baseElement()), short(baseIndex()), channel, current);
    return current;
}

void C48VDial::setNamedAddress(const QString &text)
{
    // Enabling first lets the base class set the address on a live knob.
    setEnabled(true);
    CDial::setNamedAddress(text);
}

bool C48VDial::event(QEvent *event)
{
    const bool handled = CDial::event(event);
    // The signal follows the base class's handling, so listeners see the state after polish.
    if (event->type() == QEvent::Polish)
        emit enabledUpdate(isEnabled());
    return handled;
}

void C48VDial::changeEvent(QEvent *event)
{
    // The signal is emitted before the base class handles the change.
    if (event->type() == QEvent::EnabledChange)
        emit enabledUpdate(isEnabled());
    CDial::changeEvent(event);
}
