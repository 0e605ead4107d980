// The time-code counter window through its menu entry: its record, its form, one window per key and the frame-rate point.
#include "sessionfixture.h"

#include "widgets/controls/ctimedisplay.h"


using namespace sessiontest;

namespace {

class TimeCodeCounter : public SessionFixture
{
protected:
    QWidget *open()
    {
        // The action is searched under the "&Windows" menu.
        QAction *action = menuAction(QStringLiteral("&Windows"), QStringLiteral("Timecode Counter"));
        // Returns null if the menu lacks the entry. Otherwise the form is found by object name
        // after triggering, and is null if no window appeared.
        if (!action)
            return nullptr;
        action->trigger();
        return window->findChild<QWidget *>(QStringLiteral("TimeDisplay"));
    }
};

TEST_F(TimeCodeCounter, OffersOneWindowUnderWindowsWithCtrl7)
{
    IGenericEditorPluginInterface *counter = addOn(kTimeDisplay);
    ASSERT_NE(counter, nullptr);
    // One editor is offered, whose record is at index 1.
    EXPECT_EQ(counter->GP_editorCount(nullptr), 1);
    HRes status = E_FAIL;
    TGP_Information *info = counter->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kTimeDisplay);
    EXPECT_EQ(*info->title, QStringLiteral("Timecode Counter"));
    EXPECT_EQ(*info->menuPath, QStringLiteral("&Windows[/]Timecode Counter"));
    ASSERT_NE(info->accelerator, nullptr);
    EXPECT_EQ(*info->accelerator, QKeySequence(Qt::CTRL | Qt::Key_7));
    EXPECT_EQ(info->sortKey1, 300);
    EXPECT_EQ(info->sortKey2, 701);
    // Only the upper half of the flag word is compared.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, 0x81000000u);
    // The window control id is fixed to this eight-character string.
    EXPECT_STREQ(info->windowControlId, "TCCOUNT_");
    EXPECT_EQ(counter->GP_releaseInformation(info), S_OK);
    EXPECT_EQ(counter->GP_inforamtion(2, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    // Creating through the interface is refused with E_FAIL.
    EXPECT_EQ(counter->GP_create(2, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(counter->GP_extension(nullptr, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

TEST_F(TimeCodeCounter, TheWindowIsItsDisplayAndIsSavedForAReader)
{
    QWidget *form = open();
    ASSERT_NE(form, nullptr);
    auto *display = form->findChild<CTimeDisplay *>(QStringLiteral("timedisplay"));
    ASSERT_NE(display, nullptr);
    // The rows of the form: name, class, parent, geometry.
    EXPECT_EQ(display->parentWidget(), form);
    // The display fills the form from its top-left corner at exactly its size hint, and the form
    // takes that same size.
    EXPECT_EQ(display->geometry(), QRect(QPoint(0, 0), display->sizeHint()));
    EXPECT_EQ(form->size(), display->sizeHint());
    EXPECT_EQ(form->minimumSize(), form->maximumSize()); // cannot be resized
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Timecode Counter"));
    EXPECT_EQ(display->font().pointSize(), 60); // 48 points, scaled by the shell as every add-on's own font
    EXPECT_EQ(display->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(display->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(display->currentText(), QStringLiteral("00:00:00.00"));
    // Choosing it again re-activates the one window.
    EXPECT_EQ(open(), form);
    EXPECT_EQ(window->findChildren<CTimeDisplay *>().size(), 1);
    saveShots(form, QStringLiteral("timedisplay"));
}

// Formats 1 and 3 of the event list's frame rate show a trailing point.
class FrameRates : public TimeCodeCounter, public ::testing::WithParamInterface<int>
{
};

TEST_P(FrameRates, FormatsOneAndThreeEndWithAPoint)
{
    // The query list ends at the entry with a null name. Translation fills in the element and
    // parameter for the symbolic name.
    IMemAPI::TSymbolQuery names[] = {{"kSetupTCEventParams/kTCEventFrameRate", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api()->MAPI_translateSymbolicNames(names), S_OK);
    QWidget *form = open();
    ASSERT_NE(form, nullptr);
    auto *display = form->findChild<CTimeDisplay *>(QStringLiteral("timedisplay"));
    // Writes the frame-rate format under test to channel 0 and sends it.
    ASSERT_EQ(api()->MAPI_setIndParam(names[0].element, names[0].param, 0, GetParam(), api()->MAPI_dirtyAllFlags(),
                                      IMemAPI::kPostSend),
              S_OK);
    const bool point = GetParam() == 1 || GetParam() == 3;
    // Waits until the display has taken the new format before its text is compared.
    EXPECT_TRUE(pumpUntil([&] { return display->timeCodeFormat() == GetParam(); }));
    // Format 1 shows "00:00:00.00." and format 2 shows "00:00:00.00".
    EXPECT_EQ(display->currentText(), point ? QStringLiteral("00:00:00.00.") : QStringLiteral("00:00:00.00"));
}

INSTANTIATE_TEST_SUITE_P(TimeCodeCounter, FrameRates, ::testing::Values(0, 1, 2, 3));

} // namespace
