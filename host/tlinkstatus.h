// TLinkStatus: the status-bar text that shows the editor's link to the console.
#pragma once

#include "shell/hostinterfaces.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <functional>

// One reading of the link: an MPLinkState and the editor's text for it.
struct TLinkReading
{
    std::int32_t state = kMPLinkNoPort;
    QString text;
};

// Asks `source` for the link several times a second and shows the editor's text for it ("Console:
// online", "Console: waiting for the console on IN / OUT (no answer yet)", …); a reading without
// text leaves the last one shown. GUI thread only.
class TLinkStatus final : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 250;

    explicit TLinkStatus(std::function<TLinkReading()> source, QWidget *parent = nullptr);
    Q_DISABLE_COPY(TLinkStatus)

    // The MPLinkState shown now.
    std::int32_t state() const { return m_reading.state; }

    // Reads the link now, as the next timer tick would.
    void poll();

signals:
    // The text shown changed (also emitted for the first text shown).
    void stateChanged(std::int32_t state, const QString &text);

private:
    std::function<TLinkReading()> m_source;
    TLinkReading m_reading{-1, QString()};
    QTimer m_timer;
};
