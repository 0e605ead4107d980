// The event list: trigger formats, the 1000 event rows with their spacer rows, the current and valid events, the window.
#include "libraryfixture.h"

#include "library/common/ceventtemplate.h"

#include <QtCore/QDir>

namespace libtest {
namespace {

// One row of the trigger-format table: the name shown for the case, the 32-bit trigger word, and
// the text the list is expected to show for it.
struct TriggerCase
{
    const char *name;
    std::uint32_t word;
    const char16_t *text;
};

// gtest calls this to print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TriggerCase &c, std::ostream *os)
{
    *os << c.name;
}

class Triggers : public ::testing::TestWithParam<TriggerCase>
{};

TEST_P(Triggers, FormatOfTheTriggerWord)
{
    // The name is only a label; the word alone decides the text, which is compared after
    // converting the expected UTF-16 literal to a QString.
    EXPECT_EQ(triggerText(GetParam().word), QString::fromUtf16(GetParam().text));
}

// As the cases show, a word with both top bits set is manual whatever its low bits hold, e.g.
// 0xFFFFFFFF. With only the top bit set, the low bits are an offset in tenths of a second, so 125
// gives 12.5SEC and 0 gives 0.0SEC. Any other word is read as four bytes, hh:mm:ss.ff, so
// 0x01020304 gives 01:02:03.04.
const TriggerCase kTriggers[] = {
    {"Manual", 0xC0000000u, u"[MANUAL]"},
    {"ManualWithLowBits", 0xFFFFFFFFu, u"[MANUAL]"},
    {"Offset", 0x80000000u | 125u, u"\u20AC 12.5SEC"},
    {"ZeroOffset", 0x80000000u, u"\u20AC 0.0SEC"},
    {"TimeCode", 0x01020304u, u"01:02:03.04"},
    {"MidnightTimeCode", 0u, u"00:00:00.00"},
};

// The generator returns the case's name so each instance gets a readable name such as Offset in
// place of an index.
INSTANTIATE_TEST_SUITE_P(EventList, Triggers, ::testing::ValuesIn(kTriggers),
                         [](const auto &info) { return std::string(info.param.name); });

class EventList : public LibraryFixture
{
protected:
    // The window is destroyed before the base teardown runs, because make() handed it the
    // fixture's api().
    void TearDown() override
    {
        window.reset();
        LibraryFixture::TearDown();
    }
    // The window must be shown and exposed before goSetupWindow, since the list only gets its
    // spacer rows once it is on screen; the check is retried until they appear or the QTRY timeout
    // fails the test.
    void make()
    {
        window = std::make_unique<CEventTemplate>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->goSetupWindow(&api(), 12);
        // The spacer rows above the events come with the notifiers, once the list is shown.
        QTRY_VERIFY(spacersAbove() == CEventListMemMemApi::kSpacerRows);
    }
    CListWidge *events() const { return window->list(); }
    // Counts the leading rows whose item number is -1, stopping at the first event row; an empty
    // list gives 0.
    int spacersAbove() const
    {
        int n = 0;
        for (int i = 0; i < events()->rowCount() && events()->rowAt(i)->getItemNo() == -1; ++i)
            ++n;
        return n;
    }
    // Event numbers are offset by the spacers above, so event 0 sits at row spacersAbove(); the
    // count is taken again on every call.
    CEventListListItem *eventRow(int event) const
    {
        return static_cast<CEventListListItem *>(events()->rowAt(spacersAbove() + event));
    }
    void set(const char *name, int channel, int value)
    {
        // The query array ends with an entry whose name is null; translation fills in element and
        // param of the first entry.
        IMemAPI::TSymbolQuery query[] = {{name, -1, -1}, {nullptr, -1, -1}};
        ASSERT_EQ(api().MAPI_translateSymbolicNames(query), S_OK);
        // The value goes to the given channel with every dirty flag and kPostSend; each step must
        // return S_OK, or the helper returns early through the ASSERT.
        ASSERT_EQ(api().MAPI_setIndParam(query[0].element, query[0].param, short(channel), value,
                                         api().MAPI_dirtyAllFlags(), IMemAPI::kPostSend),
                  S_OK);
    }
    QStringList selectedNumbers() const
    {
        QStringList out;
        // Item numbers of the selected rows, as strings, in the order selectedItems() returns
        // them.
        for (QTreeWidgetItem *item : events()->selectedItems())
            out << QString::number(static_cast<CListWidgeItem *>(item)->getItemNo());
        return out;
    }

    std::unique_ptr<CEventTemplate> window;
};

TEST_F(EventList, ThousandEventsBetweenSpacerRows)
{
    make();
    const int above = spacersAbove();
    // Spacer rows sit on both sides of the 1000 events, kSpacerRows of them below.
    ASSERT_EQ(events()->rowCount(), above + 1000 + CEventListMemMemApi::kSpacerRows);
    for (int event = 0; event < 1000; ++event) {
        ASSERT_EQ(eventRow(event)->getItemNo(), event);
        ASSERT_FALSE(eventRow(event)->isSpacer());
    }
    EXPECT_EQ(eventRow(12)->getText(0, 0), QStringLiteral("012"));
    int visibleAbove = 0;
    for (int i = 0; i < events()->rowCount(); ++i) {
        CListWidgeItem *row = events()->rowAt(i);
        if (row->isSpacer()) {
            EXPECT_FALSE(row->flags().testFlag(Qt::ItemIsSelectable)) << i;
            // Spacers above carry item number -1 and spacers below 10000; none can be selected.
            EXPECT_EQ(row->getItemNo(), i < above ? -1 : 10000) << i;
            visibleAbove += (i < above && !row->isHidden()) ? 1 : 0;
        }
    }
    const int rowHeight = events()->visualItemRect(eventRow(0)).height();
    // Only the spacers above that are shown are counted, and they must fill half the visible
    // height, e.g. a visible height of 400 with rows of 20 gives 400 / 20 / 2 = 10 shown spacers.
    EXPECT_EQ(visibleAbove, events()->visibleHeight() / rowHeight / 2);
}

TEST_F(EventList, ShowsTriggerSceneAndTitleOfValidEvents)
{
    set("kSetupTCEventSetting/kTCEventNumValid", 0, 0);
    // The valid count is set to 0 before the window is made, so no row is in use when the list is
    // built.
    make();
    fill(kLibScene, 4);
    info(kLibScene, 4)->setProperty("lib_title", QStringLiteral("ACT TWO"));
    set("kSetupTCEvent/kTCEventSceneNumber", 3, 5);
    // Not in use: nothing shows.
    QTRY_COMPARE(eventRow(3)->getText(2, 0), QString());
    EXPECT_EQ(eventRow(3)->getText(1, 0), QString());

    set("kSetupTCEventSetting/kTCEventNumValid", 0, 8);
    // With 8 valid events, rows 0 to 7 are in use and row 8 is not.
    QTRY_VERIFY(eventRow(7)->inUse());
    EXPECT_FALSE(eventRow(8)->inUse());
    set("kSetupTCEvent/kTCEventTime", 3, 0x01020304);
    set("kSetupTCEvent/kTCEventTime", 7, int(0x80000000u | 25u));
    QTRY_COMPARE(eventRow(3)->getText(1, 0), QStringLiteral("01:02:03.04"));
    QTRY_COMPARE(eventRow(7)->getText(1, 0), QStringLiteral("\u20AC 2.5SEC"));
    // A row put in use shows its scene columns once its scene parameter next changes.
    set("kSetupTCEvent/kTCEventSceneNumber", 3, 0);
    set("kSetupTCEvent/kTCEventSceneNumber", 3, 5);
    // Setting the scene back to 0 and then to 5 makes the parameter change again, which fills the
    // scene number and the title of scene 4.
    QTRY_COMPARE(eventRow(3)->getText(2, 0), QStringLiteral("004"));
    EXPECT_EQ(eventRow(3)->getText(3, 0).trimmed(), QStringLiteral("ACT TWO"));
    set("kSetupTCEvent/kTCEventSceneNumber", 3, 0);
    QTRY_COMPARE(eventRow(3)->getText(2, 0), QString());
    EXPECT_EQ(eventRow(3)->getText(3, 0), QString());
}

TEST_F(EventList, FollowsTheCurrentEvent)
{
    make();
    set("kSetupTCEventSetting/kTCEventNumValid", 0, 1000);
    const struct
    {
        int current;
        QStringList selected;
    } cases[] = {{12, {"12"}}, {0, {"0"}}, {999, {"999"}}, {5, {"5"}}};
    for (const auto &c : cases) {
        set("kSetupTCEventSetting/kTCEventNow", 0, c.current);
        QTRY_COMPARE(selectedNumbers(), c.selected);
    }
    // The console keeps the current event within the list; a number outside it selects nothing.
    window->model().slotCurrItem(2000);
    EXPECT_TRUE(selectedNumbers().isEmpty());
}

// The first row hidden (or of no height) when the spacer rows above are made: the half page is
// measured on the first shown row instead of dividing by nothing.
TEST_F(EventList, HiddenFirstRowIsPassedOver)
{
    // The window is built by hand, not with make(), so row 0 can be hidden after goSetupWindow and
    // before the spacers are checked.
    window = std::make_unique<CEventTemplate>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->goSetupWindow(&api(), 12);
    events()->rowAt(0)->setHidden(true);
    QTRY_VERIFY(spacersAbove() == CEventListMemMemApi::kSpacerRows);
    int visibleAbove = 0;
    for (int i = 0; i < spacersAbove(); ++i)
        visibleAbove += events()->rowAt(i)->isHidden() ? 0 : 1;
    // Row 0 is hidden, so the row height is taken from event 1.
    const int rowHeight = events()->visualItemRect(eventRow(1)).height();
    EXPECT_EQ(visibleAbove, events()->visibleHeight() / rowHeight / 2);
}

TEST_F(EventList, FormAndScreenshots)
{
    // A name passed to the constructor becomes the object name; without one the window is named
    // CEventTemplate.
    auto named = std::make_unique<CEventTemplate>(nullptr, "mine");
    EXPECT_EQ(named->objectName(), QStringLiteral("mine"));
    make();
    EXPECT_EQ(window->objectName(), QStringLiteral("CEventTemplate"));
    EXPECT_EQ(window->minimumSize(), QSize(700, 530));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Form1"));
    const struct
    {
        const char *name;
        const char *className;
        const char *parent;
    } rows[] = {{"cListEvent", "CListWidge", "CEventTemplate"}};
    for (const auto &r : rows) {
        QWidget *w = window->findChild<QWidget *>(QString::fromLatin1(r.name));
        ASSERT_NE(w, nullptr) << r.name;
        EXPECT_STREQ(w->metaObject()->className(), r.className);
        EXPECT_EQ(w->parentWidget()->objectName(), QLatin1String(r.parent));
        EXPECT_FALSE(w->property("namedAddress").isValid());
    }
    EXPECT_EQ(events()->strColTitles(), QStringLiteral("No.;EVENT TRIGGER;SCENE TITLE"));
    EXPECT_EQ(events()->strColSizes(), QStringLiteral("67.3;135.2;67.3:300.3"));
    EXPECT_TRUE(events()->bDoCentreSel());

    set("kSetupTCEventSetting/kTCEventNumValid", 0, 3);
    set("kSetupTCEvent/kTCEventTime", 0, 0x00010000);
    set("kSetupTCEvent/kTCEventTime", 1, int(0x80000000u | 50u));
    set("kSetupTCEvent/kTCEventTime", 2, int(0xC0000000u));
    set("kSetupTCEventSetting/kTCEventNow", 0, 1);
    QTRY_COMPARE(selectedNumbers(), QStringList{"1"});
    QTRY_COMPARE(eventRow(1)->getText(1, 0), QStringLiteral("\u20AC 5.0SEC"));
    saveScreenshots(*window, QStringLiteral("event-window"));
}

} // namespace
} // namespace libtest
