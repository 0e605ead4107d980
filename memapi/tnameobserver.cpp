// TNameObserver: a packed name bound to a text field.
#include "memapi/tnameobserver.h"

#include "memapi/memapitask.h"

#include "appbridge/tmarshallevent.h"
#include "utilities/utilities.h"

#include <QtWidgets/QLineEdit>

#include <utility>

namespace {

// Connects only when the sender has the signal, so that a plain QLineEdit (without the editing
// signals of the project's own line edit) gives no connection warning.
void connectIfPresent(QObject *sender, const char *signal, QObject *receiver, const char *member)
{
    const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
    if (sender->metaObject()->indexOfSignal(normalized.constData()) >= 0)
        QObject::connect(sender, signal, receiver, member);
}

} // namespace

TNameObserver::TNameObserver(QObject *parent, const QString &namedAddress, int firstChar, int charCount)
    : QObject(parent), m_first(std::uint8_t(firstChar / 4)), m_count(std::uint8_t(charCount / 4))
{
    TMemProxy::setNamedAddress(namedAddress);
}

// Unregistering under the API lock waits for a refresh that the worker is delivering, so none
// reaches the observer while it is destroyed. The API must outlive its observers.
TNameObserver::~TNameObserver() { unregisterObserverKeys(); }

TNameObserver *TNameObserver::CreateAndConnect(QObject *lineEdit, const QString &namedAddress, bool isLong)
{
    if (!lineEdit)
        return nullptr;
    auto *observer =
        new TNameObserver(lineEdit, namedAddress, 0, isLong ? kLongNameChars : kShortNameChars);
    const char *apply = isLong ? SLOT(setLongNameFromParent()) : SLOT(setShortNameFromParent());
    connectIfPresent(lineEdit, SIGNAL(returnPressed()), observer, apply);
    connectIfPresent(lineEdit, SIGNAL(acceptEdit()), observer, apply);
    connectIfPresent(lineEdit, SIGNAL(abortEdit()), observer, SLOT(reloadValues()));
    QObject::connect(observer, SIGNAL(nameChange(QString)), lineEdit, SLOT(setText(QString)));
    return observer;
}

std::uint32_t TNameObserver::packName(const QString &text, int paramIndex)
{
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
        const qsizetype position = qsizetype(paramIndex) * 4 + k;
        std::uint32_t character = 32;
        if (position < text.size()) {
            const char16_t unit = text.at(position).unicode();
            character = unit > 255 ? 0 : unit;
        }
        value |= character << (8 * (3 - k));
    }
    return value;
}

QString TNameObserver::unpackName(const std::int32_t *values, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const auto value = std::uint32_t(values[i]);
        for (int k = 0; k < 4; ++k) {
            const auto character = char16_t((value >> (8 * (3 - k))) & 0xFFu);
            if (character == 0)
                break;
            text.append(QChar(character));
        }
    }
    return text;
}

QList<std::uint32_t> TNameObserver::observerKeys() const
{
    QList<std::uint32_t> keys;
    for (int i = 0; i < m_count; ++i)
        keys.append(IMemAPI::observerKey(element, param + i, channel));
    return keys;
}

void TNameObserver::connectMemAPI()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (!memAPIReady() || !m_memAPI || !m_connected)
        return;
    for (std::uint32_t key : observerKeys())
        registerObserverKey(key);
    doReloadValues();
    m_announce.store(true);
    if (m_pending.fetch_add(1) == 0)
        postEmitChanges();
}

void TNameObserver::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_connected = false;
}

void TNameObserver::process(const quint8 *, int kind, quint32)
{
    if (kind != kRefresh || !memAPIReady() || !m_memAPI)
        return;
    if (m_pending.fetch_add(1) == 0)
        postEmitChanges();
}

void TNameObserver::postEmitChanges()
{
    if (!TMarshallEvent::post(new TMarshallEvent(this, &TNameObserver::emitChangesCallback)))
        m_pending.store(0); // no dispatcher: nothing is in flight
}

void TNameObserver::emitChangesCallback(QObject *target)
{
    if (auto *observer = qobject_cast<TNameObserver *>(target))
        observer->emitChanges();
}

// A refresh emits only when the name read back differs from the last one read or written: the
// refreshes that follow our own setName (its alertProxy, the worker's scan of the written
// parameters) emit nothing more. A connection or reloadValues announces the name in any case.
void TNameObserver::emitChanges()
{
    // A refresh that arrives after the exchange posts a new call, so none is lost.
    if (m_pending.exchange(0) < 1)
        return;
    const bool announce = m_announce.exchange(false);
    if (!doReloadValues() && !announce)
        return;
    emit nameChange(m_count < 2, m_name);
    emit nameChange(m_name);
}

QString TNameObserver::readName() const
{
    std::int32_t values[256];
    for (int i = 0; i < m_count; ++i)
        values[i] = m_memAPI->MAPI_getIndParam(element, short(param + i), channel, false);
    return unpackName(values, m_count);
}

bool TNameObserver::doReloadValues()
{
    if (!NS_Utilities::mainThreadRunning() || !memAPIReady() || !m_memAPI)
        return false;
    const QString text = readName();
    if (text == m_loaded)
        return false;
    m_loaded = text;
    m_name = text;
    return true;
}

void TNameObserver::setLongName(const QString &text) { setName(false, text); }

void TNameObserver::setShortName(const QString &text) { setName(true, text); }

void TNameObserver::setShortNameFromParent()
{
    if (auto *edit = qobject_cast<QLineEdit *>(parent())) {
        setShortName(edit->text());
        edit->clearFocus();
    }
}

void TNameObserver::setLongNameFromParent()
{
    if (auto *edit = qobject_cast<QLineEdit *>(parent())) {
        setLongName(edit->text());
        edit->clearFocus();
    }
}

void TNameObserver::setName(bool isShort, const QString &text)
{
    if (isShort && m_count != 1)
        return;
    if (text == m_name)
        return;
    m_name = text;
    if (m_memAPI && memAPIReady()) {
        IMemAPI *api = m_memAPI;
        api->MAPI_lock(true);
        api->MAPI_suspendNotifications(true);
        const int params = isShort ? 1 : 4;
        for (int i = 0; i < params; ++i)
            api->MAPI_setIndParam(element, short(param + i), channel, std::int32_t(packName(text, i)),
                                  api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
        api->MAPI_suspendNotifications(false);
        m_loaded = readName(); // what the refreshes of this write will read back
        if (MemAPITask *task = api->MAPI_memApiTaskObject()) {
            if (!IMemAPI::MAPI_isTrue(api->MAPI_blocked()))
                task->alertProxy(element, param, channel);
        }
        api->MAPI_lock(false);
    }
    emit nameChange(isShort, m_name);
    emit nameChange(m_name);
}

QString TNameObserver::getName() const { return m_name; }

void TNameObserver::reloadValues()
{
    m_announce.store(true);
    process(nullptr, kRefresh, 0);
}
