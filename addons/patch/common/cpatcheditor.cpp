// The patch grid editor: building the grid with its header pictures, line patterns, and scrolling the headers.
#include "cpatcheditor.h"

#include "patchrowheader.h"

#include "selectedchannel/common/nspatchcommon.h"
#include "utilities/cgridlayout.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cgrid.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

namespace NSPatch {

namespace {

// A frame showing `image` as its background at the image's fixed size; no size without the image.
void setPicture(QFrame *frame, const QString &image)
{
    const QPixmap pixmap = NS_Utilities::loadPixmap(image);
    if (pixmap.isNull())
        return;
    QPalette palette = frame->palette();
    palette.setBrush(QPalette::Window, QBrush(pixmap));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    // The fixed size is in device-independent pixels, so high-DPI pictures keep their logical
    // size. The header boxes later read their height and width from this size.
    frame->setFixedSize(pixmap.deviceIndependentSize().toSize());
}

QFrame *plainFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

} // namespace

CPatchEditor::CPatchEditor(QWidget *baseWidget, const char *name, const QString &namedAddress, unsigned short rows,
                           unsigned short columns, const Images &images, const QString &rowLinePattern,
                           const QString &columnLinePattern, NS_Utilities::CGridLayout *rowHeaderLayout,
                           NS_Utilities::CGridLayout *columnHeaderLayout, bool scrollBarFiller)
    : QObject(baseWidget), m_baseWidget(baseWidget), m_rowHeaderLayout(rowHeaderLayout),
      m_columnHeaderLayout(columnHeaderLayout), m_rowCount(rows), m_columnCount(columns)
{
    // The layouts and counts are stored in the initialiser list before this call, because
    // initialise reads them.
    initialise(name, namedAddress, images, rowLinePattern, columnLinePattern, scrollBarFiller);
}

void CPatchEditor::initialise(const char *name, const QString &namedAddress, const Images &images,
                              const QString &rowLinePattern, const QString &columnLinePattern, bool scrollBarFiller)
{
    // Without a base widget nothing is built and grid and scrollView are never set;
    // ensureCellVisible checks for that.
    if (!m_baseWidget)
        return;
    auto *frame = plainFrame(m_baseWidget);
    // The frame joins the base widget's layout only if it has one; otherwise it is just a child.
    if (m_baseWidget->layout())
        m_baseWidget->layout()->addWidget(frame);
    auto *layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont font = m_baseWidget->font();
    font.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    font.setPointSize(8);
    // Child widgets without their own font inherit this 8-point font through Qt's font
    // propagation.
    frame->setFont(font);

    // With a row header picture, column 0 holds the row header and column 1 holds the column
    // header and grid. Without one, everything stays in column 0. The grid moves to row 1 when
    // there is a corner or a column header.
    const bool twoColumns = !images.rowHeader.isEmpty();
    int row = 0;
    if (!images.corner.isEmpty()) {
        auto *corner = plainFrame(frame);
        setPicture(corner, images.corner);
        layout->addWidget(corner, 0, 0);
    }
    if (!images.columnHeader.isEmpty()) {
        auto *outer = plainFrame(frame);
        auto *box = new QHBoxLayout(outer);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto *inner = plainFrame(outer);
        box->addWidget(inner);
        // Without a header layout, a plain frame carries the picture alone.
        columnHeaderGroup = m_columnHeaderLayout ? m_columnHeaderLayout->createGroup(inner) : plainFrame(inner);
        setPicture(columnHeaderGroup, images.columnHeader);
        // The inner frame is as tall as the group, so scroll can slide the group sideways inside
        // it and only the visible part shows.
        inner->setFixedHeight(columnHeaderGroup->height());
        layout->addWidget(outer, 0, twoColumns ? 1 : 0);
        row = 1;
    } else if (!images.corner.isEmpty()) {
        row = 1;
    }
    if (twoColumns) {
        auto *outer = plainFrame(frame);
        auto *box = new QVBoxLayout(outer);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto *inner = plainFrame(outer);
        box->addWidget(inner);
        rowHeaderGroup = m_rowHeaderLayout ? m_rowHeaderLayout->createGroup(inner) : plainFrame(inner);
        setPicture(rowHeaderGroup, images.rowHeader);
        // The inner frame's width is fixed to the group's width, so moving the group vertically in
        // scroll shows only the visible part.
        inner->setFixedWidth(rowHeaderGroup->width());
        if (scrollBarFiller) {
            auto *filler = plainFrame(outer);
            // The filler is one scroll bar thick and ends the header column, matching the space
            // the grid area's horizontal scroll bar takes below the grid.
            filler->setFixedSize(inner->width(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            box->addWidget(filler);
        }
        layout->addWidget(outer, row, 0);
    }

    scrollView = new QScrollArea(frame);
    scrollView->setFrameShape(QFrame::NoFrame);
    // The arguments go in createGrid's order, columns before rows.
    grid = createGrid(scrollView->viewport(), name, namedAddress, images.ball, m_columnCount, m_rowCount,
                      rowLinePattern, columnLinePattern);
    scrollView->setWidget(grid);
    layout->addWidget(scrollView, row, twoColumns ? 1 : 0);
    // Each scroll bar change calls scroll with both current offsets, so the headers follow the
    // grid on either axis.
    connect(scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int x) { scroll(x, scrollView->verticalScrollBar()->value()); });
    connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int y) { scroll(scrollView->horizontalScrollBar()->value(), y); });
}

CGrid *CPatchEditor::createGrid(QWidget *parent, const char *name, const QString &namedAddress,
                                const QString &ballImage, int columns, int rows, const QString &rowLinePattern,
                                const QString &columnLinePattern)
{
    auto *grid = new CGrid(parent, name);
    QSizePolicy policy = grid->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    grid->setSizePolicy(policy);
    // Rows go to setHorCount and columns to setVerCount, under the ChannelsDown orientation.
    grid->setHorCount(rows);
    grid->setVerCount(columns);
    grid->setOrientation(CGrid::ChannelsDown);
    grid->setValueAsBitMask(false);
    // Row heights come from the row pattern and column widths from the column pattern, each
    // repeated up to its count.
    setGridLines(grid, rowLinePattern, static_cast<unsigned short>(rows), false);
    setGridLines(grid, columnLinePattern, static_cast<unsigned short>(columns), true);
    grid->setBallImg(NS_Utilities::loadPixmap(ballImage));
    grid->setNamedAddress(namedAddress);
    grid->setFocusPolicy(Qt::ClickFocus);
    return grid;
}

QString CPatchEditor::gridLineText(const QString &pattern, unsigned short count)
{
    QString text;
    if (pattern.isEmpty())
        return text;
    for (int i = 0; i < count; ++i) {
        // The pattern repeats cyclically and each entry is followed by a comma. Pattern "ab" with
        // count 5 gives "a,b,a,b,a,". A count of 0 gives an empty string.
        text += pattern.at(i % pattern.size());
        text += QLatin1Char(',');
    }
    return text;
}

void CPatchEditor::setGridLines(CGrid *grid, const QString &pattern, unsigned short count, bool widths)
{
    // With an empty pattern the grid keeps its current line sizes.
    if (!grid || pattern.isEmpty())
        return;
    const QString text = gridLineText(pattern, count);
    if (widths)
        grid->setGridWidths(text);
    else
        grid->setGridHeights(text);
}

void CPatchEditor::scroll(int x, int y)
{
    // The headers move opposite to the scroll offset. A horizontal value of 120 puts the column
    // header group at x -120, which lines it up with the scrolled grid.
    if (columnHeaderGroup)
        columnHeaderGroup->move(-x, columnHeaderGroup->y());
    if (rowHeaderGroup)
        rowHeaderGroup->move(rowHeaderGroup->x(), -y);
}

void CPatchEditor::ensureCellVisible(int column, int row)
{
    if (!grid || !scrollView)
        return;
    QRect rect(0, 0, 0, 0);
    // The rect starts empty (right and bottom -1), so if index2PixelRect leaves it unchanged, w
    // and h are 0.
    rect.setRight(-1);
    rect.setBottom(-1);
    grid->index2PixelRect(QPoint(column, row), rect);
    const int w = rect.right() - rect.left() + 1;
    const int h = rect.bottom() - rect.top() + 1;
    // ensureVisible takes the cell centre plus margins of twice the cell size. A cell with left
    // 40, right 59, top 10 and bottom 19 gives centre (49, 14) and margins 40 and 20.
    scrollView->ensureVisible((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2, 2 * w, 2 * h);
}

void CPatchEditor::postInitialise(IMemAPI *api, bool input)
{
    if (!api)
        return;
    // Only headers that are PatchRowHeader objects and whose input flag matches `input` are
    // initialised. Other layouts, including null ones, are passed over.
    for (NS_Utilities::CGridLayout *layout : {m_rowHeaderLayout, m_columnHeaderLayout}) {
        auto *header = qobject_cast<PatchRowHeader *>(layout);
        if (header && header->isInput() == input)
            header->postInitialise(api);
    }
}

bool fillAddressTable(CGrid *grid, IMemAPI::TSymbolQuery *symbols, NSPatchCommon::TSymbolInfo *blockInfo, int blocks,
                      int columns)
{
    if (!grid || !symbols)
        return false;
    // The symbol list ends at the first entry with a null name. Any negative element or parameter
    // makes the function return false before anything is connected.
    for (int i = 0; symbols[i].name; ++i)
        if (symbols[i].element < 0 || symbols[i].param < 0)
            return false;
    // The function succeeds only when exactly `columns` grid columns were connected.
    return NSPatchCommon::connectMultiAddressGrid(grid, symbols, blockInfo, blocks) == columns;
}

void translateSymbolsOnce(IMemAPI *api, IMemAPI::TSymbolQuery *symbols)
{
    // Only the first entry is checked, so symbols must be non-null. Once translation makes that
    // element non-negative, later calls skip the lookup.
    if (api && symbols[0].element < 0)
        api->MAPI_translateSymbolicNames(symbols);
}

} // namespace NSPatch
