// CSearchablePopup: shows and sets where a channel is patched to, by searching the destinations' source parameters.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class CPopup;
class CSimpleNotifier;
class IMemAPI;

namespace NSPatchCommon {

// A patch is stored on the destination's side: each destination parameter names its source. The
// searchable pop-up turns that into the channel's view: the pop-up shows the first destination
// whose value names the current channel, and a choice clears the channel's destinations and
// writes the chosen one. GUI thread only.
class CSearchablePopup : public QObject
{
    Q_OBJECT

public:
    // One rule: parameters first … first + count − 1 of `element` on channels 0 … channelCount − 1.
    // `name` is the symbolic address ("%1" for the parameter from 1). A parameter names channel c
    // when it holds c + offset, where the offset is `offsetAbove` for c ≥ threshold (threshold
    // non-zero), else `offset`.
    struct searchCriteria
    {
        int element = 0;
        int firstParameter = 0;
        int parameterCount = 0;
        int channelCount = 0;
        QString name;
        int offset = 0;
        std::uint16_t threshold = 0;
        std::uint16_t offsetAbove = 0;

        int offsetFor(int channel) const;
    };
    // One hit; `index` counts the entries of all rules: rule after rule, channel after channel,
    // parameter after parameter. The pop-up shows index + 1 (0: no patch).
    struct searchResult
    {
        int element = 0;
        int parameter = 0;
        int channel = 0;
        int index = 0;
    };

    explicit CSearchablePopup(QObject *parent = nullptr);
    ~CSearchablePopup() override;

    void setPopup(CPopup *popup);
    CPopup *popup() const;

    // Rules appended after connectMemAPI get no notifiers.
    void appendSearchRule(int element, int firstParameter, int parameterCount, int channelCount,
                          const QString &name, int offset, unsigned short threshold = 0,
                          unsigned short offsetAbove = 0);
    const QList<searchCriteria> &rules() const;
    // Ignored for null; otherwise keeps the API and builds one notifier per rule parameter.
    void connectMemAPI(IMemAPI *api);
    void updateConnections();
    int notifierCount() const;

    void setChannelServer(CSimpleNotifier *server);
    CSimpleNotifier *channelServer() const;
    // Kept in 8 bits; used while there is no channel server.
    void setChannel(int channel);
    int currentChannel() const;
    IMemAPI *memapi() const;

    void blockUpdates(bool block);
    bool blocked() const;

    // Hits for channel c (all, or only the first), appended to `hits`; answers hits − 1 (−1 for
    // none or without a memory API).
    int searchAddresses(const QList<searchCriteria> &rules, int c, QList<searchResult> &hits,
                        bool firstOnly) const;
    // The pop-up shows c's first destination (0 for none) without writing.
    void syncPopup(int c);
    // Writes 0 to every destination of c.
    void clear(int c);
    // Clears c's destinations, then writes c to the destination of `entry` (from 1). False without
    // a memory API or for an entry beyond every rule.
    bool setChannelValue(int entry, int c);

public slots:
    void changeUpdate(int);
    void setValue(int entry);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace NSPatchCommon
