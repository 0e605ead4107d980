// Combined images (frames, polish, disabled looks), the off-screen picture, the widget helpers and the image cache.
#include "controlfixture.h"

#include "widgets/controls/tcacheserver.h"
#include "widgets/controls/tcombinedimage.h"
#include "widgets/controls/tdoublebuffer.h"

#include "utilities/widgethelpers.h"

#include <QtWidgets/QLabel>

#include <memory>
#include <set>

using namespace controltest;

namespace {

const QSize kCell(10, 6);

// What a painter draws of the combined image when it draws `row`.
QImage drawn(const TCombinedImage &image, int row, bool enabled)
{
    QImage canvas(kCell, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    image.draw(painter, row, enabled);
    painter.end();
    return canvas;
}

TCombinedImage strip(int columns, int rows, QSize extra = QSize(0, 0))
{
    TCombinedImage image;
    image.setPixmap(gridImage(columns, rows, kCell, extra));
    image.setColumns(columns);
    image.setRows(rows);
    return image;
}

// The grey the utilities make of a colour: (56 R + 33 G + 11 B) / 100, at least 50, its contrast
// then halved toward middle grey.
int greyLevel(const QColor &c)
{
    return (std::max(50, (56 * c.red() + 33 * c.green() + 11 * c.blue()) / 100) + 128) / 2;
}

// --- frames ----------------------------------------------------------------------------------------

TEST(CombinedImage, FramesAreRoundedDownAndTheRemainderNeverDrawn)
{
    TCombinedImage image = strip(2, 3, QSize(3, 2)); // 23 × 20: frames of 11 × 6
    EXPECT_EQ(image.frameSize(), QSize(11, 6));
    image.setCategory(1);
    QImage canvas(QSize(11, 6), QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    image.drawFrame(painter, 2);
    painter.end();
    // Column 1 starts at x = 11: its first pixel is one pixel into the painted second cell...
    EXPECT_EQ(canvas.pixelColor(0, 0), cellColour(1, 2));
    // ...and its last one is the white remainder, which only a frame of the rounded-down size
    // starting at 11 reaches; the bottom white rows (y 18, 19) are never reached.
    EXPECT_EQ(canvas.pixelColor(10, 5), QColor(Qt::white));
    EXPECT_EQ(image.frame(0, 2).size(), QSize(11, 6));
}

struct RowCase
{
    const char *name;
    int row;
    int category;
    bool draws;
};

void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class FrameRows : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(FrameRows, DrawOnlyInsideTheGrid)
{
    const RowCase &c = GetParam();
    TCombinedImage image = strip(2, 4);
    image.setCategory(c.category);
    const QColor got = drawn(image, c.row, true).pixelColor(2, 2);
    if (c.draws)
        EXPECT_EQ(got, cellColour(c.category, c.row));
    else
        EXPECT_EQ(got, QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(Grid, FrameRows,
                         ::testing::Values(RowCase{"FirstRow", 0, 0, true}, RowCase{"LastRow", 3, 1, true},
                                           RowCase{"OnePastTheLast", 4, 0, false},
                                           RowCase{"BelowTheFirst", -1, 0, false},
                                           RowCase{"ColumnPastTheGrid", 1, 2, false},
                                           RowCase{"NoColumnYet", 1, -1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CombinedImage, AnEmptyOrGridlessImageDrawsNothing)
{
    TCombinedImage image;
    EXPECT_FALSE(image.isUsable());
    EXPECT_EQ(drawn(image, 0, true).pixelColor(1, 1), QColor(Qt::black));
    image = strip(1, 3);
    image.setRows(0);
    EXPECT_FALSE(image.isUsable());
    EXPECT_TRUE(image.frameSize().isEmpty());
    EXPECT_EQ(drawn(image, 0, true).pixelColor(1, 1), QColor(Qt::black));
}

TEST(CombinedImage, ADisabledRowReplacesTheValueFrame)
{
    TCombinedImage image = strip(2, 5);
    image.setDisabledRow(4);
    image.setCategory(1);
    EXPECT_EQ(drawn(image, 2, false).pixelColor(1, 1), cellColour(1, 4));
    EXPECT_EQ(drawn(image, 2, true).pixelColor(1, 1), cellColour(1, 2));
}

TEST(CombinedImage, WithoutADisabledRowTheGreyCopyComesFromTheFirstColumn)
{
    TCombinedImage image = strip(3, 5);
    image.setCategory(2); // another column is current
    const QColor got = drawn(image, 3, false).pixelColor(1, 1);
    const int level = greyLevel(cellColour(0, 3));
    EXPECT_EQ(got, QColor(level, level, level));
}

TEST(CombinedImage, PolishFixesTheSizeToOneFrame)
{
    QWidget widget;
    widget.resize(200, 100);
    TCombinedImage image = strip(1, 8);
    image.setCategory(-1);
    image.polish(&widget);
    EXPECT_EQ(widget.size(), kCell);
    EXPECT_EQ(widget.minimumSize(), kCell);
    EXPECT_EQ(widget.maximumSize(), kCell);
    EXPECT_EQ(image.category(), 0); // a single column becomes current

    QWidget untouched;
    untouched.resize(50, 40);
    TCombinedImage several = strip(2, 2);
    several.setCategory(-1);
    several.setPixmap(QPixmap());
    several.polish(&untouched);
    EXPECT_EQ(untouched.size(), QSize(50, 40)); // no image: the form's size stays
    EXPECT_EQ(several.category(), -1);          // several columns: left to the control
}

TEST(CombinedImage, TheMaskComesFromTheTopLeftFrame)
{
    QImage image(QSize(8, 8), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(2, 2, 2, 2, Qt::red); // a red dot inside the top-left 4 × 4 frame
    TCombinedImage combined;
    combined.setPixmap(QPixmap::fromImage(image));
    combined.setColumns(2);
    combined.setRows(2);
    const QBitmap mask = combined.topLeftMask();
    ASSERT_EQ(mask.size(), QSize(4, 4));
    const QImage bits = mask.toImage();
    EXPECT_NE(bits.pixel(2, 2), bits.pixel(0, 0)); // the dot stays, the white corner goes
}

// --- helpers ---------------------------------------------------------------------------------------

TEST(WidgetHelpers, GeometryChangeRepaintsOnlyVisibleWidgets)
{
    EXPECT_FALSE(NS_Utilities::geometry_change<QWidget>(nullptr));
    QWidget widget;
    EXPECT_FALSE(NS_Utilities::geometry_change(&widget));
    widget.show();
    EXPECT_TRUE(NS_Utilities::geometry_change(&widget));
}

class Marker
{
public:
    virtual ~Marker() = default;
};
class MarkedWidget : public QWidget, public Marker
{
public:
    using QWidget::QWidget;
};

TEST(WidgetHelpers, RootObjectOfClassWalksUpFromTheWidgetItself)
{
    MarkedWidget top;
    QWidget middle(&top);
    QWidget leaf(&middle);
    EXPECT_EQ(rootObjectOfClass<Marker>(&leaf), &top);
    EXPECT_EQ(rootObjectOfClass<Marker>(&top), &top);
    QWidget alone;
    EXPECT_EQ(rootObjectOfClass<Marker>(&alone), nullptr);
    EXPECT_EQ(rootObjectOfClass<Marker>(nullptr), nullptr);
}

TEST(OffscreenPicture, DrawsWithTheWidgetsColoursAndIsShownByTheDoubleBuffer)
{
    TDoubleBuffer<QWidget> widget;
    widget.resize(12, 8);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    palette.setColor(QPalette::WindowText, Qt::green);
    widget.setPalette(palette);
    const QPixmap picture = renderOffscreen(&widget, [](QPainter &painter) { painter.drawLine(0, 0, 0, 7); });
    ASSERT_EQ(picture.size(), QSize(12, 8));
    const QImage image = picture.toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(0, 3), QColor(Qt::green));

    widget.updateErasePixmap(picture);
    EXPECT_EQ(pixelOf(widget, {5, 5}), QColor(Qt::blue));
    EXPECT_EQ(pixelOf(widget, {0, 3}), QColor(Qt::green));
    EXPECT_TRUE(renderOffscreen(nullptr, {}).isNull());
}

// --- the image cache -------------------------------------------------------------------------------

// Cut frames, as a button would share them; counts the instances alive.
class Frames : public TCachedData
{
public:
    explicit Frames(int tag) : tag(tag) { live().insert(this); }
    ~Frames() override { live().erase(this); }
    static std::set<const Frames *> &live()
    {
        static std::set<const Frames *> instances;
        return instances;
    }
    int tag;
};

class CacheWindow : public QWidget, public TCacheServer
{
public:
    using QWidget::QWidget;
};

// A control that shares its frames through the window it lives in.
class SharingControl : public QWidget
{
public:
    SharingControl(QWidget *parent, const QString &key, int tag) : QWidget(parent)
    {
        frames = TCachedDataRef::share(this, key, new Frames(tag));
    }
    // What the control draws from: the frames must still be there.
    int tag() const { return frames.as<Frames>() ? frames.as<Frames>()->tag : -1; }
    TCachedDataRef frames;
};

class ImageCache : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Frames::live().empty()); }
    void TearDown() override { EXPECT_TRUE(Frames::live().empty()) << "cached data leaked"; }
};

TEST_F(ImageCache, ADuplicateKeyGetsTheStoredEntry)
{
    CacheWindow window;
    auto *first = new Frames(1);
    first->setCacheKey(u"knob"_qs);
    TCachedData *stored = window.insert(u"knob"_qs, first);
    EXPECT_EQ(stored, first);
    EXPECT_TRUE(first->cacheKey().isNull()); // the map holds the key now
    EXPECT_EQ(first->refCount(), 1);

    auto *second = new Frames(2);
    EXPECT_EQ(window.insert(u"knob"_qs, second), first);
    EXPECT_EQ(Frames::live().count(second), 0u); // the newcomer was deleted
    EXPECT_EQ(first->refCount(), 2);
    EXPECT_EQ(window.insert(u"knob"_qs, first), first); // the entry itself again: kept
    EXPECT_EQ(first->refCount(), 3);
    EXPECT_EQ(window.entryCount(), 1);
    EXPECT_EQ(window.insert(u"knob"_qs, nullptr), nullptr);
    EXPECT_EQ(first->refCount(), 3);
    for (int i = 0; i < 3; ++i)
        first->release();
    EXPECT_EQ(first->refCount(), 0);
    first->release(); // no use left: nothing happens
    EXPECT_EQ(window.lookup(u"knob"_qs), first);
}

TEST_F(ImageCache, ControlsOfOneWindowShareOneEntry)
{
    CacheWindow window;
    QWidget strip(&window);
    auto *a = new SharingControl(&strip, u"on-off"_qs, 1);
    auto *b = new SharingControl(&strip, u"on-off"_qs, 2);
    EXPECT_EQ(a->frames.get(), b->frames.get());
    EXPECT_TRUE(a->frames.isShared());
    EXPECT_EQ(b->tag(), 1);
    EXPECT_EQ(a->frames.get()->refCount(), 2);
    EXPECT_EQ(Frames::live().size(), 1u);
}

TEST_F(ImageCache, AControlOutsideAnyServerKeepsAndDeletesItsOwnData)
{
    QWidget plain;
    auto control = std::make_unique<SharingControl>(&plain, u"own"_qs, 7);
    EXPECT_FALSE(control->frames.isShared());
    EXPECT_EQ(control->frames.get()->cacheKey(), u"own"_qs);
    EXPECT_EQ(control->tag(), 7);
    control.reset();
    EXPECT_TRUE(Frames::live().empty());
}

// The server is the window's mix-in: its destructor runs before the window's child controls are
// destroyed. Entries still used must survive it.
TEST_F(ImageCache, EntriesStillUsedOutliveTheServer)
{
    auto window = std::make_unique<CacheWindow>();
    auto control = std::make_unique<SharingControl>(window.get(), u"shared"_qs, 3);
    auto *unused = new Frames(4);
    window->insert(u"unused"_qs, unused)->release();
    control->setParent(nullptr); // the control lives on after its window

    window.reset();
    EXPECT_EQ(Frames::live().count(unused), 0u); // no one used it: deleted with the server
    ASSERT_EQ(Frames::live().size(), 1u);        // still drawn from
    EXPECT_EQ(control->tag(), 3);
    control.reset();
    EXPECT_TRUE(Frames::live().empty()); // the last use deleted it
}

TEST_F(ImageCache, TheWindowsOwnChildrenGiveBackTheirUsesAfterTheServerWent)
{
    auto window = std::make_unique<CacheWindow>();
    QWidget *strip = new QWidget(window.get());
    for (int i = 0; i < 4; ++i)
        new SharingControl(strip, u"button"_qs, i);
    new SharingControl(strip, u"lamp"_qs, 9);
    EXPECT_EQ(Frames::live().size(), 2u);
    window.reset(); // ~TCacheServer, then ~QWidget deletes the controls
    EXPECT_TRUE(Frames::live().empty());
}

TEST_F(ImageCache, FindForLooksFromTheParentUpward)
{
    CacheWindow window;
    QWidget middle(&window);
    QWidget leaf(&middle);
    EXPECT_EQ(TCacheServer::findFor(&leaf), static_cast<TCacheServer *>(&window));
    EXPECT_EQ(TCacheServer::findFor(&window), nullptr); // not the widget itself
    EXPECT_EQ(TCacheServer::findFor(nullptr), nullptr);
    EXPECT_FALSE(TCachedDataRef::share(&leaf, u"x"_qs, nullptr));
}

} // namespace
