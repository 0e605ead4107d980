// CSurround: the surround pan pad, a marker dragged over a picture of the listening area, bound to an X and a Y parameter.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>

// The pad shows frame 0 (enabled) or frame 1 (disabled) of its background strip and, while
// enabled, the marker at the logical position (X, Y), each −63 … 63, (0, 0) the centre, X growing
// to the right and Y towards the rear (the bottom). While the marker moves, a trail of earlier
// positions follows it (up to `m_maxGhosts` points, one taken every fourth move or trail tick).
//
// Binding: an input channel's pad (InChSurr) watches and writes parameters 6 and 7 of its element
// (kSurroundX, kSurroundY; memory Y = −Y); an effect's pad (FxSurr) the bound parameter and the one
// after it, both 0 … 126 with the front at 0. Both are written under the API lock with
// notifications suspended, and their observers are told once, after both are written.
//
// Geometry is fixed when the control is first polished: the pad is one frame of the background
// (63 × 63 without one), the marker's left edge moves over 0 … pad width − marker width (the
// horizontal range), and likewise vertically. An axis whose range is 0 or less (a marker as large
// as the pad or larger) has no room to move: its logical coordinate is always 0 and the marker
// stays centred on it.
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CSurround : public QWidget, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QPixmap m_imageBgnd READ pixmapBgnd WRITE setPixmapBgnd)
    Q_PROPERTY(QPixmap m_imageMain READ pixmapMain WRITE setPixmapMain)
    Q_PROPERTY(QPixmap m_imageGhst READ pixmapGhst WRITE setPixmapGhst)
    Q_PROPERTY(int m_maxGhosts READ ghosts WRITE setGhosts)
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(surrKind surroundKind READ surroundKind WRITE setSurroundKind)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    // Holds any int, so a property written from outside cannot make an invalid value; setSurroundKind
    // ignores other values.
    enum surrKind : int { InChSurr = 0, FxSurr = 1 };
    Q_ENUM(surrKind)

    // Parameters of an input channel's pad.
    static constexpr short kSurroundX = 6;
    static constexpr short kSurroundY = 7;
    static constexpr int kLimit = 63;
    static constexpr int kMaxGhosts = 31;

    explicit CSurround(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first (both observer keys), then stops the trail.
    ~CSurround() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // Registers both parameters' observer keys (replacing earlier ones) with the silent counter
    // raised, then refreshes. Nothing without a memory API or a ready address.
    void connectMemAPI() override;

    const QPixmap &pixmapBgnd() const { return m_bgnd; }
    const QPixmap &pixmapMain() const { return m_main; }
    const QPixmap &pixmapGhst() const { return m_ghost; }
    int ghosts() const { return m_maxGhosts; }
    int interval() const { return m_interval; }
    surrKind surroundKind() const { return m_kind; }
    int nSubImages() const { return m_subImages; }

    // The logical position (point 0) and the trail points in use, oldest first.
    QPoint position() const { return m_points.value(0); }
    QList<QPoint> trail() const { return m_points.mid(1, m_trailCount); }
    bool userInteractionActive() const { return m_dragging; }
    int horizontalRange() const { return m_hRange; }
    int verticalRange() const { return m_vRange; }
    // True while the trail timer runs.
    bool trailRunning() const { return m_trailTimer.isActive(); }
    int trailTimerId() const { return m_trailTimer.timerId(); }

    // The two parameter numbers (X, Y); false (both left alone) while the address is not ready.
    bool getXYMemIndex(short &x, short &y) const;
    // Coordinate mapping (see the class comment). translateToUIspace gives the marker's offset from
    // the centred place of a logical point; calcOrigin(i) the top-left corner of trail point i
    // (0: the position); scrnPos2LogicalPos the logical position for a pointer at `p`.
    QPoint translateToUIspace(QPoint logical) const;
    QPoint translateFromUIspace(const float &fx, const float &fy) const;
    QPoint calcOrigin(int i) const;
    QPoint scrnPos2LogicalPos(const QPoint &p) const;

    // Writes the position when bound and not silent, emits both signals and, with `trail` while
    // enabled, advances the trail and repaints.
    void emitValueChanged(bool trail);
    // Emits both signals of `control` (a CSurround): the text (null while disabled) and, while
    // enabled, the position.
    static void emitSignals_bridge(QObject *control);
    // The text of a position: "L", "C" or "R" with |X|, a space, "F", "C" or "R" with |Y|; a
    // distance of 0 prints nothing ("C C" at the centre).
    static QString positionText(QPoint logical);

    QSize sizeHint() const override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void triggerEmitValueChanged() { emitValueChanged(true); }
    void setPixmapBgnd(const QPixmap &pixmap);
    void setPixmapMain(const QPixmap &pixmap);
    void setPixmapGhst(const QPixmap &pixmap);
    // Accepted for 1 … 31 when it differs; the trail and the position start again at (0, 0).
    void setGhosts(int count);
    // Trail timer period in milliseconds, accepted for 1 … 255.
    void setInterval(int ms);
    void setSurroundKind(const surrKind kind);
    void setnSubImages(int count);
    // Moves the marker as a drag would (written and reported when it differs).
    void setXY(int x, int y);

signals:
    void positionChange(const QPoint &position);
    void textualPositionChange(const QString &text);

protected:
    // Not used: process reads and writes both parameters itself.
    void applyValue(int, int, quint32) override {}
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void polishSurround();
    void writePosition();
    // Emits the signals with the silent counter raised (no write).
    void reportSilently();
    void moveTo(const QPoint &logical, bool trail);

    QPixmap m_bgnd;
    QPixmap m_main;
    QPixmap m_ghost;
    int m_maxGhosts = 0;
    int m_interval = 50;
    int m_halfWidth = 0;
    int m_halfHeight = 0;
    int m_hRange = -1;
    int m_vRange = -1;
    QList<QPoint> m_points{QPoint(0, 0)};
    int m_trailCount = 0;
    int m_countdown = 0;
    bool m_dragging = false;
    float m_hScale = 1.0f;
    float m_vScale = 1.0f;
    surrKind m_kind = InChSurr;
    int m_subImages = 1;
    bool m_polished = false;
    QBasicTimer m_trailTimer;
};
