// C48V and C48VDial: phantom power and gain of the external head-amp port that feeds an input channel, found through the channel's input patch.
#pragma once

#include "widgets/controls/cdial.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/widgets_global.h"

#include <cstdint>

class CSimpleNotifier;

// The external head-amp port behind an input channel, as the two head-amp controls share it.
// `xtraInfo` names the first per-port parameter of the unit ("kXR412/kXR412Phantom1"); it is
// translated once, at the first use with a memory API (an unknown name translates to element 0,
// parameter 0, which no patch resolves to). GUI thread only.
class KALO_WIDGETS_EXPORT THeadAmpPort
{
public:
    static constexpr std::uint16_t kUntranslated = 0xFFFF;
    // Watched so that the port is resolved again: each unit's port assignment, the host identifier
    // and the channel's input patch.
    static constexpr int kUnitCount = 16;
    static const char *const kUnitPortAddress; // after two hexadecimal digits of the unit
    static const char *const kHostAddress;
    static const char *const kPatchAddress;

    // Stores a different text; the translation is not redone.
    bool setXtraInfo(const QString &text);
    const QString &xtraInfo() const { return m_xtraInfo; }
    // Translates xtraInfo when not yet done and `api` is set.
    void parse(IMemAPI *api);
    std::uint16_t baseElement(IMemAPI *api);
    std::uint16_t baseIndex(IMemAPI *api);

    // First connection only (no patch notifier yet): the watch notifiers, children of `owner`,
    // each connected to its `member` slot.
    void createWatchers(IMemAPI &api, QObject *owner, int channel, const char *member);
    bool hasWatchers() const { return m_patchNotifier != nullptr; }
    // Finds the port that feeds input channel `channel` now.
    void resolve(IMemAPI &api, int channel);
    void forget() { m_found = false; }
    bool isFound() const { return m_found; }
    const IMemAPI::TSingleBaseAddress &external() const { return m_external; }
    std::uint32_t externalKey() const
    {
        return IMemAPI::observerKey(m_external.element, m_external.param, m_external.channel);
    }
    // The unit's value at the port, 0 when no port feeds the channel.
    int value(IMemAPI &api) const;

private:
    QString m_xtraInfo;
    std::uint16_t m_baseElement = kUntranslated;
    std::uint16_t m_baseIndex = kUntranslated;
    IMemAPI::TSingleBaseAddress m_external;
    bool m_found = false;
    CSimpleNotifier *m_patchNotifier = nullptr; // a child of the control
};

// The phantom-power switch of the external port feeding the channel. Shows and writes the unit's
// phantom power (the own named address must still be ready: it gives the default and the paste
// check); disabled, off and writing nothing while no external unit feeds the channel. Resolves
// again whenever the channel's input patch, a unit's port assignment or the host identifier changes.
// Its on value is the clip value, or 1 for clip value 0 (only 0 and 1 behave consistently).
class KALO_WIDGETS_EXPORT C48V : public COnOffButton
{
    Q_OBJECT
    Q_PROPERTY(QString xtraInfo READ xtraInfo WRITE setXtraInfo)

public:
    explicit C48V(QWidget *parent = nullptr, const char *name = nullptr);
    ~C48V() override;

    QString xtraInfo() const { return m_port.xtraInfo(); }
    std::uint16_t baseElement() { return m_port.baseElement(m_memAPI); }
    std::uint16_t baseIndex() { return m_port.baseIndex(m_memAPI); }
    void parseXtraInfo() { m_port.parse(m_memAPI); }
    const THeadAmpPort &port() const { return m_port; }

    // Makes the watch notifiers at the first connection, resolves the port, registers its key
    // (never the own address's) and refreshes silently.
    void connectMemAPI() override;
    // Unregisters the port's key; unresolved afterwards.
    void disconnectMemAPI() override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setXtraInfo(const QString &text) { m_port.setXtraInfo(text); }
    void handleStateChanged(int state) override;

protected slots:
    void handle_patchInChange(int);

private:
    int headAmpOnValue() const { return boolClipValue() == 0 ? 1 : boolClipValue(); }

    THeadAmpPort m_port;
};

// The gain knob of the external port feeding the channel: its range and value are the unit's
// (0 … 0 and disabled while no unit feeds the channel); a turn writes through
// MAPI_setXR412FromInpatch and the knob keeps the value the user set. Emits enabledUpdate with
// every change of its enabled state, after its polish and at the assignment's forced refresh.
class KALO_WIDGETS_EXPORT C48VDial : public CDial
{
    Q_OBJECT
    Q_PROPERTY(QString xtraInfo READ xtraInfo WRITE setXtraInfo)

public:
    // The widget stays unnamed, whatever name it was given.
    explicit C48VDial(QWidget *parent = nullptr, const char *name = nullptr);
    ~C48VDial() override;

    QString xtraInfo() const { return m_port.xtraInfo(); }
    std::uint16_t baseElement() { return m_port.baseElement(m_memAPI); }
    std::uint16_t baseIndex() { return m_port.baseIndex(m_memAPI); }
    void parseXtraInfo() { m_port.parse(m_memAPI); }
    const THeadAmpPort &port() const { return m_port; }

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    // Writes the dial's value to the port feeding the channel (resolved again; nothing when none)
    // and answers the dial's own value.
    int changeMemApiValue() override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    // Enables the knob, then sets the address as the dial does.
    void setNamedAddress(const QString &text) override;
    void setXtraInfo(const QString &text) { m_port.setXtraInfo(text); }

signals:
    void enabledUpdate(bool enabled);

protected slots:
    void handle_patchInChange(int);

protected:
    bool refreshOnConnect() const override { return false; }
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    THeadAmpPort m_port;
};
