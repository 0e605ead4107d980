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

static void initAssignImages() { Q_INIT_RESOURCE(kalo_assign_images); }

namespace NSSyncAssign {

void registerImages()
{
    static const bool registered = (initAssignImages(), true);
    Q_UNUSED(registered);
}

namespace {

const QColor kBackground(58, 58, 71);
constexpr int kHeaderHeight = 33;

QPixmap image(const char *name) { return NS_Utilities::loadPixmap(QString::fromLatin1(name)); }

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

QLabel *imageLabel(QWidget *parent, const char *name, const char *picture, const QRect &geometry)
{
    auto *label = make<QLabel>(parent, name);
    label->setGeometry(geometry);
    setBackgroundImage(label, picture);
    return label;
}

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

AssignPage::AssignPage(const PageSpec &spec, IGenericEditorPluginInterface *addOn, QWidget *parent,
                       const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_spec(spec), m_addOn(addOn)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : spec.formName));
    setMinimumSize(spec.minimum);
    setMaximumSize(spec.maximum);
    setBackground(this, kBackground);
    setWindowTitle(tr(spec.caption));

    auto *top = new QGridLayout(this);
    top->setObjectName(QString::fromLatin1(spec.topLayout));
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    m_pageWidget = make<QWidget>(this, "page");
    m_pageWidget->setMaximumSize(1095, 530);
    setBackground(m_pageWidget, kBackground);
    top->addWidget(m_pageWidget, 0, 0);

    auto *grid = new QGridLayout(m_pageWidget);
    grid->setObjectName(QString::fromLatin1(spec.pageLayout));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    buildSection(1, spec.output);
    buildSection(0, spec.input);
    for (int s = 0; s < 2; ++s) {
        const int row = s == 0 ? 1 : 6;
        grid->addWidget(m_sections[s].logo, row, 1, 1, 2);
        grid->addLayout(m_sections[s].row, row + 1, 0, 1, 4);
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), row + 1, 4);
    }
    auto *split = imageLabel(m_pageWidget, spec.split, "kalo_dcamga_dcag_split_bak.png", QRect(0, 0, 100, 8));
    split->setMinimumWidth(0);
    split->setMaximumWidth(32767);
    split->setFixedHeight(8);
    grid->addWidget(split, 4, 0, 1, 5);
    for (int row : {0, 3, 5, 8})
        grid->addItem(new QSpacerItem(20, row == 8 ? 20 : 6, QSizePolicy::Minimum,
                                      row == 8 ? QSizePolicy::Expanding : QSizePolicy::Fixed),
                      row, 0);
    resize(spec.initial.expandedTo(minimumSizeHint()));
    // The input grid takes the keyboard focus first.
    inputGrid()->setFocus();
}

void AssignPage::buildSection(int index, const SectionSpec &spec)
{
    Section &section = m_sections[index];
    auto *row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(spec.layout));
    row->setSpacing(0);
    section.row = row;

    // Left: group controls over the numbers picture.
    section.groupFrame = make<QFrame>(m_pageWidget, spec.group);
    setBackgroundImage(section.groupFrame, spec.groupImage);
    row->addWidget(section.groupFrame);

    // Middle: header, grid and its lines (and the mute-safe row), scrolled together.
    auto *frame = make<QFrame>(m_pageWidget, spec.gridFrame);
    setBackground(frame, kBackground);
    if (spec.labelAddress) {
        auto *header = make<StateDisplayWidget>(frame, spec.label);
        header->setCombinedImage(image(spec.labelImage));
        header->setnSubImages(2);
        header->setNamedAddress(QString::fromLatin1(spec.labelAddress));
        header->setGeometry(0, 0, spec.width, kHeaderHeight);
    } else {
        imageLabel(frame, spec.label, spec.labelImage, QRect(0, 0, spec.width, kHeaderHeight));
    }
    section.grid = make<CGrid>(frame, spec.grid);
    section.grid->setGeometry(0, kHeaderHeight, spec.width - 2, 118);
    section.grid->setBallImg(image(spec.ballImage));
    section.grid->setHorCount(spec.rows);
    section.grid->setVerCount(spec.columns);
    if (spec.groupIndexStart != 1)
        section.grid->setGroupIndexStart(spec.groupIndexStart);
    section.grid->setFocusPolicy(Qt::ClickFocus);
    section.grid->setNamedAddress(QString::fromLatin1(spec.gridAddress));
    // The grid sizes itself to its cells; the rest of the section follows its height.
    const int gridHeight = section.grid->height();
    const int frameHeight = kHeaderHeight + gridHeight + (spec.safeGroup ? 18 : 3);
    section.groupFrame->setFixedSize(81, frameHeight);
    imageLabel(frame, spec.rightLine, spec.rightLineImage, QRect(spec.width - 2, kHeaderHeight, 2, gridHeight));
    if (spec.bottomLine)
        imageLabel(frame, spec.bottomLine, spec.bottomImage, QRect(0, kHeaderHeight + gridHeight, spec.width, 3));
    if (spec.safeGroup) {
        auto *safe = make<QFrame>(frame, spec.safeGroup);
        safe->setGeometry(0, kHeaderHeight + gridHeight, spec.width, 18);
        setBackgroundImage(safe, spec.safeImage);
        auto *ids = new QButtonGroup(safe);
        ids->setObjectName(QString::fromLatin1(spec.safeGroup));
        ids->setExclusive(false);
        for (int c = 0; c < spec.columns; ++c) {
            const int x = section.grid->cellLeft(c);
            auto *button = filmButton(safe, spec.safeNames().at(c), "kalo_dcamga_mutg_nsw_on.png",
                                      QRect(x, 2, 13, 13));
            ids->addButton(button, c);
        }
    }

    // The scroll view takes the frame's place in the row; only the middle part scrolls.
    section.scroll = new QScrollArea(m_pageWidget);
    section.scroll->setObjectName(QString::fromLatin1(spec.gridFrame) + QLatin1String("ScrollView"));
    section.scroll->setFrameShape(QFrame::NoFrame);
    section.scroll->setLineWidth(0);
    section.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    section.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frame->setFixedSize(spec.width, frameHeight);
    section.scroll->setWidget(frame);
    section.scroll->setFixedHeight(frameHeight + section.scroll->horizontalScrollBar()->sizeHint().height());
    section.scroll->setMaximumWidth(spec.width);
    setBackground(section.scroll, kBackground);
    row->addWidget(section.scroll, 1);
    connect(section.grid, &CGrid::kbCursorMoved, this, &AssignPage::kbCursorMoved);

    // Right: one clear button per grid row.
    auto *right = make<QFrame>(m_pageWidget, spec.rightFrame);
    right->setFixedSize(42, frameHeight);
    auto *clear = make<QFrame>(right, spec.clearGroup);
    clear->setGeometry(0, rowTop(index, 0) - 2, 42, rowTop(index, spec.rows - 1) - rowTop(index, 0) + 19);
    setBackgroundImage(clear, spec.clearImage);
    auto *clearIds = new QButtonGroup(clear);
    clearIds->setObjectName(QString::fromLatin1(spec.clearGroup));
    for (int k = 0; k < spec.rows; ++k) {
        auto *button = filmButton(clear, QString::fromLatin1(spec.clearPrefix) + QString::number(k + 1),
                                  "kalo_dcamga_dcamute_psw_clear.png",
                                  QRect(1, rowTop(index, k) - rowTop(index, 0) + 2, 40, 15));
        button->setUndoEnable(false);
        clearIds->addButton(button, k);
    }
    connect(clearIds, &QButtonGroup::idClicked, this, index == 0 ? &AssignPage::clearInputGrid : &AssignPage::clearOutputGrid);
    row->addWidget(right);
    if (spec.filler) {
        auto *filler = make<QFrame>(m_pageWidget, spec.filler);
        filler->setMinimumWidth(0);
        filler->setMaximumWidth(436);
        filler->setFixedHeight(80);
        setBackground(filler, kBackground);
        row->addWidget(filler);
    }
    section.logo = imageLabel(m_pageWidget, spec.display, spec.displayImage, QRect());
    section.logo->setFixedSize(spec.displaySize);
}

int AssignPage::rowTop(int section, int row) const
{
    // A side control of height 15 centred on the grid's row.
    const CGrid *grid = m_sections[section].grid;
    return kHeaderHeight + grid->cellTop(row) + (grid->cellBottom(row) - grid->cellTop(row) + 1 - 15) / 2;
}

void AssignPage::clearRow(int section, int index)
{
    const int group = index + (section == 0 ? 1 : m_spec.outputFirstGroup);
    const QString text = tr(m_spec.clearText).arg(group);
    const auto answer = NS_Utilities::userDialogs()->question(m_pageWidget, tr("CONFIRMATION"), text,
                                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                                              QMessageBox::No);
    if (answer == QMessageBox::Yes)
        m_sections[section].grid->clearRow(index);
}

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

void AssignPage::kbCursorMoved(int x, int y)
{
    for (const Section &section : m_sections) {
        if (sender() != section.grid)
            continue;
        QRect cell;
        section.grid->index2PixelRect(QPoint(x, y), cell);
        const QPoint centre = section.grid->mapTo(section.scroll->widget(), cell.center());
        section.scroll->ensureVisible(centre.x(), centre.y(), 2 * cell.width(), 2 * cell.height());
        return;
    }
}

HRes AssignPage::ppd_save(QVariant *) { return E_NOTIMPL; }
HRes AssignPage::ppd_load(const QVariant *) { return E_NOTIMPL; }
HRes AssignPage::EX_execute() { return E_NOTIMPL; }

HRes AssignPage::EX_module(IGenericEditorPluginInterface **out)
{
    if (!out)
        return E_FAIL;
    *out = m_addOn;
    return m_addOn ? S_OK : E_FAIL;
}

HRes AssignPage::EX_postInitialize(IMemAPI *api)
{
    if (!api || api == m_api)
        return S_OK;
    m_api = api;
    bindExtras(*api);
    api->MAPI_assignServer(m_pageWidget, 0);
    for (int s = 0; s < 2; ++s) {
        const SectionSpec &spec = s == 0 ? m_spec.input : m_spec.output;
        const char *slot = s == 0 ? SLOT(updateInputGrid(int)) : SLOT(updateOutputGrid(int));
        for (int e = 0; spec.notified[e]; ++e)
            for (int c = 0; c < spec.notifiedChannels[e]; ++c)
                CSimpleNotifier::Create(*api, this, QString::fromLatin1(spec.notified[e]), c, slot);
    }
    return S_OK;
}

} // namespace NSSyncAssign
