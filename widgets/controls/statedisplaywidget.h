// StateDisplayWidget: a bound indicator that shows the frame of a combined image chosen by its parameter's value.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>

#include <cstdint>

class QPainter;

// Shows one row of its combined image (one column, nSubImages rows): the row of the parameter's
// value, or in boolean logic row 1 when the value equals cmpValue and row 0 otherwise; a value
// outside the rows shows the nearest row. A left press and release emit clicked with the strip
// channel of the bound address; setValueFromData lets a window write the parameter.
//
// Refreshes only (defaults, pastes and copies are ignored); it refreshes itself when connected.
// Undo is off and the default kind is 0, so the memory API's mouse filter neither snapshots nor
// resets it. GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT StateDisplayWidget : public QFrame, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(bool booleanLogic READ booleanLogic WRITE setBooleanLogic)
    Q_PROPERTY(int cmpValue READ cmpValue WRITE setCmpValue)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    // The value before the first setValue: any value counts as a change.
    static constexpr int kNoValue = -2147483647;

    // The widget stays unnamed (the name is not used).
    explicit StateDisplayWidget(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first.
    ~StateDisplayWidget() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    bool booleanLogic() const { return m_booleanLogic; }
    int cmpValue() const { return m_cmpValue; }
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    int value() const { return m_value; }
    // The row shown for `value`.
    int pixmapId(int value) const;

    void repaintScreenPrimitive(QPainter &painter);
    // Takes `picture` as the display's finished look, or draws a new one when null.
    void updateErasePixmap(const QPixmap *picture = nullptr);

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // GUI thread only (ignored elsewhere): shows `value` when it differs from the value shown.
    void setValue(int value);
    // Bound: stores `value` in the parameter (the display follows through its refresh).
    void setValueFromData(int value);
    void setBooleanLogic(bool on);
    void setCmpValue(int value);
    // Stored only.
    void setCombinedImage(const QPixmap &image);
    // Stored in 8 bits.
    void setnSubImages(int count);

signals:
    void clicked(int stripChannel);

protected:
    bool refreshOnConnect() const override { return true; }
    void applyValue(int value, int kind, quint32 flags) override;

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(StateDisplayWidget)

    int m_cmpValue = 0;
    bool m_booleanLogic = false;
    std::uint8_t m_subImages = 1;
    QPixmap m_image;
    int m_value = kNoValue;
    bool m_pressed = false;
    QPixmap m_picture;
};
