// CThresholdMeter: a lamp whose frame follows a console meter value, an on/off parameter and the online state.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>

class CSimpleNotifier;
class QPainter;

// Shows one frame of its combined image (one column of nSubImages frames). Frame 0 whenever the
// console is offline or the state parameter is off; otherwise the frame comes from the last level
// word and the thresholds: a single thresholdLevel (frame 1 below it, 2 at or above it) or a meter
// table of the console memory API (meterThresholdTableId), where the frame counts down as the level
// rises through the table.
//
// Threads: process may run on any thread; off the GUI thread it only stores the level word (an
// atomic) and posts one refresh. Frame changes, notifiers and drawing run on the GUI thread.
class KALO_WIDGETS_EXPORT CThresholdMeter : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int meterThresholdTableId READ meterThresholdTableId WRITE setMeterThresholdTableId)
    Q_PROPERTY(int thresholdLevel READ thresholdLevel WRITE setThresholdLevel)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString stateNamedAddress READ stateNamedAddress WRITE setStateNamedAddress)
    Q_PROPERTY(QString thresholdNamedAddress READ thresholdNamedAddress WRITE setThresholdNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    explicit CThresholdMeter(QWidget *parent = nullptr, const char *name = nullptr);
    // Cancels the meter data when connected.
    ~CThresholdMeter() override;

    QPixmap combinedImage() const { return m_image; }
    int meterThresholdTableId() const { return m_tableId; }
    int thresholdLevel() const { return m_thresholdLevel; }
    QString stateNamedAddress() const { return m_stateAddress; }
    QString thresholdNamedAddress() const { return m_thresholdAddress; }
    int nSubImages() const { return m_nSubImages; }
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // Chooses the thresholds; when ready, bound and connected requests the meter data, follows the
    // online signal, reads the online state and makes the state and threshold notifiers; then,
    // when ready and bound, resets the lamp.
    void connectMemAPI() override;
    void disconnectMemAPI() override;

    // The frame the inputs ask for now (GUI thread).
    int thresholdState() const;
    int currentImage() const { return m_current; }
    int state() const { return m_state; }
    bool isOnline() const { return m_online != 0; }
    // GUI thread: shows frame i when 0 <= i < nSubImages; otherwise nothing.
    void setCurrentImage(int i);
    // Fixes the widget to one frame of the image and shows frame 0 (needs nSubImages >= 1).
    void adjustParams();
    void setupMeterThresholdTable();

    void repaintScreenPrimitive(QPainter &p);
    void updateErasePixmap(const QPixmap *pixmap);
    const QPixmap &erasePixmap() const { return m_picture; }

public slots:
    void process(const quint8 *data, int operation, quint32 extra) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void resetMeter();
    void triggerUpdate();
    void changeState(int value);
    void changeThreshold(int value);
    void setStateNamedAddress(const QString &text) { m_stateAddress = text; }
    void setThresholdNamedAddress(const QString &text) { m_thresholdAddress = text; }
    void onlineChange(bool online);
    void setThresholdLevel(int level) { m_thresholdLevel = static_cast<std::uint16_t>(level); }
    void setMeterThresholdTableId(int id) { m_tableId = id; }
    void setCombinedImage(const QPixmap &image);
    void setnSubImages(int n) { m_nSubImages = n; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CThresholdMeter)
    void deleteNotifiers();

    QPixmap m_image;
    std::atomic<std::uint16_t> m_level{0};
    int m_current = 0;
    int m_nSubImages = 3;
    QString m_stateAddress;
    QString m_thresholdAddress;
    QPointer<CSimpleNotifier> m_stateNotifier;
    QPointer<CSimpleNotifier> m_thresholdNotifier;
    int m_state = 0;
    std::uint16_t m_threshold = 0;
    std::uint16_t m_lastIndex = 0;
    int m_online = 0;
    std::uint16_t m_thresholdLevel = 0;
    int m_tableId = 0;
    // The table of the memory API, or null for the single thresholdLevel.
    const std::uint16_t *m_table = nullptr;
    QPixmap m_picture;
};
