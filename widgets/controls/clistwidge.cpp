// CListWidge: construction, the column layout, colours and row settings, wide mode, focus and painting.
#include "widgets/controls/clistwidge.h"

#include "memapi/imemapi.h"
#include "memapi/iprefsquery.h"
#include "widgets/controls/clistwidge_p.h"
#include "widgets/controls/cmirelstyle.h"
#include "widgets/controls/cnameeditor.h"

#include <QtCore/QSet>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace NS_ListColumns {

// Lays out and paints a QTreeWidget-based list whose columns come from two semicolon-separated
// texts, titles and sizes. setupColumnTitles makes one column per entry, and setOurWidth sums each
// entry's colon-separated sub-widths. In those widths, '?' separates a narrow and a wide variant,
// and the first digit after a decimal point holds flag bits. Rows copy the list's colours, line
// settings, height and wide flag when inserted, and each setter pushes its new value to every row.
// A resize wider than the first width plus 10 switches wide mode and recomputes widths. Focus out
// stores and clears the selection and focus in restores it, while rowsAboutToBeRemoved drops
// stored pointers to departing rows.
int leadingInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    int value = 0;
    // Digits only, with no sign: " 12px" gives 12 and "-5" gives 0.
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (value > 100000000) // a width text never comes near; keeps the sum from overflowing
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return value;
}

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    auto isDigit = [&text](qsizetype k) { return k < text.size() && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'); };
    while (isDigit(i))
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('.') && isDigit(i + 1)) {
        ++i;
        while (isDigit(i))
            ++i;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

int flagDigit(double value)
{
    // A small allowance keeps a digit as written: 4.6 x 10 must count as 46, not 45.999….
    const double tenfold = std::trunc(value * 10.0 + (value < 0 ? -1e-7 : 1e-7));
    return int(tenfold - 10.0 * std::trunc(value));
}

// "80?120" gives "80" narrow and "120" wide; text with no '?' serves both modes, and "?120" has an
// empty narrow part.
QString modePart(const QString &text, bool wide)
{
    if (!text.contains(QLatin1Char('?')))
        return text;
    return text.section(QLatin1Char('?'), wide ? 1 : 0, wide ? 1 : 0);
}

// Example: "80?120" is 80 narrow and 120 wide; "60.1" is 60 in both modes.
int subColumnWidth(const QString &sub, bool wide) { return leadingInt(modePart(sub, wide)); }

} // namespace NS_ListColumns

using namespace NS_ListColumns;

namespace {

// Empty fields are dropped, so ";;a;" yields one entry and later indices count only non-empty
// entries.
QStringList splitSkip(const QString &text, QChar separator) { return text.split(separator, Qt::SkipEmptyParts); }

} // namespace

namespace {

// Identities of the lists alive in this process (GUI thread only, like the lists). A list that
// outlives it (one destroyed at exit) has nothing left to remove.
Q_GLOBAL_STATIC(QSet<QUuid>, liveLists)

} // namespace

bool CListWidge::isListOfThisProcess(const QUuid &identity)
{
    // exists() avoids creating the set again during shutdown; a null identity never matches.
    return !identity.isNull() && liveLists.exists() && liveLists->contains(identity);
}

CListWidge::CListWidge(QWidget *parent, const char *name)
    : QTreeWidget(parent)
{
    // The identity joins the process set here and leaves it in the destructor.
    liveLists->insert(m_identity);
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The header style gets its own copies of the title colours; the colour setters keep them in
    // step.
    m_style = new CMirelStyle(this, m_colTitle, m_colTitleBorder, m_colourTitleTxt);
    m_style->colTitle = m_colTitle;

    setColumnCount(0);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDropIndicatorShown(false); // the rows draw their own drop marks

    QHeaderView *head = header();
    head->setStyle(m_style);
    head->setMinimumSectionSize(0); // columns are as narrow as their width texts say
    // Widths come only from setOurWidth and setMyColumn; the user cannot drag sections.
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    head->setSortIndicatorShown(false);
    head->setSortIndicator(-1, Qt::AscendingOrder);
    // Room for the two lines of a title (upper line over the column, lower line per sub-column).
    head->setFixedHeight(std::max(head->sizeHint().height(), 2 * head->fontMetrics().height() + 4));

    // The selection signal of one row (single selection only), as the centred mode follows it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // In other selection modes the list's own selectionChanged is not emitted from here.
        if (selectionMode() == QAbstractItemView::SingleSelection)
            emit selectionChanged(selectedItem());
    });
    // A user's scroll request in centred mode moves the selection instead of the contents.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        // m_refusingScroll stops the re-entry caused by resetting the slider below;
        // m_selfScrolling skips the list's own scrolling.
        if (action == QAbstractSlider::SliderNoAction || !m_bDoCentreSel || m_selfScrolling || m_refusingScroll)
            return;
        QScrollBar *bar = verticalScrollBar();
        const int requested = bar->sliderPosition();
        m_refusingScroll = true;
        // The slider is put back to its current value, undoing the user's move, and the requested
        // position goes to setContentsPos instead.
        bar->setSliderPosition(bar->value());
        m_refusingScroll = false;
        setContentsPos(horizontalScrollBar()->value(), requested);
    });

    setupCentreScroll();
}

CListWidge::~CListWidge()
{
    if (!liveLists.isDestroyed())
        liveLists->remove(m_identity);
    m_dragSource = nullptr;
    // An edit box still open ends while the list goes (its focus leaves): it writes to no row. The
    // rows' removal below reaches no rowsAboutToBeRemoved (the model is reset).
    m_editedRow = nullptr;
    // Nor does it reach this list at all once QWidget's destructor hides it: by then the list is
    // a plain QWidget and its slots must not run.
    if (m_editBox)
        m_editBox->disconnect(this);
    // Rows go while the list is whole.
    clear();
    m_savedSelection.clear();
    // The header is detached first so it holds no pointer to the style deleted next.
    header()->setStyle(nullptr);
    delete m_style;
    m_style = nullptr;
}

// --- Rows ---

void CListWidge::insertItem(CListWidgeItem *row)
{
    if (!row)
        return;
    // Rows paint with their own copies of these settings, so each row takes the list's current
    // ones as it joins.
    row->colVertLines = m_colVertLines;
    row->colHoriLines = m_colHoriLines;
    // A row made after a widening or a new thickness paints like the rows already there.
    row->iLineThick = m_iLineThick;
    row->bWide = m_wide;
    row->setHeight(m_iRowHeight);
    row->setNorm(m_colNormText, palette().color(QPalette::Base));
    row->setSelectedCol(m_colSelectText, m_colSelectBack);
    // A row in another tree is taken out of it first. A new row goes to the top, so rows inserted
    // one after another appear in reverse order. A row already in this list only has its settings
    // refreshed.
    if (row->treeWidget() != this) {
        if (QTreeWidget *other = row->treeWidget())
            other->takeTopLevelItem(other->indexOfTopLevelItem(row));
        insertTopLevelItem(0, row);
    }
}

CListWidgeItem *CListWidge::rowAt(int index) const { return CListWidgeItem::asRow(topLevelItem(index)); }

CListWidgeItem *CListWidge::rowBelow(const QTreeWidgetItem *row) const
{
    return row ? CListWidgeItem::asRow(itemBelow(row)) : nullptr;
}

CListWidgeItem *CListWidge::rowAbove(const QTreeWidgetItem *row) const
{
    return row ? CListWidgeItem::asRow(itemAbove(row)) : nullptr;
}

QList<CListWidgeItem *> CListWidge::selectedRows() const
{
    QList<CListWidgeItem *> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (item->isSelected())
            if (CListWidgeItem *row = CListWidgeItem::asRow(item))
                rows.append(row);
    }
    return rows;
}

QTreeWidgetItem *CListWidge::selectedItem() const
{
    // Outside single selection this gives null even when rows are selected.
    if (selectionMode() != QAbstractItemView::SingleSelection)
        return nullptr;
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

int CListWidge::itemPos(const QTreeWidgetItem *row) const
{
    if (!row)
        return -1;
    const QRect area = visualItemRect(row);
    // Contents coordinate, so the viewport top plus the scroll offset: a row at viewport y 40 with
    // scroll 100 gives 140. A row with no visual rectangle gives -1.
    return area.isValid() ? area.top() + contentsY() : -1;
}

int CListWidge::contentsY() const { return verticalScrollBar()->value(); }

int CListWidge::visibleHeight() const { return viewport()->height(); }

void CListWidge::scrollBy(int dx, int dy)
{
    if (dx)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    if (dy)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void CListWidge::goSetNormColours()
{
    // Rows get the viewport's background here, while insertItem gives them the palette's Base
    // colour.
    const QColor background = viewport()->palette().color(viewport()->backgroundRole());
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = rowAt(i))
            row->setNorm(m_colNormText, background);
}

void CListWidge::goSetSelectColours()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = rowAt(i))
            row->setSelectedCol(m_colSelectText, m_colSelectBack);
}

// --- Columns ---

QString CListWidge::getSubWidths(unsigned int column) const { return m_widthTexts.value(column); }

bool CListWidge::getSubinfo(unsigned int column, int mask, int sub) const
{
    QString t = getSubWidths(column);
    // Sub 0 reads the whole width text, whose leading number is the first sub-column's. Sub n
    // reads the n-th colon part, or the whole text when there are too few parts. Example:
    // "80.1:40.2" with sub 1 reads "40.2", flag digit 2.
    if (sub != 0) {
        const QStringList parts = splitSkip(t, QLatin1Char(':'));
        if (parts.size() > sub)
            t = parts.at(sub);
    }
    if (t.isEmpty())
        return false;
    return (flagDigit(leadingNumber(t)) & mask) != 0;
}

bool CListWidge::ColumnDivide(int column) const { return column >= 0 && getSubinfo(unsigned(column), kFlagDivider, 0); }

bool CListWidge::TitleCentred(int column, int sub) const
{
    return column >= 0 && getSubinfo(unsigned(column), kFlagCentred, sub);
}

// Only the first sub-width and the narrow variant count: "80:40" and "80?120" both give 80.
int CListWidge::getTitleWidth(unsigned int column) const { return leadingInt(getSubWidths(column)); }

void CListWidge::setMyColumn(unsigned int column, const QStringList &titles, const QStringList &sizes)
{
    const int col = int(column);
    // Columns beyond the count are ignored; setupColumnTitles sets the count before calling this.
    if (col >= columnCount())
        return;
    headerItem()->setText(col, col < titles.size() ? titles.at(col) : QStringLiteral("New Column"));
    if (col < sizes.size()) {
        setOurWidth(column, sizes.at(col), true);
    } else {
        // No width entry: the width -1; the header keeps a width of its own for the column.
        m_widthTexts.remove(column);
        if (m_handedWidths.size() <= col)
            m_handedWidths.resize(col + 1);
        m_handedWidths[col] = -1;
        // The header's own size hint is used, never below 1 pixel.
        header()->resizeSection(col, std::max(header()->sectionSizeHint(col), 1));
    }
}

void CListWidge::setOurWidth(unsigned int column, const QString &widthText, bool store)
{
    // Wide-mode switches pass store false and reuse the stored text unchanged.
    if (store)
        m_widthTexts.insert(column, widthText);
    int width = 0;
    // Example: "80?120:40" sums to 80 + 40 = 120 narrow and 120 + 40 = 160 wide.
    for (const QString &sub : splitSkip(widthText, QLatin1Char(':')))
        width += subColumnWidth(sub, m_wide);
    const int col = int(column);
    // The width is remembered even for a column not yet created; setColumnWidth applies it only to
    // an existing column.
    if (m_handedWidths.size() <= col)
        m_handedWidths.resize(col + 1);
    m_handedWidths[col] = width;
    if (col < columnCount())
        setColumnWidth(col, width);
}

int CListWidge::handedColumnWidth(int column) const
{
    return column >= 0 && column < m_handedWidths.size() && column < columnCount() ? m_handedWidths.at(column) : -1;
}

void CListWidge::setupColumnTitles()
{
    const QStringList titles = splitSkip(m_strColTitles, QLatin1Char(';'));
    const QStringList sizes = splitSkip(m_strColSizes, QLatin1Char(';'));
    // The longer list sets the count, so a title without a width, or the reverse, still gets a
    // column.
    const int n = int(std::max(titles.size(), sizes.size()));
    setColumnCount(n);
    m_handedWidths.resize(n);
    // Width texts of columns beyond the new count are dropped.
    for (auto it = m_widthTexts.begin(); it != m_widthTexts.end();)
        it = int(it.key()) >= n ? m_widthTexts.erase(it) : std::next(it);
    for (int col = 0; col < n; ++col)
        setMyColumn(unsigned(col), titles, sizes);
    header()->viewport()->update();
    viewport()->update();
}

QString CListWidge::getColumnText(const int column, const int sub, const bool lower) const
{
    const QStringList titles = splitSkip(m_strColTitles, QLatin1Char(';'));
    if (column < 0 || column >= titles.size() || sub < 0)
        return QString();
    // A sub-column shows its own sub-title only; one without a sub-title shows none.
    const QStringList parts = splitSkip(titles.at(column), QLatin1Char(':'));
    const QString t = sub < parts.size() ? parts.at(sub) : QString();
    // A comma splits a sub-title into an upper and a lower line. One line is the lower line only,
    // so the upper line is empty. "Level,dB" gives "Level" above and "dB" below, and three or more
    // lines give nothing.
    const QStringList lines = splitSkip(t, QLatin1Char(','));
    QString line;
    if (lines.size() == 1)
        line = lower ? lines.at(0) : QString();
    else if (lines.size() == 2)
        line = lines.at(lower ? 1 : 0);
    // Each line may again hold narrow and wide variants: "Gain?Input gain" shows "Input gain" only
    // in wide mode.
    const QStringList pieces = splitSkip(line, QLatin1Char('?'));
    if (m_wide && pieces.size() >= 2)
        return pieces.at(1);
    return pieces.isEmpty() ? QString() : pieces.at(0);
}

int CListWidge::getRealColumn(const int column, const int sub)
{
    // The offsets are filled on first use and kept afterwards. Each sizes entry adds its number of
    // extra sub-columns. "80;40:40:40;60" gives offsets 0, 0, 2, so column 2 sub 0 maps to 4 and
    // column 1 sub 2 to 3.
    if (m_realColumnOffsets.isEmpty()) {
        int sum = 0;
        for (const QString &entry : splitSkip(m_strColSizes, QLatin1Char(';'))) {
            m_realColumnOffsets.append(sum);
            sum += int(splitSkip(entry, QLatin1Char(':')).size()) - 1;
        }
    }
    // A column outside the sizes text uses offset 0.
    const int offset = column >= 0 && column < m_realColumnOffsets.size() ? m_realColumnOffsets.at(column) : 0;
    return column + sub + offset;
}

// --- Colours and row settings ---

void CListWidge::setColTitle(const QColor &colour)
{
    m_colTitle = colour;
    // The list and its header style each keep the colour, so both are set together.
    m_style->colTitle = colour;
    header()->viewport()->update();
    viewport()->update();
}

void CListWidge::setcolTitleBorder(const QColor &colour)
{
    m_colTitleBorder = colour;
    m_style->colBorder = colour;
    header()->viewport()->update();
    viewport()->update();
}

void CListWidge::setColourTitleTxt(const QColor &colour)
{
    m_colourTitleTxt = colour;
    // No repaint is asked for; the new colour shows on the next header paint.
    m_style->colTitleText = colour;
}

void CListWidge::setColNormText(const QColor &colour)
{
    m_colNormText = colour;
    goSetNormColours();
    viewport()->update();
}

void CListWidge::setColSelectBack(const QColor &colour)
{
    m_colSelectBack = colour;
    goSetSelectColours();
    viewport()->update();
}

void CListWidge::setColSelectText(const QColor &colour)
{
    m_colSelectText = colour;
    goSetSelectColours();
    viewport()->update();
}

void CListWidge::setVertLines(const QColor &colour)
{
    m_colVertLines = colour;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = rowAt(i))
            row->colVertLines = colour;
    viewport()->update();
}

void CListWidge::setHoriLines(const QColor &colour)
{
    m_colHoriLines = colour;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = rowAt(i))
            row->colHoriLines = colour;
    viewport()->update();
}

void CListWidge::setLineThick(const int thickness)
{
    m_iLineThick = thickness;
    // Each row paints with its own copy of the thickness, so the new value is pushed to every row.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = rowAt(i))
            row->iLineThick = thickness;
    viewport()->update();
}

void CListWidge::setRowHeight(const int height)
{
    m_iRowHeight = height;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = rowAt(i))
            row->setHeight(height);
    viewport()->update();
}

void CListWidge::setColSizes(const QString &sizes)
{
    m_strColSizes = sizes;
    // Any change to sizes or titles rebuilds every column.
    setupColumnTitles();
}

void CListWidge::setColTitles(const QString &titles)
{
    m_strColTitles = titles;
    setupColumnTitles();
}

// --- Preferences ---

bool CListWidge::getPreference(int id, CListWidgeItem *row) const
{
    // The preference is read through the row's memory API. A missing row, API or preferences
    // object gives false, as does an invalid or null value.
    IMemAPI *api = row ? row->getMemApi() : nullptr;
    if (!api)
        return false;
    IPrefsQuery *prefs = api->MAPI_prefs();
    if (!prefs)
        return false;
    const QVariant value = prefs->getProperty(id);
    return value.isValid() && !value.isNull() && value.toBool();
}

// --- Wide mode ---

void CListWidge::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    const int width = event->size().width();
    // The first resize fixes the reference at that width plus 10. Example: a first width of 300
    // gives 310, so 311 turns wide and 310 stays narrow.
    if (m_refWidth == 0) {
        m_refWidth = width + 10;
        m_wide = false;
    } else {
        const bool wide = m_refWidth < width;
        if (wide != m_wide) {
            m_wide = wide;
            // A column without a width text keeps the header's width for it (not 0).
            for (int col = 0; col < columnCount(); ++col)
                if (m_widthTexts.contains(unsigned(col)))
                    setOurWidth(unsigned(col), getSubWidths(unsigned(col)), false);
            // Rows paint wide or narrow from their own flag, so each one is updated.
            for (int i = 0; i < topLevelItemCount(); ++i)
                if (CListWidgeItem *row = rowAt(i))
                    row->bWide = wide;
            header()->viewport()->update();
            viewport()->update();
        }
    }
    if (m_bDoCentreSel) {
        // Spacers first: their number moves the rows, and the selected row must end in the middle.
        adjustSpacers();
        scrollABit(selectedItem());
    }
}

// --- Focus ---

void CListWidge::focusOutEvent(QFocusEvent *)
{
    // The selected rows are stored and deselected with the list's signals blocked, so listeners
    // see no selection change on focus loss.
    m_savedSelection.clear();
    const QSignalBlocker blocker(this);
    for (CListWidgeItem *row : selectedRows()) {
        m_savedSelection.append(row);
        row->setSelected(false);
        row->repaint();
    }
}

void CListWidge::focusInEvent(QFocusEvent *)
{
    {
        const QSignalBlocker blocker(this);
        for (QTreeWidgetItem *item : std::as_const(m_savedSelection)) {
            item->setSelected(true);
            if (CListWidgeItem *row = CListWidgeItem::asRow(item))
                row->repaint();
        }
    }
    // The restore runs with signals blocked, then one selection update goes out through
    // slotSelectionChanged.
    slotSelectionChanged();
}

void CListWidge::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // Only top-level rows are handled; their pointers are dropped while the rows can still be
    // found by index.
    if (!parent.isValid()) {
        for (int i = start; i <= end; ++i)
            forgetRow(topLevelItem(i));
    }
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void CListWidge::forgetRow(QTreeWidgetItem *row)
{
    if (!row)
        return;
    // removeAll drops every stored occurrence of the row.
    m_savedSelection.removeAll(row);
    if (m_dropTarget == row)
        m_dropTarget = nullptr;
    if (m_dropNeighbour == row)
        m_dropNeighbour = nullptr;
    if (m_dragSource == row)
        m_dragSource = nullptr;
    if (m_editedRow == row)
        m_editedRow = nullptr;
}

// --- Mouse ---

void CListWidge::mouseMoveEvent(QMouseEvent *event)
{
    // A left-button move with no modifier starts a drag at once, with no distance check, and
    // QTreeWidget never sees the move.
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        startDrag(supportedDropActions());
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CListWidge::mousePressEvent(QMouseEvent *event)
{
    // Centred mode: a press beside every row would clear the selection, which must stay on a slot row.
    if (m_bDoCentreSel && !itemAt(event->position().toPoint()))
        return;
    QTreeWidget::mousePressEvent(event);
}

void CListWidge::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // clicked carries the row under the release point, or null over empty space.
    if (event->button() == Qt::LeftButton)
        emit clicked(itemAt(event->position().toPoint()));
}

void CListWidge::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    const QPoint position = event->position().toPoint();
    // columnAt gives -1 outside every column.
    emit doubleClicked(itemAt(position), event->globalPosition().toPoint(), columnAt(position.x()));
}

void CListWidge::scrollContentsBy(int dx, int dy)
{
    // The scroll bars already hold the new position; the signal goes out before the contents move.
    emit contentsMoving(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QTreeWidget::scrollContentsBy(dx, dy);
}

// --- Painting ---

void CListWidge::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CListWidgeItem *row = CListWidgeItem::asRow(itemFromIndex(index));
    if (!row)
        return;
    const QHeaderView *head = header();
    // Columns are painted in visual order, skipping hidden and zero-width ones.
    for (int visual = 0; visual < head->count(); ++visual) {
        const int column = head->logicalIndex(visual);
        if (head->isSectionHidden(column))
            continue;
        const int width = head->sectionSize(column);
        const QRect cell(head->sectionViewportPosition(column), option.rect.top(), width, option.rect.height());
        if (width <= 0)
            continue;
        painter->save();
        // Each cell is clipped and translated, so paintCell draws from (0,0) within a width-wide
        // cell. Without a header item the text is aligned left.
        painter->setClipRect(cell, Qt::IntersectClip);
        painter->translate(cell.topLeft());
        row->paintCell(painter, option.palette, column, width,
                       headerItem() ? headerItem()->textAlignment(column) : int(Qt::AlignLeft));
        painter->restore();
    }
}
