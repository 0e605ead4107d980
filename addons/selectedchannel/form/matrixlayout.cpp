// NSSelectedChannel::matrixLayout: one send cell per grid place, its names, images and addresses, and the pair buttons.
#include "selectedchannel/form/matrixlayout.h"

#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtGui/QPalette>
#include <QtWidgets/QFrame>

namespace NSSelectedChannel {

namespace {

// Copied into the CGridLayout fields by the constructor: four cells to a line, 15 pixels between
// columns and 5 between lines. kHSpacing also decides where each pair button goes, left of its
// cell.
constexpr int kPerLine = 4;
constexpr int kHSpacing = 15;
constexpr int kVSpacing = 5;
// Pair buttons are square, 15 × 15, and use a two-frame strip.
constexpr int kPairButtonSize = 15;
// Highest cell index whose level dial also drives a matrix send. dialAddress gives every cell
// above it empty matrix parts.
constexpr int kMatrixSends = 8;

// Works on a copy of the given palette and returns it. The display keeps every role except text
// and background, which get the same colours as the Display rows of the selected-channel table.
QPalette displayPalette(QPalette palette)
{
    palette.setColor(QPalette::WindowText, QColor(165, 207, 211));
    palette.setColor(QPalette::Window, QColor(20, 30, 49));
    return palette;
}

// Used for COnOffButton and StateDisplayWidget, so T must offer both setnSubImages and
// setCombinedImage. The frame count goes in before the strip is loaded, the same order the
// table-built controls use.
template <class T>
void setStrip(T *control, const char *image, int frames)
{
    control->setnSubImages(frames);
    control->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(image)));
}

} // namespace

// Only fills the grid fields; no widget is made here. base is kept in m_userValue, and count cells
// are laid out row by row from origin.
matrixLayout::matrixLayout(QObject *parent, const QPoint &origin, int base, int count) : CGridLayout(parent)
{
    m_position = origin;
    m_userValue = base;
    m_count = count;
    m_perLine = kPerLine;
    m_hSpacing = kHSpacing;
    m_vSpacing = kVSpacing;
    m_rowMajor = true;
    m_start = QPoint(0, 0);
}

matrixLayout::~matrixLayout() = default;

// Four parts separated by ';'. Only the first part depends on n. The mix-to-matrix and
// stereo-to-matrix parts are the same for every cell, and the 08FE part is empty. For n = 3 the
// first part is FEkInputToMix/kMix3On.
QString matrixLayout::onAddress(int n)
{
    return QStringLiteral("FEkInputToMix/") + QStringLiteral("kMix%1On").arg(n) + QStringLiteral(";")
           + QStringLiteral("18FEkMixToMatrixOn/") + QStringLiteral("kToMatrixOn") + QStringLiteral(";")
           + QStringLiteral("08FE") + QStringLiteral(";") + QStringLiteral("04FEkStereoToMatrixOn/")
           + QStringLiteral("kToMatrixOn");
}

// Has only the input-to-mix part: n = 12 gives FEkInputToMix/kMix12Pos.
QString matrixLayout::preAddress(int n) { return QStringLiteral("FEkInputToMix/") + QStringLiteral("kMix%1Pos").arg(n); }

// For n = 9 the result is FEkInputToMix/kMix9Level;18FE;08FE;04FE. For n = 2 the 18FE and 04FE
// parts name kToMatrix2Level.
QString matrixLayout::dialAddress(int n)
{
    const QString mix = QStringLiteral("FEkInputToMix/") + QStringLiteral("kMix%1Level").arg(n);
    if (n > kMatrixSends)
        return mix + QStringLiteral(";18FE;08FE;04FE");
    return mix + QStringLiteral(";18FEkMixToMatrixLevel/") + QStringLiteral("kToMatrix%1Level").arg(n)
           + QStringLiteral(";08FE;04FEkStereoToMatrixLevel/") + QStringLiteral("kToMatrix%1Level").arg(n);
}

// Builds a 41 × 84 frame at position together with its children; n = number + base picks the
// names, the number picture and the addresses. mixDialCreated is emitted once the children exist
// but before their texts, addresses and dial image are set, so a receiver sees the cell
// unconfigured.
QWidget *matrixLayout::createWidget(QWidget *parent, QPoint &position, int number, int base)
{
    const int n = number + base;
    const QString suffix = QString::number(n);

    auto *cell = new QFrame(parent);
    cell->setObjectName(QStringLiteral("mixDialFrame_") + suffix);
    cell->setGeometry(position.x(), position.y(), kCellWidth, kCellHeight);
    cell->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    cell->setLineWidth(0);

    auto *numberFrame = new QFrame(cell);
    numberFrame->setObjectName(QStringLiteral("mixDialNumber_") + suffix);
    numberFrame->setGeometry(15, 0, 13, 9);
    numberFrame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    numberFrame->setLineWidth(0);
    QPalette numberPalette = numberFrame->palette();
    // The number picture is chosen by n: n = 5 loads kalo_slch_mix_num5.png as the frame's
    // background.
    numberPalette.setBrush(QPalette::Window, NS_Utilities::loadPixmap(QStringLiteral("kalo_slch_mix_num%1.png").arg(n)));
    numberFrame->setPalette(numberPalette);
    numberFrame->setAutoFillBackground(true);

    auto *on = new COnOffButton(cell, nullptr);
    on->setObjectName(QStringLiteral("onButton_") + suffix);
    on->setGeometry(1, 63, 41, 11);
    on->setHasDisableImage(true);
    on->setFocusPolicy(Qt::NoFocus);
    setStrip(on, "kalo_slch_nsw_on_orange.png", 4);

    auto *pre = new COnOffButton(cell, nullptr);
    pre->setObjectName(QStringLiteral("preButton_") + suffix);
    pre->setGeometry(1, 74, 41, 11);
    pre->setHasDisableImage(true);
    pre->setFocusPolicy(Qt::NoFocus);
    setStrip(pre, "kalo_slch_nsw_pre.png", 4);

    auto *background = new StateDisplayWidget(cell, nullptr);
    background->setObjectName(QStringLiteral("mixDialBG_") + suffix);
    background->setGeometry(2, 11, 39, 51);
    background->setLineWidth(0);
    setStrip(background, "kalo_slch_mix_dial_bak.png", 2);

    // The dial and its display are children of the background widget, so their geometry is
    // relative to it; the background sits at (2, 11) in the cell.
    auto *dial = new CDial(background, nullptr);
    dial->setObjectName(QStringLiteral("mixDial_") + suffix);
    dial->setGeometry(3, 14, 33, 31);
    dial->setTableId(3);
    // 62 frames; index 61, the last one, is shown when the dial is disabled.
    dial->setnSubImages(62);
    dial->setdisabledImageIndex(61);
    dial->setDisableAutoHide(true);
    dial->setFocusPolicy(Qt::ClickFocus);

    auto *display = new CLabelDisplay(background, nullptr);
    display->setObjectName(QStringLiteral("mixDialDisplay_") + suffix);
    display->setGeometry(1, 1, 37, 9);
    display->setPalette(displayPalette(display->palette()));
    display->setAutoFillBackground(true);
    display->setEditable(true);

    emit mixDialCreated(cell);

    on->setText(QString());
    on->setNamedAddress(onAddress(n));
    pre->setText(QString());
    pre->setNamedAddress(preAddress(n));
    dial->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kalo_slch_knb_mix_left.png")));
    dial->setNamedAddress(dialAddress(n));
    display->setText(QString());

    // Two-way link: the dial's text goes to the display, and a value typed into the editable
    // display goes back into the dial.
    connect(dial, &CDial::textualValueChange, display, &CLabelDisplay::setText);
    connect(display, &CLabelDisplay::valueChanged, dial, &CDial::acceptNum);

    // One pair button for each even number (cells 0, 2, 4 …). kHSpacing / 2 is 7 in integer
    // arithmetic, so for a cell at (610, 21) the button goes to (596, 56), centred on the cell's
    // 84-pixel height. The button is a child of parent, not of the cell.
    if (number % 2 == 0) {
        QPoint at(position.x() - kHSpacing / 2 - 7, position.y() + cell->height() / 2 - 7);
        emit pairCreated(createPairButton(parent, n + 1, at));
    }
    return cell;
}

// Gets only geometry, focus policy and strip here: no text and no address.
COnOffButton *matrixLayout::createPairButton(QWidget *parent, int, QPoint &position)
{
    auto *button = new COnOffButton(parent);
    button->setGeometry(position.x(), position.y(), kPairButtonSize, kPairButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    setStrip(button, "kalo_slch_nsw_pair.png", 2);
    return button;
}

} // namespace NSSelectedChannel
