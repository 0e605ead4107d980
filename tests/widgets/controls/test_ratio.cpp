// Every control of the library at device-pixel ratio 1 and 2 (the program runs once at each ratio):
// the same logical size and layout, finer detail at 2, and a disabled look told apart from the enabled one.
#include "common/testpaths.h"
#include "controlfixture.h"
#include "../../common/screenshot.h"

#include "utilities/widgethelpers.h"
#include "widgets/controls/c48v.h"
#include "widgets/controls/canimmenu.h"
#include "widgets/controls/ccompositeaux.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/cpixmapswitcher.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpulldownmenu.h"
#include "widgets/controls/cradiobutton.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/cslider.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/csurround.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/controls/ctimedisplay.h"
#include "widgets/controls/cvqtabwidget.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/controls/tcacheserver.h"
#include "widgets/controls/widgetfonts.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>

using namespace controltest;

namespace {

constexpr short kStrip = 3;

// The ratio this run shows, from the screen (QT_SCALE_FACTOR of the test's environment).
int ratio() { return qRound(qApp->devicePixelRatio()); }

QString galleryPath(const char *name, int r)
{
    return (kalotest::qpath("KALO_GALLERY_DIR") + QStringLiteral("/%1@%2x.png")).arg(QString::fromUtf8(name)).arg(r);
}

QPixmap image(const char *name) { return NS_Utilities::loadPixmap(QString::fromLatin1(name)); }

// Mean of the absolute channel differences of two images of one size, as a fraction of 255.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 1.0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * 255.0 * x.width() * x.height());
}

// The share of pixels of two images of one size that differ by more than `threshold` in a channel.
double differingShare(const QImage &a, const QImage &b, int threshold)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 1.0;
    qint64 count = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold
                || std::abs(qBlue(p) - qBlue(q)) > threshold)
                ++count;
        }
    }
    return double(count) / (double(x.width()) * x.height());
}

// The share of the aligned 2 × 2 pixel blocks of a ratio-2 picture whose pixels differ by more than
// 24 levels in a channel: zero for a ratio-1 picture doubled, above zero where edges fall inside a
// logical pixel (finer detail).
double detailShare(const QImage &picture)
{
    const QImage x = picture.convertToFormat(QImage::Format_RGB32);
    qint64 blocks = 0, detailed = 0;
    for (int row = 0; row + 1 < x.height(); row += 2) {
        for (int col = 0; col + 1 < x.width(); col += 2) {
            const QRgb p[4] = {x.pixel(col, row), x.pixel(col + 1, row), x.pixel(col, row + 1), x.pixel(col + 1, row + 1)};
            int spread = 0;
            for (int shift : {16, 8, 0}) {
                const auto level = [shift](QRgb c) { return int((c >> shift) & 0xFF); };
                const auto [lo, hi] = std::minmax({level(p[0]), level(p[1]), level(p[2]), level(p[3])});
                spread = std::max(spread, hi - lo);
            }
            ++blocks;
            if (spread > 24)
                ++detailed;
        }
    }
    return blocks ? double(detailed) / double(blocks) : 0.0;
}

// An editor window that offers the image cache, as the controls' windows do.
class CacheWindow : public QWidget, public TCacheServer
{
};

class Fixture;

// One control class with generated images: how to make it, the state to show, its logical size.
struct Look
{
    const char *name;
    std::function<QWidget *(QWidget &window, Fixture &f)> make;
    QSize size; // logical, at every ratio
    // Whether the ratio-2 picture can show more than the ratio-1 one doubled: not for images made
    // of whole-pixel rectangles only (a meter's segments), which double exactly.
    bool finerDetail = true;
};

void PrintTo(const Look &l, std::ostream *os) { *os << l.name; }

class Fixture : public ControlFixture
{
public:
    using ControlFixture::set;

protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        NS_Widgets::initWidgetLibrary();
        window = std::make_unique<CacheWindow>();
        window->resize(400, 300);
        // The editor's dark look: light ink on the window colour the images are drawn for.
        QPalette dark = window->palette();
        dark.setColor(QPalette::Window, QColor(0x2E, 0x30, 0x38));
        dark.setColor(QPalette::Button, QColor(0x2E, 0x30, 0x38));
        dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE8, 0xEE));
        dark.setColor(QPalette::ButtonText, QColor(0xE6, 0xE8, 0xEE));
        window->setPalette(dark);
    }
    void TearDown() override
    {
        window.reset();
        ControlFixture::TearDown();
    }
    // Makes the control, binds the window to the test strip, shows it and settles its look.
    QWidget *show(const Look &look)
    {
        QWidget *control = look.make(*window, *this);
        control->move(4, 4);
        EXPECT_EQ(api().MAPI_assignServer(window.get(), kStrip), S_OK);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The pointer rests in the window's far corner, over no control.
        QTest::mouseMove(window.get(), QPoint(window->width() - 2, window->height() - 2));
        QCoreApplication::processEvents();
        return control;
    }
    static QImage grabOf(QWidget *control)
    {
        QCoreApplication::processEvents();
        return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    std::unique_ptr<CacheWindow> window;
};

// A dial on the test strip's fader with a generated knob of `rows` frames (disabledRow -1: none).
QWidget *makeKnob(QWidget &w, const char *name, int rows, int disabledRow)
{
    auto *dial = new CDial(&w, "dial");
    dial->setCombinedImage(image(name));
    dial->setnSubImages(rows);
    dial->setdisabledImageIndex(disabledRow);
    dial->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
    return dial;
}

// An on/off button on the test strip's cascade with the generated four-row "ON" button.
QWidget *makeSwitch(QWidget &w, Fixture &)
{
    auto *button = new COnOffButton(&w, "onoff");
    button->setCombinedImage(image("kalo_gen_nsw_on.png"));
    button->setnSubImages(4);
    button->setNamedAddress(QStringLiteral("FEkBackupSlotCascade/kSlotCascade"));
    return button;
}

const QList<Look> &looks()
{
    static const QList<Look> table{
        {"CDial", [](QWidget &w, Fixture &) { return makeKnob(w, "kalo_gen_knb_62.png", 62, 61); }, {42, 40}},
        {"CDialFocus",
         [](QWidget &w, Fixture &) {
             auto *dial = new CDial(&w, "dial");
             dial->setCombinedImage(image("kalo_gen_knb_focus.png"));
             dial->setnSubImages(20);
             dial->setnImageCategories(2);
             dial->setdisabledImageIndex(0);
             dial->setCurrentImage(1);
             dial->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
             return dial;
         },
         {28, 28}},
        {"C48VDial",
         [](QWidget &w, Fixture &) {
             auto *dial = new C48VDial(&w, "gain");
             dial->setCombinedImage(image("kalo_gen_knb_center_31.png"));
             dial->setnSubImages(31);
             dial->setNamedAddress(QStringLiteral("FEkInputPhase/kPhase"));
             dial->setXtraInfo(QStringLiteral("kXR412/kXR412Gain1"));
             return dial;
         },
         {28, 28}},
        {"COnOffButton", makeSwitch, {40, 16}},
        {"COnOffButtonTwoColumns",
         [](QWidget &w, Fixture &) {
             auto *button = new COnOffButton(&w, "ab");
             button->setCombinedImage(image("kalo_gen_nsw_ab.png"));
             button->setnSubImages(4);
             button->setnImageCategories(2);
             button->setCurrentImage(1);
             button->setNamedAddress(QStringLiteral("FEkBackupSlotCascade/kSlotCascade"));
             return button;
         },
         {40, 11}},
        {"CSelectButton",
         [](QWidget &w, Fixture &) {
             auto *button = new CSelectButton(&w, "select");
             button->setCombinedImage(image("kalo_gen_nsw_pair.png"));
             button->setnSubImages(2);
             button->setNamedAddress(QStringLiteral("F6kBackupKeySelect/kKeySelectSelCh"));
             return button;
         },
         {25, 37}},
        {"C48V",
         [](QWidget &w, Fixture &f) {
             EXPECT_EQ(f.set(NS_LibMap::kXR412Host, NS_LibMap::P_kXR412Host::kXR412HostID, 0, 0), S_OK);
             auto *phantom = new C48V(&w, "phantom");
             phantom->setCombinedImage(image("kalo_gen_nsw_on.png"));
             phantom->setnSubImages(4);
             phantom->setNamedAddress(QStringLiteral("FEkInputPhase/kPhase"));
             phantom->setXtraInfo(QStringLiteral("kXR412/kXR412Phantom1"));
             return phantom;
         },
         {40, 16}},
        {"CRadioButton",
         [](QWidget &w, Fixture &) {
             auto *radio = new CRadioButton(&w, "radio");
             radio->setOnState(NS_Utilities::loadPixmap(QStringLiteral("kalo_005.png")));
             radio->setOffState(NS_Utilities::loadPixmap(QStringLiteral("kalo_006.png")));
             return radio;
         },
         {44, 13}},
        {"CPixmapSwitcher",
         [](QWidget &w, Fixture &) {
             auto *switcher = new CPixmapSwitcher(&w, "switcher");
             switcher->setCombinedImage(image("kalo_gen_txt_title.png"));
             switcher->setnSubImages(2);
             switcher->setCurrentImage(1);
             switcher->ensurePolished();
             return switcher;
         },
         {94, 10}},
        {"StateDisplayWidget",
         [](QWidget &w, Fixture &) {
             auto *lamp = new StateDisplayWidget(&w, "state");
             lamp->setCombinedImage(image("kalo_gen_lmp_state.png"));
             lamp->setnSubImages(3);
             lamp->setNamedAddress(QStringLiteral("FEkInputOn/kChannelOn"));
             return lamp;
         },
         {10, 10}},
        {"CStateDisplayMulti",
         [](QWidget &w, Fixture &f) {
             EXPECT_EQ(f.set(NS_LibMap::kInputDCA, NS_LibMap::P_kInputDCA::kDCAAssign, kStrip, 0x55), S_OK);
             auto *lamps = new CStateDisplayMulti(&w, "lamps");
             lamps->setImgOnList(image("kalo_gen_lmt_level.png"));
             lamps->setImgOffList(image("kalo_gen_bak_level.png"));
             lamps->setTtlNumber(8);
             lamps->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign"));
             return lamps;
         },
         {11, 121},
         false},
        {"CPullDownMenu",
         [](QWidget &w, Fixture &) {
             auto *menu = new CPullDownMenu(&w, "pulldown");
             menu->setCombinedImage(image("kalo_gen_txt_onoff.png"));
             menu->setnSubImages(2);
             menu->setMenuItemList(QStringLiteral("OFF;ON"));
             menu->setCurrentImage(1);
             return menu;
         },
         {30, 12}},
        {"CFader",
         [](QWidget &w, Fixture &) {
             auto *fader = new CFader(&w, "fader");
             fader->setThumbImage(image("kalo_gen_fader_knob.png"));
             fader->setnSubImages(2);
             fader->setFixedSize(21, 160);
             fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
             return fader;
         },
         {21, 160}},
        {"CGrid",
         [](QWidget &w, Fixture &f) {
             EXPECT_EQ(f.set(NS_LibMap::kInputDCA, NS_LibMap::P_kInputDCA::kDCAAssign, 0, 0x05), S_OK);
             EXPECT_EQ(f.set(NS_LibMap::kInputDCA, NS_LibMap::P_kInputDCA::kDCAAssign, 1, 0x0A), S_OK);
             auto *grid = new CGrid(&w, "grid");
             grid->setVerCount(4);
             grid->setHorCount(4);
             grid->setBallImg(image("kalo_gen_ball.png"));
             grid->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign"));
             return grid;
         },
         {0, 0}},
        {"CLabelDisplay",
         [](QWidget &w, Fixture &) {
             auto *label = new CLabelDisplay(&w, "label");
             label->setcombinedImage(image("kalo_gen_bak_pair.png"));
             label->setnSubImages(2);
             label->setFixedSize(60, 7);
             label->setText(QStringLiteral("Label"));
             return label;
         },
         {60, 7}},
        {"CCompositeAux",
         [](QWidget &w, Fixture &) {
             auto *strip = new CCompositeAux(&w, "sends");
             strip->resize(120, 60);
             strip->setAddrMode(CCompositeAux::eInputs);
             strip->setNumChildren(4);
             strip->setThumbImage(image("kalo_gen_lmt_horizontal.png"));
             strip->setOffPostFader(image("kalo_gen_lmt_horizontal.png"));
             strip->setOffPreFader(image("kalo_gen_lmt_horizontal.png"));
             strip->setOnPreFader(image("kalo_gen_lmt_horizontal.png"));
             strip->setPixmap(image("kalo_gen_bak_panel.png"));
             strip->setHeaderHeight(20);
             strip->setLayerList(QStringLiteral("40"));
             strip->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
             return strip;
         },
         {120, 60}},
        {"CVQTabWidget",
         [](QWidget &w, Fixture &) {
             auto *tabs = new CVQTabWidget(&w, "tabs");
             tabs->setTabWidth(60);
             tabs->setTitleString(QStringLiteral("ONE;TWO"));
             tabs->resize(160, 80);
             return tabs;
         },
         {160, 80}},
        {"CTextSlider",
         [](QWidget &w, Fixture &) {
             auto *slider = new CTextSlider(&w, "text");
             slider->resize(50, 16);
             slider->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
             return slider;
         },
         {50, 16}},
        {"CPopup",
         [](QWidget &w, Fixture &) {
             auto *popup = new CPopup(&w, "popup");
             popup->resize(60, 16);
             popup->setLabels(QStringLiteral("ONE;TWO"));
             popup->setNamedAddress(QStringLiteral("FEkBackupSlotCascade/kSlotCascade"));
             return popup;
         },
         {60, 16}},
        {"CHotspotLabel",
         [](QWidget &w, Fixture &) {
             auto *label = new CHotspotLabel(&w, "hotspot");
             label->setFixedSize(60, 14);
             label->setText(QStringLiteral("Hot spot"));
             return label;
         },
         {60, 14}},
        {"CAnimMenu",
         [](QWidget &w, Fixture &) {
             auto *menu = new CAnimMenu(&w, "menu");
             menu->setCloseImage(image("kalo_gen_txt_title.png"));
             menu->setMoveImage(image("kalo_gen_txt_title.png"));
             menu->setOpenImage(image("kalo_gen_txt_title.png"));
             return menu;
         },
         {94, 20}},
        {"CTimeDisplay",
         [](QWidget &w, Fixture &) {
             auto *display = new CTimeDisplay(&w, "time");
             display->resize(display->sizeHint());
             return display;
         },
         {}},
        {"CNameEditor",
         [](QWidget &w, Fixture &) {
             auto *editor = new CNameEditor(&w);
             editor->resize(80, 18);
             editor->setText(QStringLiteral("Name"));
             return editor;
         },
         {80, 18}},
        {"CTabWidget",
         [](QWidget &w, Fixture &) {
             auto *tabs = new CTabWidget(&w, "plaintabs");
             tabs->addTab(new QWidget, QStringLiteral("ONE"));
             tabs->addTab(new QWidget, QStringLiteral("TWO"));
             tabs->setFixedSize(160, 80);
             return tabs;
         },
         {160, 80}},
    };
    return table;
}

// After the run, when screenshots are asked for, one sheet for a reader: every control's picture of
// each ratio run so far, side by side and enlarged to four times its logical size (controls-sheet.png
// in the screenshot folder). A tool, not a test: scripts/screenshots.sh asks for it.
class GallerySheet : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (testcommon::screenshotFolder().isEmpty())
            return;
        constexpr int kZoom = 4, kLabel = 220, kGap = 12;
        QList<QPair<QString, QList<QImage>>> rows;
        QSize sheet(0, kGap);
        for (const Look &look : looks()) {
            QList<QImage> pictures;
            int width = kLabel;
            int height = 16;
            for (int r : {1, 2}) {
                QImage picture(galleryPath(look.name, r));
                if (picture.isNull())
                    continue;
                picture.setDevicePixelRatio(1.0); // the reader tags a "@2x" file with ratio 2
                pictures.append(picture.scaled(picture.size() * kZoom / r, Qt::IgnoreAspectRatio,
                                               Qt::FastTransformation));
                width += pictures.last().width() + kGap;
                height = std::max(height, pictures.last().height());
            }
            rows.append({QString::fromUtf8(look.name), pictures});
            sheet = QSize(std::max(sheet.width(), width), sheet.height() + height + kGap);
        }
        QImage out(sheet, QImage::Format_RGB32);
        out.fill(QColor(0x20, 0x22, 0x28));
        QPainter painter(&out);
        painter.setPen(QColor(0xE6, 0xE8, 0xEE));
        int y = kGap;
        for (const auto &[name, pictures] : rows) {
            int x = kLabel, height = 16;
            painter.drawText(QRect(8, y, kLabel - 16, 16), Qt::AlignLeft | Qt::AlignTop, name);
            for (const QImage &picture : pictures) {
                painter.drawImage(QPoint(x, y), picture);
                x += picture.width() + kGap;
                height = std::max(height, picture.height());
            }
            y += height + kGap;
        }
        painter.end();
        testcommon::saveScreenshot(out, QStringLiteral("controls-sheet"));
    }
};
const auto *const gallerySheet = ::testing::AddGlobalTestEnvironment(new GallerySheet);

class Ratio : public Fixture, public ::testing::WithParamInterface<Look>
{
};

// At ratio 1 the control's picture goes into the gallery; at ratio 2 it is compared with that one:
// the same logical size, the image at the same logical place (the ratio-2 picture taken down to the
// logical size looks like the ratio-1 picture), and more detail than a ratio-1 picture doubled (edges
// inside the 2 × 2 blocks of one logical pixel).
TEST_P(Ratio, SameLogicalLayoutAndFinerDetail)
{
    const Look &look = GetParam();
    QWidget *control = show(look);
    if (!look.size.isEmpty()) {
        EXPECT_EQ(control->size(), look.size);
    }
    const QImage shown = grabOf(control);
    EXPECT_EQ(shown.size(), control->size() * ratio());
    ASSERT_TRUE(QDir().mkpath(kalotest::qpath("KALO_GALLERY_DIR")));
    ASSERT_TRUE(shown.save(galleryPath(look.name, ratio())));
    if (ratio() == 1)
        return;

    ASSERT_EQ(ratio(), 2);
    const QImage plain(galleryPath(look.name, 1));
    ASSERT_FALSE(plain.isNull()) << "the ratio-1 run writes " << galleryPath(look.name, 1).toStdString();
    ASSERT_EQ(control->size(), plain.size()) << "logical size as at ratio 1";
    const QImage down = shown.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(down, plain), 0.05) << "the ratio-2 picture taken down differs from the ratio-1 one";
    if (!look.finerDetail)
        return;
    EXPECT_GT(detailShare(shown), 0.005) << "the ratio-2 picture is a ratio-1 picture doubled";
}

INSTANTIATE_TEST_SUITE_P(EveryControl, Ratio, ::testing::ValuesIn(looks()),
                         [](const ::testing::TestParamInfo<Look> &info) { return std::string(info.param.name); });

// --- hit areas in logical pixels --------------------------------------------------------------------

class HitArea : public Fixture
{
};

// A drag turns the dial about the centre of the knob it draws: a quarter turn clockwise from the
// top moves a centred value by a third of the range.
TEST_F(HitArea, TheDialTurnsAboutItsDrawnKnob)
{
    auto *dial = static_cast<CDial *>(show(looks().at(0)));
    ASSERT_EQ(dial->size(), QSize(42, 40));
    const int span = dial->maximum() - dial->minimum();
    ASSERT_GT(span, 0);
    dial->setValue(dial->minimum() + span / 2);
    const QPoint knob(21, 20); // the centre of the drawn frame
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, knob + QPoint(0, -15));
    QTest::mouseMove(dial, knob + QPoint(15, 0));
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, knob + QPoint(15, 0));
    EXPECT_NEAR(dial->value(), dial->minimum() + span / 2 + span / 3, span / 100 + 1);
}

// The fader's thumb is the drawn frame of its image, and the travel is the rest of the fader.
TEST_F(HitArea, TheFaderThumbIsItsDrawnFrame)
{
    auto *fader = static_cast<CFader *>(show(*std::find_if(looks().begin(), looks().end(), [](const Look &l) {
        return qstrcmp(l.name, "CFader") == 0;
    })));
    EXPECT_EQ(fader->sliderRect().size(), QSize(21, 36));
    EXPECT_EQ(fader->getSlideLength(), 36);
    EXPECT_EQ(fader->available(), 160 - 36);
}

// --- disabled looks ----------------------------------------------------------------------------------

// A control in one state, shown enabled and then disabled.
struct DisabledCase
{
    const char *name;
    std::function<QWidget *(QWidget &window, Fixture &f)> make;
    std::function<void(QWidget *control)> state; // brings the bound control into the state
};

void PrintTo(const DisabledCase &c, std::ostream *os) { *os << c.name; }

const auto knob62 = [](QWidget &w, Fixture &) { return makeKnob(w, "kalo_gen_knb_62.png", 62, 61); };
const auto knobGrey = [](QWidget &w, Fixture &) { return makeKnob(w, "kalo_gen_knb_center_31.png", 31, -1); };
const auto dialAt = [](double share) {
    return [share](QWidget *control) {
        auto *dial = static_cast<CDial *>(control);
        dial->setValue(dial->minimum() + int(share * (dial->maximum() - dial->minimum())));
    };
};
const auto clickTo = [](bool on) {
    return [on](QWidget *control) {
        auto *button = static_cast<COnOffButton *>(control);
        if (button->isChecked() != on)
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(button->isChecked(), on);
    };
};

class DisabledLook : public Fixture, public ::testing::WithParamInterface<DisabledCase>
{
};

// A disabled control is visibly dimmed: at least a quarter of its pixels change by more than 16
// levels against its enabled look in the same state.
TEST_P(DisabledLook, IsVisiblyDimmedInEveryState)
{
    const DisabledCase &c = GetParam();
    QWidget *control = show(Look{c.name, c.make, {}});
    c.state(control);
    const QImage enabled = grabOf(control);
    control->setEnabled(false);
    const QImage disabled = grabOf(control);
    const double share = differingShare(enabled, disabled, 16);
    EXPECT_GE(share, 0.25) << "only " << share * 100 << " % of the pixels differ";
}

INSTANTIATE_TEST_SUITE_P(
    States, DisabledLook,
    ::testing::Values(DisabledCase{"KnobFrameAtMinimum", knob62, dialAt(0.0)},
                      DisabledCase{"KnobFrameAtMiddle", knob62, dialAt(0.5)},
                      DisabledCase{"KnobFrameAtMaximum", knob62, dialAt(1.0)},
                      DisabledCase{"GreyKnobAtMinimum", knobGrey, dialAt(0.0)},
                      DisabledCase{"GreyKnobAtMaximum", knobGrey, dialAt(1.0)},
                      DisabledCase{"SwitchOn", makeSwitch, clickTo(true)},
                      DisabledCase{"SwitchOff", makeSwitch, clickTo(false)}),
    [](const ::testing::TestParamInfo<DisabledCase> &info) { return std::string(info.param.name); });

} // namespace
