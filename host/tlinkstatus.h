// TLinkStatus: the status-bar text that shows the editor's link to the console.
#pragma once

#include "shell/hostinterfaces.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <functional>

// One reading of the link: an MPLinkState and the editor's text for it.
struct TLinkReading
{
    std::int32_t state = kMPLinkNoPort;
    QString text;
};

// Shows the editor's text for the link ("Console: online", "Console: waiting for the console on
// IN / OUT (no answer yet)", …); a reading without text leaves the last one shown.
//
// The link changes only after something happens: a port comes, goes or is chosen, the console
// sends or falls silent, the user switches the link. Whoever sees such an event pokes the status
// (the host's ports, and every key or mouse button the user releases in the application); a poke
// has the link read every kPollMs until kSettleMs have passed since the last poke, long enough for
// the editor's watchdog to notice a console that fell silent. Between, no timer runs. GUI thread
// only.
class TLinkStatus final : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 250;
    static constexpr int kSettleMs = 4000;

    explicit TLinkStatus(std::function<TLinkReading()> source, QWidget *parent = nullptr);
    ~TLinkStatus() override;
    Q_DISABLE_COPY(TLinkStatus)

    // The MPLinkState shown now.
    std::int32_t state() const { return m_reading.state; }
    // True while the status reads the link on its timer (for tests).
    bool following() const { return m_timer.isActive(); }

    // Reads the link now.
    void poll();
    // Something the link depends on may have changed: reads it within kPollMs, and follows it for
    // kSettleMs.
    void poke();

signals:
    // The text shown changed (also emitted for the first text shown).
    void stateChanged(std::int32_t state, const QString &text);

protected:
    // Watches the application's input: a released key or mouse button pokes the status.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();

    std::function<TLinkReading()> m_source;
    TLinkReading m_reading{-1, QString()};
    QTimer m_timer;
    QElapsedTimer m_sincePoke;
};
