// CFader: the bound slider of the editor windows, drawn from a background and a thumb strip, following the console's fader law.
#pragma once

#include "widgets/controls/cslider.h"
#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;

// A vertical CSlider (0 … 1023, page step 10, wheel focus) bound to one parameter
// (TBoundControl). It draws its background picture (`pixmap`; without one the parent's palette
// texture continues under it, else the background colour) and one row of its thumb strip (one
// column, nSubImages rows; the last row is the disabled look) at the handle position.
//
// Position and value: bound to one of the console's fader elements, the fader asks the memory API
// for the fader law (MAPI_faderConvertNonLinearToLinear / LinearToNonLinear); any other element,
// or an unbound fader, maps linearly over its range in 64 bits. flipValues reverses the value
// axis (a vertical fader then has its maximum at the top). The law works on travels of up to 255
// pixels; a longer travel is mapped through the law on 255 pixels and scaled.
//
// A press beside the thumb does not page; the middle button jumps the thumb's centre to the press
// point. A double-click is accepted and ignored. Typed numbers arrive through acceptNum.
//
// Value text: after every value change the fader emits textualValueChange with the memory API's
// text for tableId (the value in decimal when unbound); while its signals are blocked (during an
// assignment) the text follows 50 ms later.
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CFader : public CSlider, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)

public:
    // The delay of a value text whose emission was held back by blocked signals.
    static constexpr int kDeferredTextMs = 50;

    explicit CFader(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first.
    ~CFader() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    // Also requires the connected flag; does not refresh by itself.
    void connectMemAPI() override;

    int nSubImages() const { return m_subImages; }
    QPixmap thumbImage() const { return m_thumb; }
    bool flipValues() const { return m_flip; }
    int tableId() const override { return m_tableId; }
    // Reading gives an invalid colour; writing is ignored.
    QColor focusColor() const { return {}; }
    bool numberToolTip() const { return m_numberToolTip; }
    QPixmap pixmap() const { return m_background; }
    bool usesDisabledImage() const { return m_useDisabledImage; }

    // With a thumb image: one frame of the strip at the handle position; else the slider's.
    QRect sliderRect() const override;
    int getSlideLength() const override;
    int getSlideThickness() const override;
    int available() const override;
    // flipValues off: v. On: −v − |b − a| when b < 1, b − v when a ≥ 0, −v when a < 0 < b (the
    // mirror of v in [a, b] for ranges that start or end at 0 and ranges symmetric about 0),
    // limited to the int range.
    int applyFlipedTransformation(int value, int minimum, int maximum) const override;
    int positionFromValue(int value) const override;
    int valueFromPosition(int value) const override;

    // Draws the fader's look (background and thumb) with `painter`.
    void repaintScreenPrimitive(QPainter &painter);
    // Takes `picture` as the fader's finished look, or draws a new one when null, and repaints.
    void updateErasePixmap(const QPixmap *picture = nullptr);

    QSize sizeHint() const override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Store only (the next value change or repaint shows them).
    void setThumbImage(const QPixmap &image);
    void setFlipValues(bool on);
    void setTableId(int id);
    // Stored in 5 bits (0 … 31).
    void setnSubImages(int count);
    void setFocusColor(const QColor &) {}
    void setNumberToolTip(bool on);
    // Always draw the thumb's disabled row; repaints when the setting changes.
    void useDisabledImage(bool on);
    // Emits textualValueChange with the current value's text, unless the signals are blocked.
    void emit_textualValueChange();
    // A typed number: converted through tableId, an undo snapshot taken, then set and stored.
    // Nothing unbound.
    void acceptNum(double number);
    void setPixmap(const QPixmap &pixmap);

signals:
    void textualValueChange(const QString &text);

protected:
    void applyRange(int minimum, int maximum) override;
    void applyValue(int value, int kind, quint32 flags) override;
    // The slider's handling, then, when bound: store the value (unless silent) and emit its text.
    // Always rebuilds the picture.
    void valueChange() override;

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Q_DISABLE_COPY(CFader)

    // The fader law applies: bound and connected, and the memory API answers for the element.
    bool lawPosition(int value, int *position) const;
    bool lawValue(int position, int *value) const;

    unsigned m_subImages : 5;
    bool m_flip = false;
    bool m_useDisabledImage = false;
    bool m_numberToolTip = false;
    int m_tableId = 5;
    QPixmap m_thumb;
    QPixmap m_background;
    QPixmap m_picture;
    int m_pictureHandle = -1; // handle position m_picture was drawn for
    bool m_textPending = false; // a held-back value text is on its way
};
