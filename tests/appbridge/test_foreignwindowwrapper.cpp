// Tests of the page's main window inside the host's container widgets.
#include "appbridge/cforeignwindowwrapper.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A host container that records the keys reaching it.
class Container : public QWidget
{
public:
    // The container is shown at 300×200 so that a wrapper placed in it can report itself visible.
    Container()
    {
        resize(300, 200);
        show();
    }
    // Keys are kept in arrival order, which lets the tests compare whole sequences.
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys.push_back(event->key());
        // Accepting here ends the event's propagation at the container.
        event->accept();
    }
};

TEST(ForeignWindowWrapper, LivesInsideTheContainerAtTheGivenPlace)
{
    Container host;
    const QPoint position(5, 6);
    const QSize size(100, 50);
    // Position and size are passed as pointers; when both are null, the wrapper starts with an
    // empty QRect(0, 0, 0, 0) geometry, as the later test shows.
    CForeignWindowWrapper wrapper(&host, &position, &size);
    EXPECT_EQ(wrapper.nativeWindow(), &host);
    EXPECT_EQ(wrapper.parentWidget(), &host);
    EXPECT_FALSE(wrapper.isWindow());
    EXPECT_TRUE(wrapper.isVisible());
    EXPECT_EQ(wrapper.geometry(), QRect(position, size));
    // A null result means the wrapper offers no popup menu for its tool or dock areas.
    EXPECT_EQ(wrapper.createPopupMenu(), nullptr);
    EXPECT_TRUE(wrapper.acceptDrops());
}

TEST(ForeignWindowWrapper, TheCurrentContainerChangesNothing)
{
    Container host;
    const QPoint position(5, 6);
    const QSize size(100, 50);
    CForeignWindowWrapper wrapper(&host, &position, &size);
    const QPoint elsewhere(40, 40);
    const QSize larger(200, 100);
    // Reparenting into the container it is already in leaves the old geometry, ignoring the new
    // position and size.
    wrapper.mySetParent(&host, &elsewhere, &larger);
    EXPECT_EQ(wrapper.geometry(), QRect(position, size));

    // Neither itself nor its own page can hold the wrapper.
    auto *page = new QWidget;
    // The page becomes the wrapper's child, which is why it cannot serve as the wrapper's
    // container below.
    wrapper.setCentralWidget(page);
    wrapper.mySetParent(page, &elsewhere, &larger);
    wrapper.mySetParent(&wrapper, &elsewhere, &larger);
    EXPECT_EQ(wrapper.parentWidget(), &host);
    EXPECT_EQ(wrapper.geometry(), QRect(position, size));
}

TEST(ForeignWindowWrapper, MovesToTheNextContainerAndLeavesOnNull)
{
    Container first;
    Container second;
    CForeignWindowWrapper wrapper(&first, nullptr, nullptr);
    EXPECT_EQ(wrapper.geometry(), QRect(0, 0, 0, 0));
    QSignalSpy hiding(&wrapper, &CForeignWindowWrapper::aboutToHide);

    const QPoint position(1, 2);
    const QSize size(30, 40);
    // Moving to another container applies the given geometry and takes the wrapper out of the
    // first container's children.
    wrapper.mySetParent(&second, &position, &size);
    EXPECT_EQ(wrapper.parentWidget(), &second);
    EXPECT_EQ(wrapper.geometry(), QRect(position, size));
    EXPECT_TRUE(first.findChildren<CForeignWindowWrapper *>().isEmpty());

    // A null container detaches the wrapper, clears nativeWindow and hides it, emitting
    // aboutToHide exactly once.
    wrapper.mySetParent(nullptr, nullptr, nullptr);
    EXPECT_EQ(wrapper.parentWidget(), nullptr);
    EXPECT_EQ(wrapper.nativeWindow(), nullptr);
    EXPECT_FALSE(wrapper.isVisible());
    EXPECT_EQ(hiding.count(), 1);
    EXPECT_TRUE(second.findChildren<CForeignWindowWrapper *>().isEmpty());
}

TEST(ForeignWindowWrapper, AnnouncesAHideWhileStillShown)
{
    Container host;
    CForeignWindowWrapper wrapper(&host, nullptr, nullptr);
    std::vector<bool> visibleAtSignal;
    QObject::connect(&wrapper, &CForeignWindowWrapper::aboutToHide,
                     [&] { visibleAtSignal.push_back(wrapper.isVisible()); });
    // The handler records true, so aboutToHide fires before the wrapper stops being visible.
    wrapper.hide();
    EXPECT_EQ(visibleAtSignal, std::vector<bool>{true});
    EXPECT_FALSE(wrapper.isVisible());
}

TEST(ForeignWindowWrapper, KeyPressesTravelOnToTheHost)
{
    Container host;
    const QSize size(100, 50);
    // Created on the heap because the container becomes its parent; it is deleted explicitly at
    // the end.
    auto *wrapper = new CForeignWindowWrapper(&host, nullptr, &size);
    auto *page = new QLabel(QStringLiteral("page"));
    wrapper->setCentralWidget(page);

    QTest::keyClick(wrapper, Qt::Key_A);
    // With a modifier, keyClick also presses Shift, so the host sees Shift and then B, both coming
    // up from the page.
    QTest::keyClick(page, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_A, Qt::Key_Shift, Qt::Key_B}));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier);
    // An event already marked accepted before it is sent still travels on to the host.
    press.accept();
    QApplication::sendEvent(wrapper, &press);
    EXPECT_EQ(host.keys.back(), int(Qt::Key_C));

    // The container owns its children: the host moves the page out before it goes.
    QPointer<CForeignWindowWrapper> guard(wrapper);
    wrapper->mySetParent(nullptr, nullptr, nullptr);
    delete wrapper;
    EXPECT_TRUE(guard.isNull());
}

} // namespace
