// CPopupItem and CPopupLabel: the grid window a selection pop-up opens, and its cells.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

class CPopup;
class QGridLayout;

// One cell of the grid window: paints its whole rectangle in the Button colour of its current
// palette and its label left-aligned in ButtonText. A label wider than the cell is drawn in a
// smaller font (fittedFont) and, when even the smallest does not hold it, elided with the whole
// label as the cell's tool tip. Three palettes (normal, hover, selected) are made at polish; the
// hover palette is pushed over the current one and popped again.
class KALO_WIDGETS_EXPORT CPopupLabel : public QPushButton
{
    Q_OBJECT

public:
    explicit CPopupLabel(QWidget *parent = nullptr);

    // The text shown and compared when chosen (kept apart from QPushButton's text, so that "&"
    // is shown literally and makes no shortcut).
    QString labelText() const { return m_text; }
    void setLabelText(const QString &text);
    // What the cell draws: the label's display text, fitted to the cell (elided only when the
    // smallest font is still too wide), and the font it is drawn in. Valid after the cell's size
    // and font are set; GUI thread.
    QString shownText() const;
    QFont shownFont() const;

    void setNormalPalette();
    void setSelectedPalette();
    void setHoverPalette();
    // The current palette becomes the previous one, `palette` the current one.
    void pushPalette(QPalette &palette);
    // The previous palette, when there is one, becomes current again.
    void popPalette();
    // Which of the three palettes is current: 0 none yet, 1 normal, 2 hover, 3 selected.
    int paletteState() const;
    const QPalette &normalPalette() const { return m_normal; }
    const QPalette &hoverPalette() const { return m_hover; }
    const QPalette &selectedPalette() const { return m_selected; }

    // Its maximum size (the cell size it is fixed to).
    QSize sizeHint() const override;

public slots:
    // Chooses this cell: emits customClose, which its window answers with customClose(cell, true).
    void customPressed();

signals:
    void customClose(CPopupLabel *cell);

protected:
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void polishPalettes();
    // The text's room: the cell less a pixel at each side.
    int textRoom() const { return width() - 2; }
    // Sets the tool tip to the whole label while the cell shows it elided.
    void updateToolTip();
    void usePalette(QPalette *palette);

    QPalette m_normal;
    QPalette m_hover;
    QPalette m_selected;
    QPalette *m_previous = nullptr;
    QPalette *m_current = nullptr;
    QString m_text;
    bool m_polished = false;
};

// The grid window of a selection pop-up: a top-level pop-up placed under the button with one
// CPopupLabel per choice. Group sizes and rows follow popupGroupSizes / popupGridRows with the
// pop-up's settings. The mouse or the arrow keys (wrapping) move a highlight; a click, Space,
// Return or Enter chooses a cell: the first label with the cell's text is reported to the pop-up
// with setSelectionConfirm, then the window closes and deletes itself later. Any close (also a
// click outside, or Escape) sends the pop-up a left-button release at (0, 0). GUI thread only.
class KALO_WIDGETS_EXPORT CPopupItem : public QLabel
{
    Q_OBJECT

public:
    // Builds the grid from `popup`'s settings; `parent` owns the window.
    CPopupItem(CPopup *popup, const QStringList &labels, QWidget *parent);
    ~CPopupItem() override;

    int selectedItem() const { return m_selected; }
    int highlightedItem() const { return m_highlighted; }
    const QStringList &labels() const { return m_labels; }
    // Per row, per column: the choice index, -1 for an empty cell.
    const QList<QList<int>> &grid() const { return m_grid; }
    // The cell of choice `index`, null outside the choices.
    CPopupLabel *cell(int index) const;
    // The (row, column) of choice `index`; false when it has no cell.
    bool findGridPos(int index, QPoint &pos) const;

    int nextLeft(int index) const;
    int nextRight(int index) const;
    int nextUp(int index) const;
    int nextDown(int index) const;

    // Highlights `cell` (a CPopupLabel of this window): the previous highlight pops its palette.
    void setHighlightedItem(QWidget *cell);
    // The first half of a choice: selected palette, selected index, the pop-up's confirmation.
    void applyPopupItemLabel(CPopupLabel *cell);

public slots:
    // Moves the window under its pop-up, sets the palettes and shows it on the screen.
    void popup();
    // Chooses `cell` when `apply`, then closes (unless the window went during the confirmation).
    void customClose(CPopupLabel *cell, bool apply);
    // Closes the window (GUI thread only) and deletes it later.
    void cancelClose();
    // Shows the window and moves it wholly into the available screen area where it fits.
    void adjustPositionToRect();
    void setPopupParent(CPopup *popup) { m_popup = popup; }
    CPopup *getPopupParent() const { return m_popup; }
    // Stores the selected index only.
    void setSelectedItem(int index) { m_selected = index; }
    // Moves the selected palette to choice `index`; an index outside the choices is ignored.
    void updateSelected(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    CPopupLabel *createLabel(const QSize &size, const QString &text);
    // The pop-up's bottom-left corner in global coordinates.
    QPoint anchor() const;

    int m_selected = -1;
    int m_highlighted = -1;
    QStringList m_labels;
    QPointer<CPopup> m_popup;
    QList<QList<int>> m_grid;
    QGridLayout *m_layout = nullptr;
    QList<CPopupLabel *> m_cells; // index = choice
};
