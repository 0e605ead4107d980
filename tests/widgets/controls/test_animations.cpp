// The sliding menu frame stepped tick by tick, and the movie label over image files the test draws.
#include "widgets/controls/canimmenu.h"
#include "widgets/controls/cmoviewidget.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The three fill colours differ from one another, so a single grabbed pixel tells which of the
// three images is drawn at that point.
const QColor kClosed(0, 0, 200);
const QColor kMoving(200, 0, 0);
const QColor kOpen(0, 200, 0);

// Filling an RGB32 image gives opaque pixels, so the colours read back from a grab compare equal
// to the kClosed, kMoving and kOpen constants.
QPixmap filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// A 30 × 40 menu: closed blue, moving red, open green.
class SlidingMenu : public ::testing::Test
{
protected:
    // All three images are 30 × 40, so whichever is set last leaves the menu at 30 × 40, and the
    // first test checks that size.
    void SetUp() override
    {
        menu.setCloseImage(filled({30, 40}, kClosed));
        menu.setMoveImage(filled({30, 40}, kMoving));
        menu.setOpenImage(filled({30, 40}, kOpen));
    }
    // One timer tick, fired by hand.
    void tick() { ASSERT_TRUE(QMetaObject::invokeMethod(menu.animationTimer(), "timeout")); }
    // Ticks until the slide stops; the number of ticks.
    int ticksUntilStopped()
    {
        int ticks = 0;
        // The cap of 1000 ends the loop if the slide never stops, so a stuck animation fails the
        // tick count instead of hanging the test.
        while (menu.animating() && ticks < 1000) {
            tick();
            ++ticks;
        }
        return ticks;
    }
    // Grabs the whole widget on each call, so the colour reflects what the menu paints at its
    // current offset.
    QColor pixel(QPoint at) { return menu.grab().toImage().pixelColor(at); }

    CAnimMenu menu;
};

TEST_F(SlidingMenu, TheLastImageFixesTheSize)
{
    EXPECT_EQ(menu.size(), QSize(30, 40));
    menu.setOpenImage(QPixmap()); // a null image changes no size
    EXPECT_EQ(menu.size(), QSize(30, 40));
    // Equal minimum and maximum sizes mean the widget cannot be resized away from the image size.
    EXPECT_EQ(menu.minimumSize(), menu.maximumSize());
}

// The offset grows by 2 per 20 ms tick: after 20 ticks it is 40, the full height, and the menu
// still reads Opening because only an offset past 40 ends the slide; the 21st tick makes it 42,
// which gives Open and one showMenu(true).
TEST_F(SlidingMenu, AMenuOf40RowsOpensIn21TicksAndClosesIn21)
{
    QSignalSpy states(&menu, &CAnimMenu::stateChanged);
    QSignalSpy shows(&menu, &CAnimMenu::showMenu);
    menu.startAnimation();
    ASSERT_NE(menu.animationTimer(), nullptr);
    EXPECT_EQ(menu.animationTimer()->interval(), 20);
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Opening);
    for (int i = 1; i <= 20; ++i) {
        tick();
        EXPECT_EQ(menu.offset(), 2 * i);
    }
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Opening);
    EXPECT_EQ(shows.count(), 0);
    tick(); // offset 42 > 40
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Open);
    EXPECT_FALSE(menu.animating());
    ASSERT_EQ(shows.count(), 1);
    EXPECT_TRUE(shows.last().at(0).toBool());
    EXPECT_EQ(pixel({5, 5}), kOpen);

    // Starting again from Open reverses the slide to Closing and emits showMenu(false) at once,
    // before any tick.
    menu.startAnimation();
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Closing);
    ASSERT_EQ(shows.count(), 2);
    EXPECT_FALSE(shows.last().at(0).toBool()); // the real menu goes as the slide begins
    EXPECT_EQ(ticksUntilStopped(), 21);
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Closed);
    EXPECT_EQ(shows.count(), 2);
    EXPECT_EQ(pixel({5, 5}), kClosed);

    // The expected list holds the enum values of the four states in the order the test drove them:
    // Opening, Open, Closing, Closed.
    QList<int> seen;
    for (const auto &s : states)
        seen.append(s.at(0).value<CAnimMenu::AnimWindowStatus>());
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 0}));
}

// After 5 ticks the offset is 10; a second start mid-slide emits no state change and keeps
// Opening, and the next tick carries on to 12 instead of restarting from 0.
TEST_F(SlidingMenu, StartingDuringASlideKeepsItsDirection)
{
    menu.startAnimation();
    for (int i = 0; i < 5; ++i)
        tick();
    // The spy is created after the first start, so it sees only what the second call emits.
    QSignalSpy states(&menu, &CAnimMenu::stateChanged);
    menu.startAnimation();
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Opening);
    tick();
    EXPECT_EQ(menu.offset(), 12);
}

// While it slides, the moving image's last rows show at the top and the closed image below.
TEST_F(SlidingMenu, TheMovingImageRollsDownOverTheClosedOne)
{
    EXPECT_EQ(pixel({5, 5}), kClosed);
    menu.startAnimation();
    for (int i = 0; i < 5; ++i)
        tick(); // offset 10
    // At offset 10, row 9 is the last row covered by the moving image and row 10 the first row
    // still showing the closed one.
    EXPECT_EQ(pixel({5, 9}), kMoving);
    EXPECT_EQ(pixel({5, 10}), kClosed);
}

TEST_F(SlidingMenu, SetOpenJumpsWithoutSliding)
{
    QSignalSpy shows(&menu, &CAnimMenu::showMenu);
    // Unlike startAnimation, setOpen needs no ticks: it goes straight to offset 40 (the full
    // height) for open and 0 for closed, emitting showMenu each way.
    menu.setOpen(true);
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Open);
    EXPECT_EQ(menu.offset(), 40);
    ASSERT_EQ(shows.count(), 1);
    EXPECT_TRUE(shows.last().at(0).toBool());
    EXPECT_EQ(pixel({5, 5}), kOpen);
    menu.setOpen(false);
    EXPECT_EQ(menu.animStatus(), CAnimMenu::Closed);
    EXPECT_EQ(menu.offset(), 0);
    EXPECT_FALSE(shows.last().at(0).toBool());
}

// --- movies ----------------------------------------------------------------------------------------

class Movies : public ::testing::Test
{
protected:
    // Two 20 × 10 grey PNG files give each QMovie a real file to open.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"reel-a.png", "reel-b.png"}) {
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::gray);
            ASSERT_TRUE(image.save(dir.filePath(QString::fromLatin1(name))));
        }
    }
    QTemporaryDir dir;
    CMovieWidget label;
};

TEST_F(Movies, NothingLoadsWithoutAPrefixAndNothingPlaysWithoutAnIndex)
{
    // The size hint before any movie is loaded.
    EXPECT_EQ(label.sizeHint(), QSize(530, 37));
    label.setImageFileNameList(QStringLiteral("reel-a.png;;reel-b.png"));
    EXPECT_EQ(label.imageFileNameList(), u"reel-a.png;reel-b.png"_qs); // empty pieces dropped
    // Names alone load nothing; the movies appear only once the path prefix is set below.
    EXPECT_TRUE(label.movies().isEmpty());
    // Here the names come before the prefix; the next test sets them the other way round and gets
    // the same two movies.
    label.setPathPrefix(dir.path());
    ASSERT_EQ(label.movies().size(), 2);
    EXPECT_EQ(label.movies().at(1)->fileName(), dir.filePath(QStringLiteral("reel-b.png")));
    // An index of -1 means no movie is current, so movie() returns null.
    EXPECT_EQ(label.currentMovie(), -1);
    EXPECT_EQ(label.movie(), nullptr);
    label.setCurrentMovie(0);
    EXPECT_EQ(label.movie(), label.movies().at(0));
}

TEST_F(Movies, ToggleTwiceRestartsOnceAndANewListDropsTheMovies)
{
    label.setPathPrefix(dir.path());
    label.setImageFileNameList(QStringLiteral("reel-a.png;reel-b.png"));
    ASSERT_EQ(label.movies().size(), 2);
    // The spy watches the second movie, which toggleMovie(true) is expected to show.
    QSignalSpy started(label.movies().at(1), &QMovie::started);
    // The second toggle with the same state is expected not to start the movie again, so started
    // fires once.
    label.toggleMovie(true);
    label.toggleMovie(true);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(label.movie(), label.movies().at(1));
    label.toggleMovie(false);
    EXPECT_EQ(label.movie(), label.movies().at(0));

    // The test expects playBackSpeed(false) to leave the first movie at 50 and playBackSpeed(true)
    // to leave the second at 100.
    label.playBackSpeed(false);
    EXPECT_EQ(label.movies().at(0)->speed(), 50);
    label.playBackSpeed(true);
    EXPECT_EQ(label.movies().at(1)->speed(), 100);

    // A new list replaces the movies; the current index 0 stays and now refers to the new first
    // movie.
    label.setImageFileNameList(QStringLiteral("reel-b.png"));
    ASSERT_EQ(label.movies().size(), 1);
    EXPECT_EQ(label.movie(), label.movies().at(0)); // index 0 shows the new first movie
    label.setCurrentMovie(4); // beyond the movies: the label keeps what it shows
    EXPECT_EQ(label.movie(), label.movies().at(0));
}

} // namespace
