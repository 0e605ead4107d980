// Named addresses: parsing the text form of a control's address, assigning a strip channel to a proxy or a
// widget tree, and translating tables of symbolic names.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/lookuputility.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "memapi/tmemproxy.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

namespace Lib = NS_LibMap;

// Channel codes that the parser keeps negative.
constexpr int kCodeNotReady = -1;   // FF: the proxy stays not ready
constexpr int kCodeStrip = -2;      // FE: the strip channel relative to the entry
constexpr int kCodeLastStrip = -7;  // F9: the last of the relative codes
constexpr int kCodeKeySelect = -10; // F6: relative for the key-select channel parameters

// What a relative channel code adds to (strip channel - entry offset), for the codes -2...-7.
constexpr int kRelativeChannelAdd[6] = {0, 1, 48, 49, 56, 57};

// A first entry's parameter number as its marker stores it: '@' the complement, '#' below -1000.
constexpr int kEveryStripBias = 1000;

// Count of a first entry whose name is not in the table.
constexpr int kUnknownNameCount = 48;

// The element's channel parameters of the key selection take the parameter's range as their count.
bool isKeySelectChannelParam(int element, int param)
{
    return element == Lib::kBackupKeySelect && param >= Lib::P_kBackupKeySelect::kKeySelectSelCh
           && param <= Lib::P_kBackupKeySelect::kKeySelectStereoB;
}

// Looks the names up: 1 found, 0 not found (result then block 0, offset 0, param 0).
int lookupNames(NS_LookupUtility::element_s &result, const char *elementName, const char *paramName)
{
    result = {0, 0, 0};
    if (NS_LookupUtility::lookup(result, elementName, paramName[0] ? paramName : nullptr))
        return 1;
    result = {0, 0, 0};
    return 0;
}

int elementOf(const NS_LookupUtility::element_s &found)
{
    return found.block == 0 ? 0 : NS_LookupUtility::kBlockBase[found.block] + found.offset;
}

char symbolChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 1 && u <= 127 ? char(u) : '\x7f';
}

// Copies the characters up to "/", ";" or the end into `out`. False when there are more than
// kMaxSymbolLength of them (`pos` is then past the name all the same).
bool copyName(QStringView text, qsizetype &pos, MirelIMemAPI::TSymbolBuffer &out)
{
    qsizetype length = 0;
    bool fits = true;
    for (; pos < text.size() && text[pos] != u'/' && text[pos] != u';'; ++pos) {
        if (length == MirelIMemAPI::kMaxSymbolLength) {
            fits = false;
            continue;
        }
        out[length++] = symbolChar(text[pos]);
    }
    out[length] = '\0';
    return fits;
}

} // namespace

bool MirelIMemAPI::parseHexPair(QStringView text, qsizetype &pos, int &code)
{
    if (pos < 0 || text.size() - pos < 2)
        return false;
    const auto digit = [](QChar c) {
        const int u = c.toUpper().unicode();
        return u < 'A' ? u - '0' : u - 55;
    };
    const int byte = (16 * digit(text[pos]) + digit(text[pos + 1])) & 0xFF;
    pos += 2;
    code = byte >= 0xF0 ? byte - 0x100 : byte;
    return true;
}

int MirelIMemAPI::splitSymbolicName(QStringView text, qsizetype &pos, TSymbolBuffer &elementName,
                                    TSymbolBuffer &paramName)
{
    elementName[0] = '\0';
    paramName[0] = '\0';
    if (pos < 0 || pos > text.size())
        return -1;
    bool fits = copyName(text, pos, elementName);
    int marker = 0;
    if (pos < text.size() && text[pos] == u'/') {
        ++pos;
        if (pos < text.size() && (text[pos] == u'@' || text[pos] == u'#'))
            marker = text[pos++].unicode();
        fits = copyName(text, pos, paramName) && fits;
    }
    if (pos < text.size() && text[pos] == u';')
        ++pos;
    return fits ? marker : -1;
}

// No lock: reads the constant name table and, for the first entry, the element's channel count or
// the parameter's range (those slots lock for themselves). A text beyond the limits, or one that
// ends inside a further entry's count or channel code, is refused whole: no entries. Always 0.
HRes MirelIMemAPI::MAPI_parse(TCompleteAddress &out, const QString *text) const
{
    out.count = 0;
    out.entries = nullptr;
    if (!text || text->size() < 2)
        return S_OK;

    const QStringView view(*text);
    qsizetype pos = 0;
    TSingleAddress entries[kMaxNamedAddressEntries];
    TSymbolBuffer elementName;
    TSymbolBuffer paramName;
    NS_LookupUtility::element_s found{};

    int code = 0;
    parseHexPair(view, pos, code); // two characters are there
    const int marker = splitSymbolicName(view, pos, elementName, paramName);
    if (marker < 0)
        return S_OK;
    const bool known = lookupNames(found, elementName, paramName) != 0;
    TSingleAddress &first = entries[0];
    first.element = std::int16_t(elementOf(found));
    int param = found.param;
    if (marker == '@')
        param = -1 - param;
    else if (marker == '#')
        param = -param - kEveryStripBias - 1;
    first.param = std::int16_t(param);
    int count = 0;
    if (isKeySelectChannelParam(first.element, param)) {
        count = MAPI_getIndParamMax(first.element, std::int16_t(param), 0);
        if (code == kCodeKeySelect)
            code = kCodeStrip;
    } else {
        count = known ? MAPI_getNumChannels(first.element) : kUnknownNameCount;
    }
    first.channel = std::int16_t(code);
    first.offset = 0;
    first.count = std::int16_t(count);
    int used = 1;
    int offset = count;

    while (pos < view.size()) {
        if (used == kMaxNamedAddressEntries)
            return S_OK;
        TSingleAddress &entry = entries[used];
        int entryCount = 0;
        if (!parseHexPair(view, pos, entryCount) || !parseHexPair(view, pos, code))
            return S_OK;
        if (splitSymbolicName(view, pos, elementName, paramName) < 0)
            return S_OK;
        lookupNames(found, elementName, paramName);
        entry.element = std::int16_t(elementOf(found));
        entry.param = found.param;
        entry.channel = std::int16_t(code);
        entry.offset = std::int16_t(offset);
        entry.count = std::int16_t(entryCount);
        offset += entryCount;
        ++used;
    }

    out.entries = new TSingleAddress[used];
    std::copy(entries, entries + used, out.entries);
    out.count = used;
    return S_OK;
}

// GUI thread (touches the proxy's widget). E_FAIL for a negative strip channel (the proxy is then
// untouched), E_POINTER for no proxy; otherwise 0, also when no entry covers the strip channel (the
// address then stays as it was and the proxy is not connected).
HRes MirelIMemAPI::MAPI_assignServerChannel(TMemProxy *proxy, int channel) const
{
    if (channel < 0)
        return E_FAIL;
    if (!proxy)
        return E_POINTER;
    QMutexLocker locker(&m_apiLock);
    auto *self = const_cast<MirelIMemAPI *>(this);

    proxy->setMemAPI(self);
    if (proxy->isConnected())
        proxy->disconnectMemAPI();
    if (!proxy->eventFilterInstalled()) {
        proxy->setEventFilterInstalled();
        QObject *side = qobject();
        if (auto *widget = dynamic_cast<QWidget *>(proxy); widget && side)
            widget->installEventFilter(side);
    }

    // Parsed once: later assignments reuse the entries. A text that gave no entries is kept (and
    // tried again next time) so that its widget stays hidden.
    if (proxy->parsedAddress().count == 0 && m_mixer && !proxy->namedAddress().isEmpty()) {
        const QString text = proxy->namedAddress();
        TCompleteAddress parsed;
        MAPI_parse(parsed, &text);
        if (parsed.count > 0)
            proxy->adoptParsedAddress(parsed, QStringLiteral("VOID"));
    }

    const TCompleteAddress &parsed = proxy->parsedAddress();
    const TSingleAddress *chosen = nullptr;
    if (parsed.count > 0 && parsed.entries) {
        const TSingleAddress &first = parsed.entries[0];
        if (first.channel >= kCodeNotReady && first.param >= 0) {
            chosen = &first;
        } else {
            for (int i = 0; i < parsed.count && !chosen; ++i) {
                const TSingleAddress &entry = parsed.entries[i];
                if ((entry.offset <= channel && channel < entry.offset + entry.count)
                    || entry.param < -kEveryStripBias)
                    chosen = &entry;
            }
        }
    }

    if (chosen) {
        static_cast<TSingleAddress &>(*proxy) = *chosen;
        if (chosen->channel <= kCodeStrip && chosen->channel >= kCodeLastStrip)
            proxy->channel =
                std::int16_t(channel - chosen->offset + kRelativeChannelAdd[kCodeStrip - chosen->channel]);
        if (chosen->param < 0) {
            int param = -1 - chosen->param;
            if (param > kEveryStripBias - 1)
                param -= kEveryStripBias;
            proxy->param = std::int16_t(param + channel);
        }
        proxy->setConnected(true);
    }
    proxy->applyConnection(channel);
    return S_OK;
}

// GUI thread. Holds the API lock across the three passes; the memory API's own signals are blocked
// while the tree's signals are blocked and its addresses change. 0, also for a null root and while
// closing down (then nothing happens).
HRes MirelIMemAPI::MAPI_assignServer(QObject *object, int channel) const
{
    if (MAPI_isTrue(MAPI_closingDown(false)))
        return S_OK;
    QMutexLocker locker(&m_apiLock);
    QObject *side = qobject();
    const bool wasBlocked = side ? side->blockSignals(true) : false;
    assignServerChannel(kBlockSignals, object, channel);
    assignServerChannel(kAssign, object, channel);
    if (side)
        side->blockSignals(wasBlocked);
    assignServerChannel(kUnblockAndRefresh, object, channel);
    return S_OK;
}

void MirelIMemAPI::assignServerChannel(EActionMode pass, QObject *object, int channel) const
{
    if (!object || MAPI_isTrue(MAPI_closingDown(false)))
        return;
    QMutexLocker locker(&m_apiLock);

    // A refresh may delete objects of the tree: children met later are skipped once gone.
    const QPointer<QObject> guard(object);
    QList<QPointer<QObject>> children;
    children.reserve(object->children().size());
    for (QObject *child : object->children())
        children.append(child);
    for (const QPointer<QObject> &child : std::as_const(children))
        if (child)
            assignServerChannel(pass, child, channel);
    if (!guard)
        return;

    auto *proxy = dynamic_cast<TMemProxy *>(object);
    if (!proxy)
        return;
    TMemSilentHelper silent(proxy->silentCounter(), 0);
    switch (pass) {
    case kBlockSignals:
        object->blockSignals(true);
        break;
    case kUnblockAndRefresh:
        object->blockSignals(false);
        proxy->process(nullptr, TMemProxyBasic::kRefresh, 1);
        break;
    case kAssign:
        MAPI_assignServerChannel(proxy, channel);
        break;
    case kRefresh:
        proxy->process(nullptr, TMemProxyBasic::kRefresh, 1);
        break;
    }
}

// Any thread; no lock (reads the constant name table). E_FAIL for a null query; 0 otherwise, also
// when the table is empty or already translated (its first row's element is no longer -1).
HRes MirelIMemAPI::MAPI_translateSymbolicNames(TSymbolQuery *query) const
{
    if (!query)
        return E_FAIL;
    if (!query[0].name || query[0].element != -1)
        return S_OK;
    TSymbolBuffer elementName;
    TSymbolBuffer paramName;
    NS_LookupUtility::element_s found{};
    for (TSymbolQuery *row = query; row->name && row->element == -1; ++row) {
        const QString name = QString::fromUtf8(row->name);
        qsizetype pos = 0;
        if (splitSymbolicName(name, pos, elementName, paramName) < 0)
            found = {0, 0, 0};
        else
            lookupNames(found, elementName, paramName);
        row->element = std::int16_t(elementOf(found));
        row->param = found.param;
    }
    return S_OK;
}
