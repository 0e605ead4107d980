// CGEQCurve: the overall response of a 31-band graphic equaliser drawn as bars, from band shapes on a 271-point grid.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>

// Bound to the first gain of a graphic-equaliser element; reads the 31 gains and the limit type
// at every paint and sums precomputed band shapes, each addition clamped to the limits. Applies
// default, copy and paste to the 31 gains. GUI thread only, except process.
class KALO_WIDGETS_EXPORT CGEQCurve : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    static constexpr int kPoints = 271;
    static constexpr int kBands = 31;

    explicit CGEQCurve(QWidget *parent = nullptr, const char *name = nullptr);
    ~CGEQCurve() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QSize sizeHint() const override;

    // The Q class of a gain in tenths of a dB, and a band-shape row (header 0, start, values).
    static int qClass(int gain);
    static const std::int16_t *shapeRow(int index);
    // Sums the shapes of `gains` into `response`, each addition clamped to [low, high].
    static void addGains(std::array<std::int16_t, kPoints + 1> &response, const int *gains, int high, int low);
    const std::array<std::int16_t, kPoints + 1> &response() const { return m_response; }

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CGEQCurve)
    std::array<std::int16_t, kPoints + 1> m_response{};
};
