// COnOffButton: the toggle button bound to one parameter, drawn from the on, off, pressed and disabled frames of a combined image.
#pragma once

#include "memapi/csimplenotifier.h"
#include "widgets/controls/tboundcontrol.h"
#include "widgets/controls/tcacheserver.h"
#include "widgets/widgets_global.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

#include <cstdint>
#include <memory>

class QPainter;
class QTimer;

// A checkable push button that stands for one value of a parameter (its on value). It is on while
// the parameter equals the on value (with inverted logic: while it differs), and switching it
// writes the on value or 0. The on value is boolClipValue − 1, or 1 when boolClipValue is 0. A
// button with a clip value and no off state never writes 0 and cannot be clicked off: it only
// selects its own value.
//
// Look: frames cut once from the combined image (rows on, off, pressed, disabled; column
// currentImage) into a private record. In a window that is a TCacheServer, buttons with the same
// object name (taken at polish; nImageCategories 1 only) share one record: the settings and frames
// of the first button polished hold for all of them. The face is drawn off screen and shown by the
// paint event. After a left press the pressed (tracking) frame is shown; with a release-triggered
// transition it stays 100 ms after the release.
//
// Value source: its own address, or — when a selection object is set — that notifier's value;
// writes go to the notifier only while the button's own address is not ready.
//
// GUI thread only, except process (see TBoundControl).
//
// Interface for subclasses (select button, head-amp switch, selection pop-up):
// - process / handleStateChanged are the two directions value → state and state → value; a
//   subclass replaces either and keeps the look through handleProcessChange, setClicked and
//   updateErasePixmap.
// - handleProcessChange(kind, on, force) shows a value that was read (silent for a refresh).
// - handleStateChanged(state) is reached from every toggle (kOff / kOn) unless
//   disconnectAutomaticObserver() was called.
// - staticPixmap() picks the frame; blinkingMode() true makes it follow the memory API's blink phase.
// - setClicked(pressed) sets the pressed look and answers the old one; clickDelayDone() ends it.
// - repaintScreenPrimitive(painter) draws the current look; updateErasePixmap() rebuilds the face.
class KALO_WIDGETS_EXPORT COnOffButton : public QPushButton, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(bool invertedLogic READ invertedLogic WRITE setInvertedLogic)
    Q_PROPERTY(int boolClipValue READ boolClipValue WRITE setBoolClipValue)
    Q_PROPERTY(bool hasOffState READ hasOffState WRITE setHasOffState)
    Q_PROPERTY(bool disabledUI READ disabledUI WRITE setDisabledUI)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(bool hasDisableImage READ hasDisableImage WRITE setHasDisableImage)
    Q_PROPERTY(bool useTrackingImage READ useTrackingImage WRITE setUseTrackingImage)
    Q_PROPERTY(TOnOffStateTrigger offStateTrigger READ offStateTrigger WRITE setOffStateTrigger)
    Q_PROPERTY(TOnOffStateTrigger onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setimagesSwapped)

public:
    // When a transition happens: at the release over the button (a press dragged off and
    // released changes nothing), or at the press.
    // Holds any int, so a property written from outside cannot make an invalid value; the setters
    // ignores other values.
    enum TOnOffStateTrigger : int { buttonRelease = 0, buttonPush = 1 };
    Q_ENUM(TOnOffStateTrigger)

    // The toggle states handleStateChanged receives.
    static constexpr int kOff = 0;
    static constexpr int kOn = 2;
    // How long the pressed look stays after a release that switched the button.
    static constexpr int kClickDelayMs = 100;

    // The settings and cut frames of a button; shared through the window's image cache.
    struct KALO_WIDGETS_EXPORT COnOffButton_PD : TCachedData
    {
        TOnOffStateTrigger onTrigger = buttonRelease;
        TOnOffStateTrigger offTrigger = buttonRelease;
        int clipValue = 0;
        QPixmap combinedImage; // released after cutting when it has one column
        QPixmap onFrame;
        QPixmap offFrame;
        QPixmap trackingFrame;
        QPixmap disabledFrame;
        bool invertedLogic = false;
        bool disableAutoHide = false;
        bool hasDisableImage = false;
        bool useTrackingImage = true;
        bool imagesSwapped = false;
        bool hasOffState = false;
        std::uint8_t subImages = 0;
        std::uint8_t imageCategories = 1;
    };

    explicit COnOffButton(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first; the record goes with the button unless the window's cache holds it.
    ~COnOffButton() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    bool disabledUI() const override { return TMemProxy::disabledUI(); }
    bool disableAutoHide() const override;

    bool invertedLogic() const;
    int boolClipValue() const;
    bool hasOffState() const;
    bool hasDisableImage() const;
    bool useTrackingImage() const;
    TOnOffStateTrigger offStateTrigger() const;
    TOnOffStateTrigger onStateTrigger() const;
    QPixmap combinedImage() const;
    int nSubImages() const;
    int nImageCategories() const;
    QColor focusColor() const { return {}; }
    QPixmap pixmap() const { return m_pixmap; }
    bool imagesSwapped() const;
    int currentImage() const { return m_category; }
    // The value this button stands for: boolClipValue − 1, or 1 when the clip value is 0.
    int onValue() const;
    // The record's cut frames and settings (shared with equally named buttons after polish).
    const COnOffButton_PD &record() const;
    // True once polish handed the record to a window's image cache.
    bool isRecordShared() const { return m_shared.isShared(); }
    // The cache key the button's record is shared under in a window (from its object name).
    static QString cacheKeyFor(const QString &objectName);
    CSimpleNotifier *selectionObject() const { return m_selection; }

    // Connects when a memory API is set, the connected flag is set and the address is ready;
    // no refresh (the assignment's refresh follows).
    void connectMemAPI() override;

public slots:
    // Value → state. Kind -1 takes `flags` as the value and reads nothing (setNonBoolValue);
    // the other kinds read the selection object's value, or the own address's.
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // State → value: kOn writes the on value, kOff writes 0 (inverted logic swaps them); never
    // while silent, and never 0 for a button with a clip value and no off state. The look is
    // rebuilt in every case.
    virtual void handleStateChanged(int state);
    void setInvertedLogic(bool on);
    void setBoolClipValue(int clipValue);
    void setHasOffState(bool on);
    void setDisabledUI(bool disabled) override;
    void updateErasePixmapSlot() { updateErasePixmap(); }
    void setDisableAutoHide(bool disable);
    void setOnStateTrigger(COnOffButton::TOnOffStateTrigger trigger);
    void setOffStateTrigger(COnOffButton::TOnOffStateTrigger trigger);
    // Stored; the frames are cut at polish or by reloadImage.
    void setCombinedImage(const QPixmap &image);
    void setnSubImages(int count);
    void setnImageCategories(int count);
    void setFocusColor(const QColor &) {}
    void setHasDisableImage(bool on);
    void setUseTrackingImage(bool on);
    void setimagesSwapped(bool swapped);
    void setPixmap(const QPixmap &pixmap);
    // Cuts the frames (see the class comment); nothing when there are no rows or no image, or when
    // another button already cut the shared record's frames.
    void reloadImage();
    // Shows whether `value` is the on value without reading the memory; a resulting change of
    // state is written like a click.
    void setNonBoolValue(int value);
    // Watches `notifier` instead of the own address (null: the own address again).
    void setSelectionObject(CSimpleNotifier *notifier);
    // Selects column `column` (0 … nImageCategories − 1; others ignored) and cuts again.
    void setCurrentImage(int column);

signals:
    // Declared for forms that connect to it; the button never emits it.
    void valueChanged(int value);

protected slots:
    // Ends the pressed look.
    void clickDelayDone();

protected:
    // The frame for the current look: the blink frame while blinking and not pressed; else the
    // disabled frame (disabled), the tracking frame (pressed with useTrackingImage), the on or
    // off frame (images swapped exchanges those two).
    virtual QPixmap staticPixmap();
    // True while the button follows the memory API's blink phase (the select button).
    virtual bool blinkingMode() const { return false; }

    // Shows `on` for a value read with notification `kind` (< kCopy; -1 from setNonBoolValue).
    // A refresh is silent. `force` (or a face not yet made) rebuilds the face.
    void handleProcessChange(int kind, bool on, bool force);
    // Sets the pressed look and the repaint mark; answers the pressed look it had before.
    bool setClicked(bool pressed);
    bool isClicked() const { return m_pressed; }
    // Marks that the next paint must draw the look again.
    void markRepaint() { m_repaint = true; }
    // Toggling no longer reaches handleStateChanged (so it no longer writes).
    void disconnectAutomaticObserver();
    // Draws the current look at (0, 0): the grey copy of the state's frame when disabled without
    // a disable image, else staticPixmap().
    void repaintScreenPrimitive(QPainter &painter);
    // Rebuilds the face from the current look. `given` is ignored.
    void updateErasePixmap(QPixmap *given = nullptr);
    // The trigger of the next transition: the on trigger while off, the off trigger while on.
    TOnOffStateTrigger transitionTrigger() const;
    // True when `value` reads as on (on value, inverted logic applied).
    bool isOnValue(int value) const;
    // The current value of the selection object, else of the own address (fallback when unbound).
    int currentValue(int fallback) const;

    void applyValue(int value, int kind, quint32 flags) override;

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    COnOffButton_PD &rec();
    void polishButton();
    void toggledByButton(bool checked);

    std::unique_ptr<COnOffButton_PD> m_own; // until polish hands it to a window's cache
    TCachedDataRef m_shared;
    COnOffButton_PD *m_rec = nullptr; // the record in use: m_own's or m_shared's
    bool m_polished = false;
    bool m_pressed = false;
    bool m_repaint = false;
    std::uint16_t m_category = 0;
    QPointer<CSimpleNotifier> m_selection;
    QPixmap m_pixmap;
    QPixmap m_face;
    QTimer *m_clickTimer = nullptr;
    QMetaObject::Connection m_automatic;
};
