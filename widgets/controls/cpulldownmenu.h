// CPullDownMenu and CMenuObject: a label bound to one parameter that opens a menu of named items, or steps through the frames of a film strip.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

// The pull-down's menu: checkable items whose data is their menu index. When it hides (a choice
// or a click outside) it sends its owner a left-button release at (0, 0).
class KALO_WIDGETS_EXPORT CMenuObject : public QMenu
{
    Q_OBJECT

public:
    explicit CMenuObject(QWidget *parent = nullptr);

    QWidget *owner() const { return m_owner; }

    using QMenu::popup;
    // Pops up with its top-left at `owner`'s bottom-left corner; with a null owner only shows the
    // menu and gives it focus.
    void popup(QWidget *owner);

protected:
    // A release outside the menu's own rectangle is ignored.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override { QMenu::mouseMoveEvent(event); }
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_owner;
};

// A label bound to one parameter. Items come from `menuItemList` (";"-separated, empty pieces
// dropped); an item's value is its position there, the parameter value is item value + offset,
// where the offset is the parameter's minimum taken when the list is set on a connected control.
// With `sorted` the items are numbers listed in ascending numeric order (see pullDownOrder); each
// keeps its own value, and menuToMemapi / memapiToMenu translate between menu index and value.
//
// Text mode (no combined image): the face is the selected item's text, centred. Image mode: the
// face is frame `current index` of the combined image (nSubImages frames stacked vertically), and
// incMenu / decMenu / toggleImage step the frames. A left press, or Space / Return with focus and
// enableFocusRect, opens the menu under the control.
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CPullDownMenu : public QLabel, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(QString menuItemList READ menuItemList WRITE setMenuItemList)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(bool enableFocusRect READ focusRectEnabled WRITE setEnableFocusRect)
    Q_PROPERTY(bool sorted READ sorted WRITE setSorted)
    Q_PROPERTY(bool wantCheck READ wantCheck WRITE setWantCheck)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    explicit CPullDownMenu(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first, then deletes the menu.
    ~CPullDownMenu() override;

    QPixmap combinedImage() const { return m_image; }
    QString menuItemList() const { return m_labels.join(QLatin1Char(';')); }
    int nSubImages() const { return m_subImages; }
    bool focusRectEnabled() const { return m_focusRect; }
    bool sorted() const { return m_sorted; }
    bool wantCheck() const { return m_wantCheck; }
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // The number of items.
    int items() const { return int(m_labels.size()); }
    // With sorted: the menu's texts in menu order (the numbers ascending); else empty.
    QStringList sortedLabels() const { return m_sortedLabels; }
    // The menu index last applied (the frame shown in image mode).
    int currentIndex() const { return m_currentIndex; }
    // The menu index shown and checked; -1 before the first.
    int selectedItem() const { return m_selectedItem; }
    int valueOffset() const { return m_valueOffset; }
    CMenuObject *menu() const { return m_menu; }
    // Menu index → item value and back; a number without an entry translates to itself.
    int menuToMemapi(int menuIndex) const { return m_menuToValue.value(menuIndex, menuIndex); }
    int memapiToMenu(int value) const { return m_valueToMenu.value(value, value); }
    // Unchecks every item, then checks `menuIndex` when wantCheck.
    void updateCheck(int menuIndex);
    // With a combined image: width of the image, height of one frame.
    void updateDimensions();
    // Opens the menu under the control.
    void popup();
    // Applies menu index 0.
    void adjustParams();
    // `text` stripped of white space and left-padded with "0" to 10 characters.
    QString padWithZeros(const QString &text) const;

    // Registers the observer (silently); the first value comes from the assignment's refresh.
    void connectMemAPI() override { TBoundControl::connectMemAPI(); }

public slots:
    // The value callback: checks and shows the item of the value read (kinds refresh, default and
    // paste; the alternate default keeps the value), writing for default and paste.
    void process(const quint8 *data, int kind, quint32 flags) override { processBinding(data, kind, flags); }
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setCombinedImage(const QPixmap &image);
    // Rebuilds the menu and both translations, then shows the parameter's item (see the class
    // comment); a text equal to the present list changes nothing.
    void setMenuItemList(const QString &text);
    // Values below 1 count as 1.
    void setnSubImages(int count);
    void setEnableFocusRect(bool on);
    // Applies menu index `index`: writes offset + its value (unless silent), sets the size,
    // repaints and emits valueChanged. Nothing for the index already applied.
    void setCurrentImage(int index);
    void toggleImage();
    // Applies and checks an index from outside; nothing outside the items.
    void indexChanged(int index);
    // Takes effect at the next setMenuItemList.
    void setSorted(bool on) { m_sorted = on; }
    void setWantCheck(bool on);
    void incMenu();
    void decMenu();

signals:
    void valueChanged(int menuIndex);

protected slots:
    // The menu's activation of `menuIndex`: selects and checks it, then applies it.
    void changedTheMenu(int menuIndex);

protected:
    void applyValue(int value, int kind, quint32 flags) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CPullDownMenu)

    bool textMode() const { return m_image.isNull(); }
    // Shows the item of parameter value `value`; false when it has none.
    bool showValue(int value);

    QPixmap m_image;
    QStringList m_labels;
    QStringList m_sortedLabels;
    int m_currentIndex = 0;
    int m_selectedItem = -1;
    CMenuObject *m_menu = nullptr;
    int m_subImages = 1;
    bool m_focusRect = false;
    int m_valueOffset = 0;
    bool m_sorted = false;
    bool m_wantCheck = true;
    QMap<int, int> m_menuToValue;
    QMap<int, int> m_valueToMenu;
};
