// The DCA and mute assign pages' shared build and behaviour.
#include "assignpage.h"

#include "widgets/controls/cgrid.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "utilities/iuserdialogs.h"
#include "utilities/widgethelpers.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpacerItem>

// The call is made from outside any namespace, as Q_INIT_RESOURCE requires. registerImages wraps
// it.
static void initAssignImages() { Q_INIT_RESOURCE(kalo_assign_images); }

namespace NSSyncAssign {

void registerImages()
{
    // The static is initialised once by the comma expression, so the resources are registered on
    // the first call only, however many pages are built.
    static const bool registered = (initAssignImages(), true);
    Q_UNUSED(registered);
}

namespace {

// The same colour fills the page, the page widget, the grid frames, the scroll areas and the
// fillers.
const QColor kBackground(58, 58, 71);
// The header takes the top 33 pixels of each middle frame. The grid, its lines and every rowTop
// result are offset by it.
constexpr int kHeaderHeight = 33;

QPixmap image(const char *name) { return NS_Utilities::loadPixmap(QString::fromLatin1(name)); }

// Without autoFillBackground, a child widget does not paint its palette's Window colour, so both
// helpers set it.
void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setBackgroundImage(QWidget *widget, const char *name)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, image(name));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

template <typename T>
T *make(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The picture is the label's Window brush, not its pixmap, so it fills the whole geometry behind
// any text.
QLabel *imageLabel(QWidget *parent, const char *name, const char *picture, const QRect &geometry)
{
    auto *label = make<QLabel>(parent, name);
    label->setGeometry(geometry);
    setBackgroundImage(label, picture);
    return label;
}

// The combined image holds three states. NoFocus keeps clicks from taking keyboard focus away from
// a grid.
COnOffButton *filmButton(QWidget *parent, const QString &name, const char *picture, const QRect &geometry)
{
    auto *button = new COnOffButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCombinedImage(image(picture));
    button->setnSubImages(3);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// The grid layout's rows are: 0 spacer, 1 input logo, 2 input row, 3 spacer, 4 split, 5 spacer, 6
// output logo, 7 output row, 8 expanding spacer.
AssignPage::AssignPage(const PageShape &shape, IGenericEditorPluginInterface *addOn, QWidget *parent,
                       const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_shape(shape), m_addOn(addOn)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : shape.formName));
    setMinimumSize(shape.minimum);
    setMaximumSize(shape.maximum);
    setBackground(this, kBackground);
    setWindowTitle(tr(shape.caption));

    auto *top = new QGridLayout(this);
    top->setObjectName(QString::fromLatin1(shape.topLayout));
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    m_pageWidget = make<QWidget>(this, "page");
    m_pageWidget->setMaximumSize(1095, 530);
    setBackground(m_pageWidget, kBackground);
    top->addWidget(m_pageWidget, 0, 0);

    auto *grid = new QGridLayout(m_pageWidget);
    grid->setObjectName(QString::fromLatin1(shape.pageLayout));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    // The output section is built before the input one, but each goes into its own m_sections
    // slot.
    buildSection(1, shape.output);
    buildSection(0, shape.input);
    for (int s = 0; s < 2; ++s) {
        // Section 0 (input) takes rows 1 and 2, and section 1 (output) takes rows 6 and 7. Each
        // row is followed in column 4 by a spacer that absorbs extra width.
        const int row = s == 0 ? 1 : 6;
        grid->addWidget(m_sections[s].logo, row, 1, 1, 2);
        grid->addLayout(m_sections[s].row, row + 1, 0, 1, 4);
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), row + 1, 4);
    }
    auto *split = imageLabel(m_pageWidget, shape.split, "kalo_dcamga_dcag_split_bak.png", QRect(0, 0, 100, 8));
    split->setMinimumWidth(0);
    split->setMaximumWidth(32767);
    split->setFixedHeight(8);
    grid->addWidget(split, 4, 0, 1, 5);
    // Rows 0, 3 and 5 get fixed 6-pixel gaps. Row 8 grows, keeping the content at the top.
    for (int row : {0, 3, 5, 8})
        grid->addItem(new QSpacerItem(20, row == 8 ? 20 : 6, QSizePolicy::Minimum,
                                      row == 8 ? QSizePolicy::Expanding : QSizePolicy::Fixed),
                      row, 0);
    // Never resizes below the layout's minimum size hint.
    resize(shape.initial.expandedTo(minimumSizeHint()));
    // The input grid takes the keyboard focus first.
    inputGrid()->setFocus();
}

void AssignPage::buildSection(int index, const SectionShape &shape)
{
    Section &section = m_sections[index];
    auto *row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(shape.layout));
    row->setSpacing(0);
    section.row = row;

    // Left: group controls over the numbers picture.
    section.groupFrame = make<QFrame>(m_pageWidget, shape.group);
    setBackgroundImage(section.groupFrame, shape.groupImage);
    row->addWidget(section.groupFrame, 0, Qt::AlignTop); // level with the grid, not with its scroll bar

    // Middle: header, grid and its lines (and the mute-safe row), scrolled together.
    auto *frame = make<QFrame>(m_pageWidget, shape.gridFrame);
    setBackground(frame, kBackground);
    // With an address, the header is a two-state bound display. Without one, it is a plain
    // picture.
    if (shape.labelAddress) {
        auto *header = make<StateDisplayWidget>(frame, shape.label);
        header->setCombinedImage(image(shape.labelImage));
        header->setnSubImages(2);
        header->setNamedAddress(QString::fromLatin1(shape.labelAddress));
        header->setGeometry(0, 0, shape.width, kHeaderHeight);
    } else {
        imageLabel(frame, shape.label, shape.labelImage, QRect(0, 0, shape.width, kHeaderHeight));
    }
    section.grid = make<CGrid>(frame, shape.grid);
    // The grid is 2 pixels narrower than the frame, which leaves room for the right edge line at x
    // width − 2.
    section.grid->setGeometry(0, kHeaderHeight, shape.width - 2, 118);
    section.grid->setBallImg(image(shape.ballImage));
    section.grid->setHorCount(shape.rows);
    section.grid->setVerCount(shape.columns);
    // The grid's own start is kept when the shape asks for 1.
    if (shape.groupIndexStart != 1)
        section.grid->setGroupIndexStart(shape.groupIndexStart);
    section.grid->setFocusPolicy(Qt::ClickFocus);
    section.grid->setNamedAddress(QString::fromLatin1(shape.gridAddress));
    // The grid sizes itself to its cells; the rest of the section follows its height.
    const int gridHeight = section.grid->height();
    // The grid height is read only after the counts are set. For example, a grid 118 high gives 33
    // + 118 + 18 = 169 with a mute-safe row, or 33 + 118 + 3 = 154 with only the bottom line.
    const int frameHeight = kHeaderHeight + gridHeight + (shape.safeGroup ? 18 : 3);
    section.groupFrame->setFixedSize(81, frameHeight);
    imageLabel(frame, shape.rightLine, shape.rightLineImage, QRect(shape.width - 2, kHeaderHeight, 2, gridHeight));
    if (shape.bottomLine)
        imageLabel(frame, shape.bottomLine, shape.bottomImage, QRect(0, kHeaderHeight + gridHeight, shape.width, 3));
    if (shape.safeGroup) {
        auto *safe = make<QFrame>(frame, shape.safeGroup);
        safe->setGeometry(0, kHeaderHeight + gridHeight, shape.width, 18);
        setBackgroundImage(safe, shape.safeImage);
        // The group is non-exclusive, so each column's safe switch toggles on its own. Ids are
        // column indices, and safeNames() must return at least `columns` names for at(c).
        auto *ids = new QButtonGroup(safe);
        ids->setObjectName(QString::fromLatin1(shape.safeGroup));
        ids->setExclusive(false);
        for (int c = 0; c < shape.columns; ++c) {
            const int x = section.grid->cellLeft(c);
            auto *button = filmButton(safe, shape.safeNames().at(c), "kalo_dcamga_mutg_nsw_on.png",
                                      QRect(x, 2, 13, 13));
            ids->addButton(button, c);
        }
    }

    // The scroll view takes the frame's place in the row; only the middle part scrolls.
    section.scroll = new QScrollArea(m_pageWidget);
    section.scroll->setObjectName(QString::fromLatin1(shape.gridFrame) + QLatin1String("ScrollView"));
    section.scroll->setFrameShape(QFrame::NoFrame);
    section.scroll->setLineWidth(0);
    // With vertical scrolling off, the fixed height adds the horizontal bar's height so that the
    // whole frame stays visible.
    section.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    section.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The frame is sized before setWidget, and the scroll area keeps it at that size.
    frame->setFixedSize(shape.width, frameHeight);
    section.scroll->setWidget(frame);
    section.scroll->setFixedHeight(frameHeight + section.scroll->horizontalScrollBar()->sizeHint().height());
    section.scroll->setMaximumWidth(shape.width);
    setBackground(section.scroll, kBackground);
    row->addWidget(section.scroll, 1, Qt::AlignTop);
    // kbCursorMoved finds the grid that moved through sender().
    connect(section.grid, &CGrid::kbCursorMoved, this, &AssignPage::kbCursorMoved);

    // Right: one clear button per grid row.
    auto *right = make<QFrame>(m_pageWidget, shape.rightFrame);
    right->setFixedSize(42, frameHeight);
    auto *clear = make<QFrame>(right, shape.clearGroup);
    // The group runs from 2 pixels above the first button to 2 below the last. With 15-pixel
    // buttons, its height is rowTop(last) − rowTop(0) + 15 + 2 + 2.
    clear->setGeometry(0, rowTop(index, 0) - 2, 42, rowTop(index, shape.rows - 1) - rowTop(index, 0) + 19);
    setBackgroundImage(clear, shape.clearImage);
    auto *clearIds = new QButtonGroup(clear);
    clearIds->setObjectName(QString::fromLatin1(shape.clearGroup));
    // Buttons are named prefix plus 1 to rows, but their ids count from 0. That id reaches the
    // clear slot as the grid row index.
    for (int k = 0; k < shape.rows; ++k) {
        auto *button = filmButton(clear, QString::fromLatin1(shape.clearPrefix) + QString::number(k + 1),
                                  "kalo_dcamga_dcamute_psw_clear.png",
                                  QRect(1, rowTop(index, k) - rowTop(index, 0) + 2, 40, 15));
        // Undo is turned off for these buttons.
        button->setUndoEnable(false);
        clearIds->addButton(button, k);
    }
    // idClicked passes the row index. Input rows go to clearInputGrid and output rows to
    // clearOutputGrid, and both ask for confirmation in clearRow.
    connect(clearIds, &QButtonGroup::idClicked, this, index == 0 ? &AssignPage::clearInputGrid : &AssignPage::clearOutputGrid);
    row->addWidget(right, 0, Qt::AlignTop);
    if (shape.filler) {
        auto *filler = make<QFrame>(m_pageWidget, shape.filler);
        filler->setMinimumWidth(0);
        filler->setMaximumWidth(436);
        filler->setFixedHeight(80);
        setBackground(filler, kBackground);
        row->addWidget(filler);
    }
    // An empty rectangle is passed because the page's grid layout places the logo. Only its size
    // is fixed here.
    section.logo = imageLabel(m_pageWidget, shape.display, shape.displayImage, QRect());
    section.logo->setFixedSize(shape.displaySize);
}

int AssignPage::rowTop(int section, int row) const
{
    // A side control of height 15 centred on the grid's row.
    const CGrid *grid = m_sections[section].grid;
    // Centres the control on the cell with integer division. For example, cellTop 10 and
    // cellBottom 29 give a height of 20, so the result is 33 + 10 + (20 − 15) / 2 = 45.
    return kHeaderHeight + grid->cellTop(row) + (grid->cellBottom(row) - grid->cellTop(row) + 1 - 15) / 2;
}

void AssignPage::clearRow(int section, int index)
{
    // Input row k is group k + 1. Output row k is outputFirstGroup + k.
    const int group = index + (section == 0 ? 1 : m_shape.outputFirstGroup);
    const QString text = tr(m_shape.clearText).arg(group);
    // No is both the default and the escape answer, so the row is cleared only on an explicit Yes.
    const auto answer = NS_Utilities::userDialogs()->question(m_pageWidget, tr("CONFIRMATION"), text,
                                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                                              QMessageBox::No);
    if (answer == QMessageBox::Yes)
        m_sections[section].grid->clearRow(index);
}

// The notified value is ignored. The grid's background is cleared and the grid repainted.
void AssignPage::updateInputGrid(int)
{
    inputGrid()->clearBG();
    inputGrid()->update();
}

void AssignPage::updateOutputGrid(int)
{
    outputGrid()->clearBG();
    outputGrid()->update();
}

// If sender() matches no grid, as in a direct call, nothing scrolls.
void AssignPage::kbCursorMoved(int x, int y)
{
    for (const Section &section : m_sections) {
        if (sender() != section.grid)
            continue;
        QRect cell;
        section.grid->index2PixelRect(QPoint(x, y), cell);
        // The cell centre is mapped into the scrolled frame's coordinates. ensureVisible then
        // keeps a margin of two cells on each side.
        const QPoint centre = section.grid->mapTo(section.scroll->widget(), cell.center());
        section.scroll->ensureVisible(centre.x(), centre.y(), 2 * cell.width(), 2 * cell.height());
        return;
    }
}

// Saving, loading and executing are all reported as not implemented.
HRes AssignPage::ppd_save(QVariant *) { return E_NOTIMPL; }
HRes AssignPage::ppd_load(const QVariant *) { return E_NOTIMPL; }
HRes AssignPage::EX_execute() { return E_NOTIMPL; }

HRes AssignPage::EX_module(IGenericEditorPluginInterface **out)
{
    return NSAddOnObject::handOutAddOn(m_addOn, out);
}

HRes AssignPage::EX_postInitialize(IMemAPI *api)
{
    // A null API, or the one already bound, changes nothing. This keeps repeated calls from
    // creating the notifiers a second time.
    if (!api || api == m_api)
        return S_OK;
    m_api = api;
    // Extras are bound before the page widget is assigned to the server.
    bindExtras(*api);
    api->MAPI_assignServer(m_pageWidget, 0);
    for (int s = 0; s < 2; ++s) {
        const SectionShape &shape = s == 0 ? m_shape.input : m_shape.output;
        const char *slot = s == 0 ? SLOT(updateInputGrid(int)) : SLOT(updateOutputGrid(int));
        // Walks each section's null-terminated address list, and notifiedChannels needs one count
        // per address. A count of n creates one notifier for each channel from 0 to n − 1, each
        // calling that section's update slot.
        for (int e = 0; shape.notified[e]; ++e)
            for (int c = 0; c < shape.notifiedChannels[e]; ++c)
                CSimpleNotifier::Create(*api, this, QString::fromLatin1(shape.notified[e]), c, slot);
    }
    return S_OK;
}

} // namespace NSSyncAssign
