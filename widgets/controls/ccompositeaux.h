// CCompositeAux and CAuxChild: one widget drawing a column of send-level bars, each bar bound to its own send.
#pragma once

#include "memapi/imemapi.h"
#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVector>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>

class CCompositeAux;
class QPainter;

// One send bar of a CCompositeAux: a plain object (not a widget) that the composite lays out,
// draws and hands the mouse to. Bound to the send level; it also watches the send's on/off and
// pre/post-fader companions (addrMode eInputs: parameters − 2 and − 1 of the level's element;
// otherwise parameter 0 of elements − 2 and − 1), which select its bar image.
//
// Threads: GUI thread, except process, which off the GUI thread only posts one refresh.
class KALO_WIDGETS_EXPORT CAuxChild : public QObject, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // The level a fixed bar shows.
    static constexpr int kFixedLevel = 823;

    explicit CAuxChild(CCompositeAux *composite);
    // Unregisters its three keys first.
    ~CAuxChild() override;

    // Registers the level's and the companions' keys (replacing earlier ones); no refresh.
    void connectMemAPI() override;
    // Unregisters the three keys; then not connected.
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    CCompositeAux *composite() const;
    // 0 off post-fader, 1 off pre-fader, 2 on post-fader, 3 on pre-fader; 2 when unbound.
    int getSelectorState() const;
    int storedSelectorState() const { return m_selector; }
    int value() const { return m_value; }
    bool isFixed() const { return m_fixed; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isDragging() const { return m_dragging; }
    const QRect &geometry() const { return m_geometry; }
    void setGeometry(const QRect &rect) { m_geometry = rect; }
    // The on/off and position companions of the bound level.
    IMemAPI::TSingleBaseAddress onOffAddress() const;
    IMemAPI::TSingleBaseAddress positionAddress() const;

    // Level for x (composite coordinates) and bar length for a level, over the level's range and
    // the width of the composite's thumbImage; 0 for an empty range or width.
    int ValueFromPosition(int x) const;
    int PositionFromValue(int value) const;
    // A fixed bar takes kFixedLevel. A new value is written (bound, not silent, not fixed) and
    // reported to the composite.
    void SetValue(int value);
    // Stores the flag and refreshes the bar.
    void SetFixed(bool fixed);
    void paintEventPrimitive(QPainter &painter) const;
    void mousePressEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

private:
    int levelMin() const;
    int levelMax() const;

    QRect m_geometry;
    int m_value = 0;
    int m_selector = -1;
    bool m_dragging = false;
    bool m_hidden = false;
    bool m_fixed = false;
};

// A column of send bars (CAuxChild), grouped in layers of four that the window can collapse. The
// composite draws everything into one off-screen picture, coalescing value changes (10 ms) and
// layout changes (250 ms). A drag on a bar sets its level and emits its value text; a click in
// the switch zone (the margin left of a bar) switches the send on or off with one undo step.
// Setting namedAddress binds every child from one template ("%1": the child's number, or its
// channel code in eMatrix mode); a new numChildren deletes the children it replaces.
//
// GUI thread only; requestUpdate and requestLayout do nothing on another thread.
class KALO_WIDGETS_EXPORT CCompositeAux : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(QPixmap offPreFader READ offPreFader WRITE setOffPreFader)
    Q_PROPERTY(QPixmap onPreFader READ onPreFader WRITE setOnPreFader)
    Q_PROPERTY(QPixmap offPostFader READ offPostFader WRITE setOffPostFader)
    Q_PROPERTY(QPixmap thumbNailPostImage READ thumbNailPostImage WRITE setThumbNailPostImage)
    Q_PROPERTY(QPixmap thumbNailPreImage READ thumbNailPreImage WRITE setThumbNailPreImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(int numChildren READ numChildren WRITE setNumChildren)
    Q_PROPERTY(QString headerList READ headerList WRITE setHeaderList)
    Q_PROPERTY(int separation READ separation WRITE setSeparation)
    Q_PROPERTY(int margin READ margin WRITE setMargin)
    Q_PROPERTY(int childIndexStart READ childIndexStart WRITE setChildIndexStart)
    Q_PROPERTY(QString layerList READ layerList WRITE setLayerList)
    Q_PROPERTY(int headerHeight READ headerHeight WRITE setHeaderHeight)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(EAddressingMode addrMode READ addrMode WRITE setAddrMode)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // Holds any int, so a property written from outside cannot make an invalid value; setAddrMode
    // ignores other values.
    enum EAddressingMode : int { eMix = 0, eInputs = 1, eMatrix = 2 };
    Q_ENUM(EAddressingMode)

    // Selector state → bar image: offPostFader, offPreFader, thumbImage, onPreFader.
    static constexpr int kSelectorTable[6] = {0, 0, 1, 2, 2, 3};

    explicit CCompositeAux(QWidget *parent = nullptr, const char *name = nullptr);
    ~CCompositeAux() override;

    // The composite observes nothing itself.
    void connectMemAPI() override {}
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    // The bar under the event's point outside a switch zone, else null (the memory API's mouse
    // filter takes its undo snapshot and default reset from it).
    TMemProxy *realMemoryProxy(QMouseEvent *event) override;
    // Sets the composite's own channel to -2.
    virtual void parseSymbolicAddress();

    QPixmap thumbImage() const { return m_bars[2]; }
    QPixmap offPreFader() const { return m_bars[1]; }
    QPixmap onPreFader() const { return m_bars[3]; }
    QPixmap offPostFader() const { return m_bars[0]; }
    QPixmap thumbNailPostImage() const { return m_thumbs[0]; }
    QPixmap thumbNailPreImage() const { return m_thumbs[1]; }
    const QPixmap &barImage(int state) const;
    const QPixmap &thumbNail(int state) const;
    int tableId() const { return m_tableId; }
    int numChildren() const { return m_childCount; }
    QString headerList() const { return m_headerText; }
    int separation() const { return m_separation; }
    int margin() const { return m_margin; }
    int childIndexStart() const { return m_childIndexStart; }
    QString layerList() const { return m_layerText; }
    int headerHeight() const { return m_headerHeight; }
    QPixmap pixmap() const { return m_background; }
    EAddressingMode addrMode() const { return m_addrMode; }
    const QVector<int> &headerGaps() const { return m_headerGaps; }
    const QVector<int> &layerHeights() const { return m_layerHeights; }
    quint8 layerMask() const { return m_layerMask; }
    // The CAuxChild children in child order.
    QList<CAuxChild *> auxChildren() const;

    bool layerCollapsed(int layer) const;
    int calcHeight() const;
    int available() const { return width(); }
    void requestUpdate();
    void requestLayout();
    // Null: draws a new picture of the widget's size; then shows it.
    void updateErasePixmap(const QPixmap *pixmap);
    void repaintScreenPrimitive(QPainter &painter);
    const QPixmap &picture() const { return m_picture; }

public slots:
    void process(const quint8 *, int, quint32) override {}
    void setNamedAddress(const QString &text) override;
    void applyConnection(int channel) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setThumbImage(const QPixmap &image);
    void setOffPreFader(const QPixmap &image);
    void setOnPreFader(const QPixmap &image);
    void setOffPostFader(const QPixmap &image);
    void setThumbNailPostImage(const QPixmap &image);
    void setThumbNailPreImage(const QPixmap &image);
    void setTableId(int id) { m_tableId = id; }
    void setNumChildren(int count);
    void setHeaderList(const QString &text);
    void setSeparation(int pitch);
    void setMargin(int margin);
    void setChildIndexStart(int first);
    void setLayerList(const QString &text);
    bool hasLayering() const { return m_layerHeights.size() > 1; }
    void setHeaderHeight(int height);
    void setPixmap(const QPixmap &image);
    void setAddrMode(EAddressingMode mode)
    {
        if (mode >= eMix && mode <= eMatrix)
            m_addrMode = mode;
    }
    void forceAnUpdate();
    void ylayout();
    void setLayerCollapsed(quint8 mask);
    void setLayerMoved(int y);
    void setFixed(bool fixed, int index);
    void setFixed(bool fixed, int first, int count);
    void valueChange(int value, CAuxChild *child);

signals:
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();
    void textualValueChange(const QString &text);
    void layerChanged(quint8 mask);
    void layerMoved(int y);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The bar under `at`, directly or in its switch zone (then *zone is its position from 1).
    CAuxChild *childUnder(const QPoint &at, int *zone) const;
    QRect zoneRect(const CAuxChild *child) const;
    int positionOf(const CAuxChild *child) const;
    static void appendNumbers(const QString &text, QVector<int> &list);

    QPixmap m_bars[4];
    QPixmap m_thumbs[2];
    QPixmap m_background;
    QPixmap m_picture;
    int m_tableId = 5;
    int m_margin = 10;
    QString m_headerText;
    int m_separation = 8;
    int m_zonePress = 0;
    CAuxChild *m_pressed = nullptr;
    qint8 m_childCount = 0;
    qint8 m_childIndexStart = 1;
    EAddressingMode m_addrMode = eMix;
    quint16 m_layoutRequests = 0;
    quint16 m_updateRequests = 0;
    QString m_layerText;
    quint8 m_headerHeight = 0;
    quint8 m_layerMask = 0xFF;
    QVector<int> m_headerGaps;
    QVector<int> m_layerHeights;
    QString m_template;
    // Not children: every child object counts in the bars' positions.
    QTimer m_updateTimer;
    QTimer m_layoutTimer;
};
