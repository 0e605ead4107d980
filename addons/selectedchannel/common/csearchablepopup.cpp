// CSearchablePopup: searching and writing the destination parameters that name a channel.
#include "selectedchannel/common/csearchablepopup.h"

#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "widgets/controls/cpopup.h"

namespace NSPatchCommon {

// The pop-up's state behind the d pointer. It holds the search rules, the memory API, the two
// channel sources (server or fixed number) and the notifiers that updateConnections builds.
struct CSearchablePopup::Private
{
    QPointer<CPopup> popup;
    IMemAPI *api = nullptr;
    QList<searchCriteria> rules;
    QPointer<CSimpleNotifier> channelServer;
    std::uint8_t fixedChannel = 0;
    QList<CSimpleNotifier *> notifiers; // children of the pop-up object, deleted with the list
    bool blocked = false;

    // Deletes every notifier and empties the list. A later rebuild or the destructor then finds
    // nothing left to delete twice.
    void deleteNotifiers()
    {
        qDeleteAll(notifiers);
        notifiers.clear();
    }
};

// The offset switches at the threshold. With threshold 48, offset 1 and offsetAbove 5, channel 10
// gives 1 and channel 50 gives 5. A threshold of 0 always gives `offset`.
int CSearchablePopup::searchCriteria::offsetFor(int channel) const
{
    return threshold != 0 && channel >= threshold ? int(offsetAbove) : offset;
}

CSearchablePopup::CSearchablePopup(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

CSearchablePopup::~CSearchablePopup() { d->deleteNotifiers(); }

void CSearchablePopup::setPopup(CPopup *popup)
{
    // Setting the same pop-up again returns early, so its selection signal is never connected
    // twice.
    if (popup == d->popup)
        return;
    // Only this object's connections to the old pop-up are cut; other receivers keep theirs.
    if (d->popup)
        disconnect(d->popup, nullptr, this, nullptr);
    d->popup = popup;
    if (popup)
        connect(popup, qOverload<int>(&CPopup::selectionChanged), this, &CSearchablePopup::setValue);
}

CPopup *CSearchablePopup::popup() const { return d->popup; }

void CSearchablePopup::appendSearchRule(int element, int firstParameter, int parameterCount, int channelCount,
                                        const QString &name, int offset, unsigned short threshold,
                                        unsigned short offsetAbove)
{
    d->rules.append({element, firstParameter, parameterCount, channelCount, name, offset, threshold, offsetAbove});
}

const QList<CSearchablePopup::searchCriteria> &CSearchablePopup::rules() const { return d->rules; }

void CSearchablePopup::connectMemAPI(IMemAPI *api)
{
    if (!api)
        return;
    d->api = api;
    // Notifiers built for an earlier API go first. updateConnections clears the list again, which
    // does nothing on the now empty list.
    d->deleteNotifiers();
    updateConnections();
}

void CSearchablePopup::updateConnections()
{
    if (!d->api)
        return;
    d->deleteNotifiers();
    for (const searchCriteria &rule : std::as_const(d->rules))
        for (int i = 0; i < rule.channelCount; ++i)
            for (int j = 0; j < rule.parameterCount; ++j) {
                // The channel is prefixed as two upper-case hex digits. For channel 10 and name
                // "kX/%1", parameter j = 0 gives "0A" + "kX/%1", and then "0AkX/1".
                QString address = QString::asprintf("%02X", i) + rule.name;
                if (address.contains(QLatin1String("%1")))
                    address = address.arg(j + 1);
                // A notifier that cannot be created is skipped. Each one that is created calls
                // changeUpdate, which re-syncs the pop-up to the current channel.
                if (CSimpleNotifier *n = CSimpleNotifier::Create(*d->api, this, address, i, SLOT(changeUpdate(int))))
                    d->notifiers.append(n);
            }
}

int CSearchablePopup::notifierCount() const { return int(d->notifiers.size()); }

void CSearchablePopup::setChannelServer(CSimpleNotifier *server) { d->channelServer = server; }
CSimpleNotifier *CSearchablePopup::channelServer() const { return d->channelServer; }
// Only the low 8 bits are kept, so setChannel(300) reads back as 44.
void CSearchablePopup::setChannel(int channel) { d->fixedChannel = std::uint8_t(channel); }

int CSearchablePopup::currentChannel() const
{
    // A live channel server wins over the fixed channel. Once the server is deleted, the QPointer
    // goes null and the fixed channel is used again.
    return d->channelServer ? d->channelServer->getValue() : int(d->fixedChannel);
}

IMemAPI *CSearchablePopup::memapi() const { return d->api; }
void CSearchablePopup::blockUpdates(bool block) { d->blocked = block; }
bool CSearchablePopup::blocked() const { return d->blocked; }

int CSearchablePopup::searchAddresses(const QList<searchCriteria> &rules, int c, QList<searchResult> &hits,
                                      bool firstOnly) const
{
    if (!d->api)
        return -1;
    // Hits already in the list are not counted; the answer is the number added minus one.
    const qsizetype before = hits.size();
    int index = 0;
    for (const searchCriteria &rule : rules) {
        // The wanted value is worked out once per rule, from c and that rule's offset.
        const int wanted = c + rule.offsetFor(c);
        for (int i = 0; i < rule.channelCount; ++i)
            for (int j = 0; j < rule.parameterCount; ++j, ++index) {
                const int p = rule.firstParameter + j;
                if (d->api->MAPI_getIndParam(short(rule.element), short(p), short(i), false) != wanted)
                    continue;
                hits.append({rule.element, p, i, index});
                if (firstOnly)
                    return int(hits.size() - before) - 1;
            }
    }
    return int(hits.size() - before) - 1;
}

void CSearchablePopup::syncPopup(int c)
{
    if (!d->popup)
        return;
    QList<searchResult> hits;
    // The entry is the first hit's index + 1. The first parameter of the first rule shows as 1,
    // and no hit shows as 0.
    const int entry = searchAddresses(d->rules, c, hits, true) >= 0 ? hits.first().index + 1 : 0;
    d->popup->setSelectText(entry, false);
    d->popup->update();
}

void CSearchablePopup::clear(int c)
{
    if (!d->api)
        return;
    QList<searchResult> hits;
    // Every hit is collected, not just the first, so every destination naming c is zeroed.
    searchAddresses(d->rules, c, hits, false);
    for (const searchResult &hit : std::as_const(hits))
        d->api->MAPI_setIndParam(short(hit.element), short(hit.parameter), short(hit.channel), 0,
                                 d->api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
}

bool CSearchablePopup::setChannelValue(int entry, int c)
{
    if (!d->api)
        return false;
    // The channel is first removed from every destination, so afterwards it is patched to at most
    // the chosen one. Entry 0 stops there and leaves it unpatched.
    clear(c);
    if (entry == 0)
        return true;
    int first = 1; // entry number of the current rule's first parameter
    for (const searchCriteria &rule : std::as_const(d->rules)) {
        const int count = rule.channelCount * rule.parameterCount;
        // With rule A of 2 channels × 3 parameters (entries 1–6) and rule B of 4 × 1 (entries
        // 7–10), entry 8 lands in B. There local is 1, the channel is 1 and the parameter is B's
        // first.
        if (entry >= first && entry < first + count) {
            const int local = entry - first;
            const int channel = local / rule.parameterCount;
            const int param = rule.firstParameter + local % rule.parameterCount;
            d->api->MAPI_setIndParam(short(rule.element), short(param), short(channel), c + rule.offsetFor(c),
                                     d->api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
            return true;
        }
        first += count;
    }
    // The clear above has already run when no rule holds the entry.
    return false;
}

void CSearchablePopup::changeUpdate(int) { syncPopup(currentChannel()); }

void CSearchablePopup::setValue(int entry)
{
    // While blocked, a selection in the pop-up writes nothing.
    if (d->blocked)
        return;
    setChannelValue(entry, currentChannel());
    // The pop-up is re-read from memory, so it shows what was actually written.
    if (!d->rules.isEmpty())
        syncPopup(currentChannel());
}

} // namespace NSPatchCommon
