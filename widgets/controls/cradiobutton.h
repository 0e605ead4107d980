// CRadioButton: one choice of a parameter with a few values; the buttons of one parameter sit in one exclusive group.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QRadioButton>

class QTimer;

// A radio button bound to one parameter: on while the parameter equals onValue, writes onValue
// when switched on, and cannot be switched off by the user (the window's exclusive QButtonGroup
// switches it off when another button of the parameter goes on). Only the selected button of a
// group takes keyboard focus; tabbing to a button or releasing the mouse over it selects it.
//
// Faces: onState, offState and trackingState pixmaps, or a combinedImage of at least three rows
// (on, off, pressed). Without either it draws as a standard radio button. The pressed face stays
// clickDelay ms after a release when there is a tracking face.
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CRadioButton : public QRadioButton, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QPixmap offState READ offState WRITE setOffState)
    Q_PROPERTY(QPixmap trackingState READ trackingState WRITE setTrackingState)
    Q_PROPERTY(QPixmap onState READ onState WRITE setOnState)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(int clickDelay READ clickDelay WRITE setClickDelay)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    static constexpr int kOn = 2;

    explicit CRadioButton(QWidget *parent = nullptr, const char *name = nullptr);
    ~CRadioButton() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    QPixmap offState() const { return m_offState; }
    QPixmap trackingState() const { return m_trackingState; }
    QPixmap onState() const { return m_onState; }
    int onValue() const { return m_onValue; }
    int clickDelay() const { return m_clickDelay; }
    QPixmap combinedImage() const { return m_combinedImage; }
    int nSubImages() const { return m_subImages; }
    bool isPressedLook() const { return m_pressed; }

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override { processBinding(data, kind, flags); }
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Also fixes the widget's size to the pixmap's.
    void setOffState(const QPixmap &pixmap);
    void setTrackingState(const QPixmap &pixmap) { m_trackingState = pixmap; }
    void setOnState(const QPixmap &pixmap) { m_onState = pixmap; }
    void setOnValue(int value) { m_onValue = value; }
    void setClickDelay(int ms) { m_clickDelay = ms; }
    void setCombinedImage(const QPixmap &image) { m_combinedImage = image; }
    void setnSubImages(int count) { m_subImages = count; }
    // kOn: writes onValue (not while silent). Any other state: while the parameter still holds
    // onValue the button is switched back on and takes strong focus; otherwise it takes no focus.
    void handleStateChanged(int state);

protected slots:
    void clickDelayDone();

protected:
    // Refresh and the other kinds: handleStateChanged(1 when the value is onValue, else 0).
    void applyValue(int value, int kind, quint32 flags) override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // Another button of this button's exclusive group (or auto-exclusive siblings) is on.
    bool otherButtonChecked() const;

    QPixmap m_offState;
    QPixmap m_trackingState;
    QPixmap m_onState;
    QPixmap m_combinedImage;
    int m_subImages = 0;
    int m_onValue = 0;
    bool m_pressed = false;
    QTimer *m_clickTimer = nullptr;
    int m_clickDelay = 100;
};
