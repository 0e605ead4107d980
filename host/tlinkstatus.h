// TLinkStatus: the status-bar text that shows the editor's link to the console.
#pragma once

#include "shell/hostinterfaces.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <functional>

// Asks `source` for the link state (an MPLinkState) several times a second and shows it as
// "Console: online", "Console: offline" or "Console: no port chosen". GUI thread only.
class TLinkStatus final : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 250;

    explicit TLinkStatus(std::function<std::int32_t()> source, QWidget *parent = nullptr);
    Q_DISABLE_COPY(TLinkStatus)

    // The MPLinkState shown now.
    std::int32_t state() const { return m_state; }
    static QString textOf(std::int32_t state);

signals:
    // The state shown changed (also emitted for the first state shown).
    void stateChanged(std::int32_t state);

private:
    void poll();

    std::function<std::int32_t()> m_source;
    std::int32_t m_state = -1;
    QTimer m_timer;
};
