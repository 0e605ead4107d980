// CPopup: the selection pop-up — a button showing the current choice of a parameter that opens a grid window of all choices.
#pragma once

#include "widgets/controls/conoffbutton.h"
#include "utilities/iconfirmuseraction.h"
#include "widgets/widgets_global.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>

class CPopupItem;
class QPainter;

// Picks one value of its parameter out of named choices. The face shows the current choice's
// label (text mode, nSubImages 0) or, with a combined image, the on/off button's frame with the
// current choice's label over it (in buttonTextColor, with the alignment). A press
// opens a CPopupItem grid window; a choice there goes through setSelectionConfirm (the optional
// confirmation hook) and writes choice value + value offset, where the offset is the parameter's
// minimum, taken at every value read. A choice's value is its index, or — once choices were
// removed — the entry of the value mapping, so removing choices keeps the others' values.
//
// Labels come from the `labels` property (";"-separated, empty pieces dropped) or, with a
// positive tableId, from the memory API's string list of that id, fetched the first time the list
// is needed (then tableId reads back as the complement of the id, negative). Owners trim a fetched
// list from dynamicListCreated with removeMenuRange.
//
// The open grid window is held only through a guarded pointer: it is owned by the pop-up's parent
// widget (by the pop-up when it has none). When it closes for any reason the pop-up receives a
// left-button release at (0, 0) and emits closePopup() when enabled.
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CPopup : public COnOffButton
{
    Q_OBJECT
    Q_PROPERTY(QString labels READ labels WRITE setLabels)
    Q_PROPERTY(int columnsCount READ columnsCount WRITE setColumnsCount)
    Q_PROPERTY(QSize labelSize READ labelSize WRITE setLabelSize)
    Q_PROPERTY(int cellMargin READ cellMargin WRITE setCellMargin)
    Q_PROPERTY(int cellSpacing READ cellSpacing WRITE setCellSpacing)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QColor buttonTextColor READ buttonTextColor WRITE setButtonTextColor)
    Q_PROPERTY(bool grouping READ grouping WRITE setGrouping)
    Q_PROPERTY(bool labelSizeToContents READ labelSizeToContents WRITE setLabelSizeToContents)
    Q_PROPERTY(QString groupOverride READ groupOverride WRITE setGroupOverride)
    Q_PROPERTY(int groupMatchCnt READ groupMatchCnt WRITE setgroupMatchCnt)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool enableFocusRect READ focusRectEnabled WRITE setEnableFocusRect)
    Q_PROPERTY(bool greyOnDisable READ isGreyOnDisable WRITE setGreyOnDisable)

public:
    // The margin added to the measured labels when the cell size follows the contents.
    static const QSize smallBorder;

    explicit CPopup(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first. An open grid window is detached (it no longer reports to this pop-up),
    // hidden and deleted later.
    ~CPopup() override;

    QString labels() const { return m_labels.join(QLatin1Char(';')); }
    const QStringList &labelList() const { return m_labels; }
    int columnsCount() const { return m_columns; }
    QSize labelSize() const { return m_labelSize; }
    int cellMargin() const { return m_cellMargin; }
    int cellSpacing() const { return m_cellSpacing; }
    // The id given, or its complement (negative) once the list was fetched.
    int tableId() const { return m_tableId; }
    QColor buttonTextColor() const { return m_buttonTextColor; }
    bool grouping() const { return m_grouping; }
    bool labelSizeToContents() const { return m_labelSizeToContents; }
    // Empty once a given text has been parsed into getGroupOverride().
    QString groupOverride() const { return m_groupOverrideText; }
    int groupMatchCnt() const { return m_groupMatchCount; }
    QColor focusColor() const { return m_focusColor; }
    Qt::Alignment alignment() const { return m_alignment; }
    bool focusRectEnabled() const { return m_focusRect; }
    bool isGreyOnDisable() const { return m_greyOnDisable; }

    // The index of the current choice; -1 before the first.
    int currentSelection() const { return m_current; }
    // The choice value of `index` (without the offset): the mapping's entry, else the index. An
    // index outside the choices counts as 0.
    int calculateValueFromIndex(int index) const;
    // The parameter's minimum as last read; parameter value = choice value + offset.
    int valueOffset() const { return m_valueOffset; }
    // The value of every choice once choices were removed; empty while values are indices.
    QList<int> valueMapping() const { return m_mapping.value_or(QList<int>()); }

    // Installs the hook asked before a user's choice is written (not owned; null removes it).
    void setUserConfirmAction(NS_Utilities::IConfirmUserAction *hook) { m_confirm = hook; }
    NS_Utilities::IConfirmUserAction *userConfirmAction() const { return m_confirm; }

    // Removes one choice (fetching a pending dynamic list first); the others keep their values.
    void removeMenuEntry(int index);
    // Removes choices last down to first (nothing when last < first), then re-reads the bound
    // value so the selection follows the new positions.
    void removeMenuRange(int first, int last);
    // Values become indices again.
    void mappingsDelete() { m_mapping.reset(); }
    // Emits updateTableId(tableId()); then, for a positive id: drops the mapping, fetches the
    // labels (with a memory API; the id then reads back complemented) and emits
    // dynamicListCreated. Calls made from within those signals return at once.
    void createDynamicStringList();
    // Closes a shown grid window without a choice; true when one was shown.
    bool cancel();
    // The grid window made by the last press, or null once it is deleted.
    CPopupItem *PopupItem() const;
    // The parsed group sizes, in grid order; the caller may change them.
    QList<quint16> &getGroupOverride() { return m_groupOverride; }
    const QList<quint16> &getGroupOverride() const { return m_groupOverride; }
    // With labelSizeToContents: the cell size becomes the united bounding size of all labels in the
    // control's font plus smallBorder (when both sizes are positive).
    void updateLabelSize();
    // Draws the text-mode face.
    void drawAll(QPainter *painter);
    void setRefCon(unsigned int value) { m_refCon = value; }
    unsigned int refCon() const { return m_refCon; }

public slots:
    // The value callback: shows the value read (kinds refresh, default and paste; the alternate
    // default keeps the value), writing it for default and paste.
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setAlignment(Qt::Alignment alignment);
    // Tints the face while focused; the pop-up then takes focus from the keyboard too.
    void setFocusColor(const QColor &colour);
    void setLabels(const QString &text);
    // Values below 1 count as 1.
    void setColumnsCount(int count);
    void setLabelSize(const QSize &size) { m_labelSize = size; }
    void setCellMargin(int margin) { m_cellMargin = margin; }
    void setCellSpacing(int spacing) { m_cellSpacing = spacing; }
    // Chooses `index` and writes its value unless silent; nothing outside the choices, for the
    // current choice, or while disabled without greyOnDisable. No confirmation.
    void setSelection(int index);
    // The same after the confirmation hook agrees; nothing for the current choice, and with a hook
    // nothing when the current or the new choice has no value.
    void setSelectionConfirm(int index);
    // Shows choice `n` (by value: the choice of mapped value n) without writing or signalling.
    void setSelectText(int n) { setSelectText(n, true); }
    void setSelectText(int n, bool byValue);
    void updateErasePixmapBridge();
    // Stores the id; a positive one is fetched at the next need.
    void setTableId(int id) { m_tableId = id; }
    void setButtonTextColor(const QColor &colour);
    void setGrouping(bool on) { m_grouping = on; }
    void setLabelSizeToContents(bool on) { m_labelSizeToContents = on; }
    // A ";"-separated list of group sizes (see popupGroupSizes); a text equal to the last one
    // given and not yet parsed changes nothing.
    void setGroupOverride(const QString &text);
    void setgroupMatchCnt(int count) { m_groupMatchCount = count; }
    // Opens the grid window under the button (deleting a hidden earlier one).
    void dynamicPopup();
    // Closes a shown grid, fetches the list again and applies the current choice again (text,
    // write, signals).
    void forceDynamicListRecreation(int unused);
    void setEnableFocusRect(bool on);
    void setGreyOnDisable(bool on);

signals:
    void selectionChanged(int index);
    void selectionChanged(int index, CPopup *popup);
    void updateTableId(int id);
    void closePopup();
    void dynamicListCreated(CPopup *popup);

protected:
    void applyRange(int minimum, int maximum) override;
    void applyValue(int value, int kind, quint32 flags) override;

    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(CPopup)

    bool textMode() const { return nSubImages() <= 0; }
    bool changeAllowed() const { return isEnabled() || m_greyOnDisable; }
    // Draws the current choice's label over the picture face; nothing without a current choice.
    void drawPictureLabel();
    // The label shown for choice `index`: label 0 when out of range, empty without labels.
    QString labelOrFirst(int index) const;
    // The mapped value of `index` for the confirmation: the index itself without a mapping,
    // -1 outside the mapping.
    int confirmValue(int index) const;

    QPointer<CPopupItem> m_item;
    QStringList m_labels;
    QColor m_buttonTextColor{165, 207, 211};
    std::optional<QList<int>> m_mapping;
    int m_columns = 12;
    QSize m_labelSize{37, 16};
    int m_cellMargin = 3;
    int m_cellSpacing = 1;
    int m_tableId = 0;
    int m_current = -1;
    unsigned int m_refCon = 0;
    QColor m_focusColor;
    bool m_focusRect = false;
    NS_Utilities::IConfirmUserAction *m_confirm = nullptr;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    int m_valueOffset = 0;
    bool m_grouping = true;
    bool m_labelSizeToContents = false;
    int m_groupMatchCount = 1;
    QString m_groupOverrideText;
    QList<quint16> m_groupOverride;
    bool m_greyOnDisable = false;
    bool m_fetching = false;
};
