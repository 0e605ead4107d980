// CLabelDisplay, CHotspotLabel and EditorOpener: the editor windows' text field, its clickable area and the editor opener.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

class QTimer;
class TMemProxy;
namespace NS_Utilities {
class CNumEdit;
}

// A text field fed by windows and controls. Its face (background frame and text) is rendered once
// into a pixmap whenever text, font or enabled state change; paint events only draw that pixmap.
// While an alternative display is open (altDisplayBegin … altDisplayEnd + 700 ms) setText changes
// only the alternative text. GUI thread only: altDisplayBegin/End do nothing on another thread.
class KALO_WIDGETS_EXPORT CLabelDisplay : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setcombinedImage)
    Q_PROPERTY(bool inverseColorOnFocus READ inverseColorOnFocus WRITE setInverseColorOnFocus)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)

public:
    // How long after altDisplayEnd the previous text returns.
    static constexpr int kAltDisplayRevertMs = 700;

    explicit CLabelDisplay(QWidget *parent = nullptr, const char *name = nullptr);
    ~CLabelDisplay() override;

    QColor focusColor() const { return QColor(); } // always invalid
    int nSubImages() const { return m_subImages; }
    QPixmap combinedImage() const { return m_image; }
    bool inverseColorOnFocus() const { return m_inverseOnFocus; }
    bool isEditable() const { return m_editable; }
    QString editFormat() const { return m_editFormat; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    int altDisplayDepth() const { return m_altDepth; }
    // The face as last rendered (what paint events draw).
    QPixmap face() const { return m_face; }

    // Draws the face: the background frame (or a flat colour) and the text.
    void repaintScreenPrimitive(QPainter &painter);
    // Uses `pixmap` as the face when given, else renders repaintScreenPrimitive into a new one.
    void updateErasePixmap(QPixmap *pixmap);

public slots:
    void setEditable(bool on) { m_editable = on; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    // Values below 1 count as 1 (one frame).
    void setnSubImages(int count);
    void altDisplayBegin();
    void altDisplayEnd();
    void handle_altDisplayEnd();
    void setText(const QString &text);
    // setText of the text less its last two characters (the unit); a shorter text is shown as it is.
    virtual void setTextNoUnit(const QString &text);
    // Ignores the colour; the label then takes focus from the keyboard too.
    void setFocusColor(const QColor &colour);
    // Stored without repainting.
    void setcombinedImage(const QPixmap &image) { m_image = image; }
    void setInverseColorOnFocus(bool on) { m_inverseOnFocus = on; }
    void setGreyOnDisable(bool on) { m_greyOnDisable = on; }
    void acceptNum(double value) { emit valueChanged(value); }

signals:
    void valueChanged(double value);

protected:
    // Enabled state, font and palette changes rebuild the face.
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override { QWidget::focusInEvent(event); }
    void focusOutEvent(QFocusEvent *event) override { QWidget::focusOutEvent(event); }

private:
    Q_DISABLE_COPY(CLabelDisplay)

    int m_altDepth = 0;
    QString m_mainText;
    QString m_altText;
    bool m_textSet = false;
    QPixmap m_image;
    int m_subImages = 1;
    bool m_inverseOnFocus = false;
    bool m_editable = false;
    NS_Utilities::CNumEdit *m_numEdit = nullptr;
    QString m_editFormat;
    bool m_greyOnDisable = false;
    QPixmap m_face;
};

// A label with a rectangle that reports clicks (hot buttons) and left double-clicks. Keys that
// reach it are consumed; it never opens the number editor.
class KALO_WIDGETS_EXPORT CHotspotLabel : public CLabelDisplay
{
    Q_OBJECT
    Q_PROPERTY(QRect hotSpot READ hotSpot WRITE setHotSpot)
    Q_PROPERTY(int hotButtons READ hotButtons WRITE setHotButtons)

public:
    explicit CHotspotLabel(QWidget *parent = nullptr, const char *name = nullptr);

    QRect hotSpot() const { return m_hotSpot; }
    // Qt::MouseButtons as an int.
    int hotButtons() const { return m_hotButtons; }

public slots:
    void setHotSpot(const QRect &spot) { m_hotSpot = spot; }
    void setHotButtons(int buttons) { m_hotButtons = buttons; }

signals:
    void hotspotClicked();
    void hotspotDoubleClicked();
    // state: the keyboard modifiers as button-state bits (NS_Utilities::kControlButton …).
    void hotspotDoubleClicked(int state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect m_hotSpot;
    int m_hotButtons = Qt::LeftButton;
};

// Opens an editor window through the editor shell when its label's hot spot is double-clicked and
// hands the window the bound control's channel plus an offset in its "channel" property. A child
// of the label; the proxy is not owned and must outlive the label.
class KALO_WIDGETS_EXPORT EditorOpener : public QObject
{
    Q_OBJECT

public:
    // buttons: the button-state bits (modifiers) a double-click must carry; -1 accepts any.
    EditorOpener(CHotspotLabel *label, TMemProxy *proxy, const QUuid &editor, int number, int buttons,
                 int channelOffset);

public slots:
    // Nothing unless the state matches and the proxy's memory API holds client services; an
    // editor that cannot be opened is left alone.
    void openAnEditor(int state);
    // With the modifiers held now.
    void openAnEditor();

private:
    QUuid m_editor;
    int m_number;
    int m_buttons;
    TMemProxy *m_proxy;
    int m_channelOffset;
};
