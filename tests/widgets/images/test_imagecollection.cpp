// The widget library's image collection: every manifest image by name with its size and frame grid,
// distinct state frames, the contact sheet, images of another library's collection, missing names.
#include "common/testpaths.h"
#include "imagemanifest.h"

#include "utilities/widgethelpers.h"
#include "widgets/controls/widgetfonts.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using NS_Images::ImageEntry;
using NS_Images::ImageKind;

// The program uses the widget library as a window does: it calls it, so the library and with it
// its image collection are loaded.
class WidgetLibrary : public ::testing::Environment
{
public:
    void SetUp() override { NS_Widgets::initWidgetLibrary(); }
};
const auto *const widgetLibrary = ::testing::AddGlobalTestEnvironment(new WidgetLibrary);

QList<ImageEntry> manifestEntries()
{
    QList<ImageEntry> entries;
    QStringList errors;
    for (const QString &path : kalotest::qpath("KALO_IMAGE_MANIFESTS").split(u'|'))
        NS_Images::parseManifestFile(path, entries, errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    return entries;
}

QImage frameOf(const QImage &image, const ImageEntry &e, int column, int row, int ratio)
{
    const QSize f = e.frameSize() * ratio;
    return image.copy(column * f.width(), row * f.height(), f.width(), f.height())
        .convertToFormat(QImage::Format_ARGB32);
}

bool hasInk(const QImage &frame)
{
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (qAlpha(frame.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

class ManifestImage : public ::testing::TestWithParam<ImageEntry>
{
};

// The image a control cuts: found by its exact name, the manifest's logical size, a whole number of
// frames, and the @2x variant of twice the pixels with the same logical size.
TEST_P(ManifestImage, ExistsWithItsSizeAndFrameGrid)
{
    const ImageEntry &e = GetParam();
    const QPixmap plain = NS_Utilities::loadPixmap(e.name);
    ASSERT_FALSE(plain.isNull()) << e.origin.toStdString();
    EXPECT_EQ(plain.size(), e.size);
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    EXPECT_EQ(NS_Utilities::cellSize(plain, e.grid), e.frameSize());

    const QString dense = e.name.left(e.name.size() - 4) + QStringLiteral("@2x.png");
    const QPixmap twice = NS_Utilities::loadPixmap(dense);
    ASSERT_FALSE(twice.isNull()) << dense.toStdString();
    EXPECT_EQ(twice.size(), e.size * 2);
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_EQ(twice.deviceIndependentSize().toSize(), e.size);
    EXPECT_EQ(NS_Utilities::cellSize(twice, e.grid), e.frameSize());
}

// Every frame shows something, and the frames of a control's states can be told apart (a dial's
// positions, a button's on/off/pressed/disabled, a lamp's states, a fader knob's disabled look, the
// levels of a filling or needle meter).
TEST_P(ManifestImage, EveryFrameIsDrawnAndStatesDiffer)
{
    const ImageEntry &e = GetParam();
    for (int ratio : {1, 2}) {
        const QString name = ratio == 1 ? e.name : e.name.left(e.name.size() - 4) + QStringLiteral("@2x.png");
        const QImage image(QStringLiteral(":/") + name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        QList<QImage> frames;
        for (int r = 0; r < e.grid.height(); ++r) {
            for (int c = 0; c < e.grid.width(); ++c) {
                frames.append(frameOf(image, e, c, r, ratio));
                EXPECT_TRUE(hasInk(frames.last())) << name.toStdString() << " frame " << c << "," << r;
            }
        }
        const bool statesDiffer = e.kind == ImageKind::Dial || e.kind == ImageKind::Button
                                  || e.kind == ImageKind::Lamp || e.kind == ImageKind::Fader
                                  || e.kind == ImageKind::Background
                                  || (e.kind == ImageKind::Meter
                                      && (e.option(QStringLiteral("fill")) == u"rows"
                                          || e.option(QStringLiteral("style")) == u"needle"));
        if (!statesDiffer)
            continue;
        for (qsizetype a = 0; a < frames.size(); ++a) {
            for (qsizetype b = a + 1; b < frames.size(); ++b)
                EXPECT_NE(frames[a], frames[b]) << name.toStdString() << " frames " << a << " and " << b;
        }
    }
}

// The colours a manifest line names (color, background, each word of colors).
QStringList coloursOf(const ImageEntry &e)
{
    return e.values(QStringLiteral("color")) + e.values(QStringLiteral("background"))
           + e.words(QStringLiteral("colors"));
}

// The row of a knob's disabled frame, or -1.
int disabledKnobRow(const ImageEntry &e)
{
    const QString disabled = e.option(QStringLiteral("disabled"), QStringLiteral("none"));
    if (e.kind != ImageKind::Dial || disabled == u"none")
        return -1;
    return disabled == u"first" ? 0 : e.grid.height() - 1;
}

QList<ImageEntry> entriesWhere(const std::function<bool(const ImageEntry &)> &keep)
{
    QList<ImageEntry> out;
    for (const ImageEntry &e : manifestEntries())
        if (keep(e))
            out.append(e);
    return out;
}

std::string entryName(const ::testing::TestParamInfo<ImageEntry> &info)
{
    QString n = info.param.name;
    n.chop(4);
    return n.replace(u'.', u'_').replace(u'-', u'_').toStdString();
}

class ColouredImage : public ::testing::TestWithParam<ImageEntry>
{
};

// A colour option reaches the pixels: every colour a line names is drawn somewhere in its image.
TEST_P(ColouredImage, ItsColoursAreDrawn)
{
    const ImageEntry &e = GetParam();
    const QStringList colours = coloursOf(e);
    const QImage image = QImage(QStringLiteral(":/") + e.name).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    for (const QString &name : colours) {
        const QColor wanted(name);
        ASSERT_TRUE(wanted.isValid()) << name.toStdString();
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y) {
            for (int x = 0; x < image.width() && !found; ++x) {
                const QColor c = image.pixelColor(x, y);
                found = c.alpha() == 255 && std::abs(c.red() - wanted.red()) <= 2
                        && std::abs(c.green() - wanted.green()) <= 2 && std::abs(c.blue() - wanted.blue()) <= 2;
            }
        }
        EXPECT_TRUE(found) << e.name.toStdString() << " shows no pixel of " << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Collection, ColouredImage,
                         ::testing::ValuesIn(entriesWhere([](const ImageEntry &e) { return !coloursOf(e).isEmpty(); })),
                         entryName);

class DisabledKnob : public ::testing::TestWithParam<ImageEntry>
{
};

// The disabled frame of a knob stands out from the window it sits on: at least a fifth of its
// pixels, laid over the window colour, differ from that colour by more than 16 levels.
TEST_P(DisabledKnob, IsVisibleOnTheWindow)
{
    const ImageEntry &e = GetParam();
    const QColor window(0x2E, 0x30, 0x38);
    const int row = disabledKnobRow(e);
    const QImage image(QStringLiteral(":/") + e.name);
    QImage frame(e.frameSize(), QImage::Format_RGB32);
    frame.fill(window);
    QPainter painter(&frame);
    painter.drawImage(QPoint(0, 0), frameOf(image, e, 0, row, 1));
    painter.end();
    int visible = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (std::max({std::abs(c.red() - window.red()), std::abs(c.green() - window.green()),
                          std::abs(c.blue() - window.blue())}) > 16)
                ++visible;
        }
    }
    EXPECT_GE(visible * 5, frame.width() * frame.height()) << visible << " visible pixels";
}

INSTANTIATE_TEST_SUITE_P(Collection, DisabledKnob,
                         ::testing::ValuesIn(entriesWhere([](const ImageEntry &e) { return disabledKnobRow(e) >= 0; })),
                         entryName);

INSTANTIATE_TEST_SUITE_P(Collection, ManifestImage, ::testing::ValuesIn(manifestEntries()),
                         [](const ::testing::TestParamInfo<ImageEntry> &info) {
                             QString n = info.param.name;
                             n.chop(4);
                             return n.replace(u'.', u'_').replace(u'-', u'_').toStdString();
                         });

// The logical cell of a strip: the rounded-down frame, the same for a plain and a dense strip.
TEST(CellSize, IsTheLogicalFrameAndZeroWithoutAStripOrGrid)
{
    QPixmap plain(51, 33);
    plain.fill(Qt::red);
    EXPECT_EQ(NS_Utilities::cellSize(plain, QSize(1, 3)), QSize(51, 11));
    EXPECT_EQ(NS_Utilities::cellSize(plain, QSize(2, 2)), QSize(25, 16)); // remainders never drawn
    QPixmap dense(102, 66);
    dense.setDevicePixelRatio(2.0);
    EXPECT_EQ(NS_Utilities::cellSize(dense, QSize(1, 3)), QSize(51, 11));
    EXPECT_EQ(NS_Utilities::cellSize(QPixmap(), QSize(1, 3)), QSize(0, 0));
    EXPECT_EQ(NS_Utilities::cellSize(plain, QSize(0, 3)), QSize(0, 0));
    EXPECT_EQ(NS_Utilities::cellSize(plain, QSize(1, -1)), QSize(0, 0));
}

// The effect value images of every bank exist, and no two notes look the same.
TEST(EffectValueImages, EveryBankIsCompleteAndNotesDiffer)
{
    QList<QImage> notes;
    for (int bank : {0, 100, 200}) {
        for (int v = 0; v <= (bank == 0 ? 14 : 15); ++v) {
            const QString name = QString::asprintf("kalo_%03d.png", bank + v);
            const QPixmap pixmap = NS_Utilities::loadPixmap(name);
            ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
            EXPECT_EQ(pixmap.size(), QSize(44, 13)) << name.toStdString();
            if (bank == 0)
                notes.append(pixmap.toImage());
        }
    }
    for (qsizetype a = 0; a < notes.size(); ++a) {
        for (qsizetype b = a + 1; b < notes.size(); ++b)
            EXPECT_NE(notes[a], notes[b]) << "notes " << a << " and " << b;
    }
}

TEST(ContactSheet, WasWrittenByTheBuildAndShowsEveryImage)
{
    const QString path = kalotest::qpath("KALO_CONTACT_SHEET");
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    const QImage sheet(path);
    ASSERT_FALSE(sheet.isNull());
    // Every frame of every image is on it at least once: its area is at least theirs together.
    qint64 frames = 0;
    for (const ImageEntry &e : manifestEntries())
        frames += qint64(std::min(e.size.width(), sheet.width())) * e.size.height();
    EXPECT_GE(qint64(sheet.width()) * sheet.height(), frames);
}

// Messages of the image lookup, caught while a test runs.
QMutex capturedMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void captureImageMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("kalo.utilities.images")) {
        QMutexLocker lock(&capturedMutex);
        captured << text;
        return;
    }
    previousHandler(type, context, text);
}

class ImageLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        captured.clear();
        previousHandler = qInstallMessageHandler(captureImageMessages);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }
};

// An add-on's collection is found by name once the add-on is loaded, through the same lookup.
TEST_F(ImageLookup, FindsAnImageOfAnotherLibrarysCollection)
{
    const QString name = QStringLiteral("kalo_test_othercollection.xpm");
    QLibrary other(kalotest::qpath("KALO_OTHER_COLLECTION"));
    ASSERT_TRUE(other.load()) << other.errorString().toStdString();
    const QPixmap pixmap = NS_Utilities::loadPixmap(name);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(6, 4));
    EXPECT_EQ(pixmap.toImage().pixel(0, 0), qRgb(0x4F, 0xA3, 0xE0));
    // Names are exact: another letter case is another image.
    EXPECT_TRUE(NS_Utilities::loadPixmap(QStringLiteral("KALO_test_othercollection.xpm")).isNull());
}

TEST_F(ImageLookup, ReportsAMissingNameOnceAndClearly)
{
    const QString name = QStringLiteral("kalo_no_such_image_anywhere.png");
    EXPECT_TRUE(NS_Utilities::loadPixmap(name).isNull());
    EXPECT_TRUE(NS_Utilities::loadPixmap(name).isNull());
    EXPECT_TRUE(NS_Utilities::loadPixmap(name).isNull());
    ASSERT_EQ(captured.size(), 1) << captured.join(u'\n').toStdString();
    EXPECT_TRUE(captured.first().contains(name)) << captured.first().toStdString();
    // Another missing name is its own report; a found image reports nothing.
    EXPECT_FALSE(NS_Utilities::loadPixmap(QStringLiteral("kalo_000.png")).isNull());
    EXPECT_TRUE(NS_Utilities::loadPixmap(QStringLiteral("kalo_no_such_image_either.png")).isNull());
    EXPECT_EQ(captured.size(), 2);
}

} // namespace
