// The sync group's add-ons: their records, the sync window and "Offline Edit", the re-synchronise dialog's form and texts, the pairing dialog.
#include "syncfixture.h"

#include "memapi/csimplenotifier.h"

#include <QtCore/QDir>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <atomic>
#include <latch>
#include <thread>

using namespace synctest;

namespace {

// Returns only the object name of the immediate parent, not a full path, and an empty string for
// the root itself; that matches the form table, where the window's own row has an empty parent
// column.
QString pathOf(const QObject *object, const QObject *root)
{
    return object == root ? QString() : object->parent()->objectName();
}

// One expected editor record: which add-on and editor number to ask for and every field its
// information block must carry.
struct RecordCase
{
    const char *name;
    const QUuid *addOn;
    int editor;
    const char *title;
    const char *accelerator;
    const char *menuPath;
    int sortKey1;
    int sortKey2;
    // Holds the flag bits already shifted into the upper 16 bits, e.g. 0x80000000 stands for
    // flagBits 0x8000.
    std::uint32_t flags;
    const char *windowControlId;
    int windowControlIndex;
    int instance;
};

// Prints only the case name, so a failing parameter shows up by name instead of as a byte dump.
void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

class Records : public SyncAddOns, public ::testing::WithParamInterface<RecordCase>
{
};

} // namespace

// Each add-on lists its editors with the titles, keys, menu paths, sort keys, flags and window
// ids the shell builds its menus from.
TEST_P(Records, ListTheirEntries)
{
    const RecordCase &c = GetParam();
    IGenericEditorPluginInterface *object = addOn(*c.addOn);
    ASSERT_NE(object, nullptr);
    // Preset to a nonzero value so a call that never writes the status cannot pass as S_OK.
    HRes status = 1;
    // The block is asked for per editor number and must be handed back with GP_releaseInformation
    // at the end of the test.
    TGP_Information *info = object->GP_inforamtion(c.editor, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, *c.addOn);
    EXPECT_EQ(info->title ? *info->title : QStringLiteral("<none>"),
              c.title ? QString::fromUtf8(c.title) : QStringLiteral("<none>"));
    EXPECT_EQ(info->accelerator ? *info->accelerator : QKeySequence(),
              c.accelerator ? QKeySequence(QString::fromLatin1(c.accelerator)) : QKeySequence());
    EXPECT_EQ(info->menuPath ? *info->menuPath : QStringLiteral("<none>"),
              c.menuPath ? QString::fromUtf8(c.menuPath) : QStringLiteral("<none>"));
    EXPECT_EQ(info->sortKey1, c.sortKey1);
    EXPECT_EQ(info->sortKey2, c.sortKey2);
    // The block's flag bits are shifted left by 16 before the compare, so the table's 0x94000000
    // matches flagBits 0x9400.
    EXPECT_EQ(std::uint32_t(info->flagBits) << 16, c.flags);
    EXPECT_STREQ(info->windowControlId, c.windowControlId);
    EXPECT_EQ(info->windowControlNumber, c.windowControlIndex);
    EXPECT_EQ(info->instance, c.instance);
    EXPECT_EQ(object->GP_releaseInformation(info), S_OK);
}

// The lambda turns each case's name into the test name, e.g. AddOns/Records.ListTheirEntries/Sync.
INSTANTIATE_TEST_SUITE_P(
    AddOns, Records,
    ::testing::Values(
        RecordCase{"SurroundEditor", &kSurround, 1, "Surround", "Ctrl+6", "&Windows[/]Surround Editor", 300, 601,
                   0x80000000u, "SURREDIT", 0, 0},
        RecordCase{"Pairing", &kSurround, 2, "Pairing?", nullptr, nullptr, 2100, 2100, 0x94000000u, "", 0, 0},
        RecordCase{"Sync", &kSurround, 3, "Sync", "Ctrl+1", "&Windows[/]Sync", 300, 100, 0x81000000u, "SYNC____", 2, 0},
        RecordCase{"OfflineEdit", &kSurround, 4, nullptr, nullptr, "&Synchronization[/]Offline Edit", 400, 200,
                   0x80000000u, "", 0, 0},
        RecordCase{"ReSynchronize", &kSurround, 5, nullptr, nullptr, "&Synchronization[/]Re-Synchronize...", 400, 100,
                   0x14000000u, "", 0, 0},
        RecordCase{"MuteAssign", &kMute, 1, "Mute Assign", nullptr, nullptr, 2100, 2100, 0x80000000u, "", 0, 0},
        RecordCase{"DCAAssign", &kDca, 1, "DCA Assign", nullptr, nullptr, 2100, 2100, 0x80000000u, "", 0, 0},
        RecordCase{"DCAGroup", &kDcaMute, 1, "DCA/Mute Group -DCA Group Assign", "Ctrl+Alt+1",
                   "&Windows[/]DCA/Mute Group[/]DCA Group Assign", 300, 1101, 0x80000000u, "DCA_MUTE", 0, 1},
        RecordCase{"MuteGroup", &kDcaMute, 2, "DCA/Mute Group -Mute Group Assign", nullptr,
                   "&Windows[/]DCA/Mute Group[/]Mute Group Assign", 300, 1102, 0x80000000u, "DCA_MUTE", 0, 1}),
    [](const ::testing::TestParamInfo<RecordCase> &info) { return std::string(info.param.name); });

namespace {

// One creation request and its expected outcome: whether a widget comes back and which status is
// written.
struct CreateCase
{
    const char *name;
    const QUuid *addOn;
    int editor;
    bool window;
    HRes status;
};

void PrintTo(const CreateCase &c, std::ostream *os) { *os << c.name; }

class Creation : public SyncAddOns, public ::testing::WithParamInterface<CreateCase>
{
};

} // namespace

// The surround editor, the dialogs and the sync window are made; windows that come later and numbers out of range
// answer null with 0x80000008; "Offline Edit" answers null with 0.
TEST_P(Creation, MakesItsWindowsAndRefusesTheOthers)
{
    // The port is bound first so windows that talk to the console memory can be made.
    const CreateCase &c = GetParam();
    bind(&m_port);
    IGenericEditorPluginInterface *object = addOn(*c.addOn);
    ASSERT_NE(object, nullptr);
    HRes status = 1;
    QWidget *widget = object->GP_create(c.editor, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(widget != nullptr, c.window);
    if (widget) {
        // A made widget has no parent, so the caller owns it and must delete it, as the test does
        // below.
        EXPECT_EQ(widget->parent(), nullptr);
        // Every made widget must also answer its extension interface through GP_extension.
        EXPECT_NE(object->GP_extension(widget, &status), nullptr);
        delete widget;
    }
    HRes infoStatus = 1;
    // Editor 0 is asked again as 0, any other as 99; no add-on here has that many editors (counts
    // 5, 2 and 1), so both must answer null with E_FAIL.
    EXPECT_EQ(object->GP_inforamtion(c.editor == 0 ? 0 : 99, &infoStatus), nullptr);
    EXPECT_EQ(infoStatus, E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(
    AddOns, Creation,
    ::testing::Values(CreateCase{"SurroundEditor", &kSurround, 1, true, S_OK},
                      CreateCase{"Pairing", &kSurround, 2, true, S_OK}, CreateCase{"Sync", &kSurround, 3, true, S_OK},
                      CreateCase{"OfflineEdit", &kSurround, 4, false, S_OK},
                      CreateCase{"ReSynchronize", &kSurround, 5, true, S_OK},
                      CreateCase{"SurroundZero", &kSurround, 0, false, E_FAIL},
                      CreateCase{"SurroundSix", &kSurround, 6, false, E_FAIL},
                      CreateCase{"MutePage", &kMute, 1, true, S_OK},
                      CreateCase{"DCAPage", &kDca, 1, true, S_OK},
                      CreateCase{"DCAGroup", &kDcaMute, 1, true, S_OK},
                      CreateCase{"MuteGroup", &kDcaMute, 2, true, S_OK},
                      CreateCase{"DcaMuteThree", &kDcaMute, 3, false, E_FAIL}),
    [](const ::testing::TestParamInfo<CreateCase> &info) { return std::string(info.param.name); });

TEST_F(SyncAddOns, IdentityAndUseCount)
{
    IGenericEditorPluginInterface *object = addOn(kSurround);
    ASSERT_NE(object, nullptr);
    void *out = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, object);
    // QueryInterface added one reference; releasing it must leave exactly one.
    EXPECT_EQ(object->Release(), 1u);
    // Set to a non-null value so the test can see that a failed query clears the out pointer.
    out = &out;
    EXPECT_EQ(object->QueryInterface(IID_IMemAPI, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    HRes status = 1;
    // The counts 5, 2 and 1 agree with the editor numbers the Records and Creation tables use; a
    // null status pointer is accepted.
    EXPECT_EQ(object->GP_editorCount(&status), 5);
    EXPECT_EQ(addOn(kDcaMute)->GP_editorCount(nullptr), 2);
    EXPECT_EQ(addOn(kMute)->GP_editorCount(nullptr), 1);
    // A null information block is refused rather than released.
    EXPECT_EQ(object->GP_releaseInformation(nullptr), E_FAIL);
    EXPECT_EQ(addOn(kDcaMute)->GP_selectSubId(nullptr, 1), E_FAIL);
}

// "Offline Edit" inverts bit 0 of the online word and leaves bit 1; twice gives the word back.
TEST_F(SyncAddOns, OfflineEditTogglesTheLinkOnly)
{
    bind(&m_port);
    IGenericEditorPluginInterface *object = addOn(kSurround);
    // All four combinations of bit 0 and bit 1; e.g. start 2 becomes 3 after one toggle and 2
    // again after the second.
    for (unsigned int start : {0u, 1u, 2u, 3u}) {
        api().MAPI_setOnline(start);
        HRes status = 1;
        EXPECT_EQ(object->GP_create(4, &status), nullptr);
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(api().MAPI_online(), start ^ 1u);
        // Called with a null status pointer, which must be accepted; the second toggle restores
        // the start word.
        object->GP_create(4, nullptr);
        EXPECT_EQ(api().MAPI_online(), start);
    }
}

// The console link sets and clears bit 1 while the user toggles bit 0 with "Offline Edit": the
// link's bit is never taken back by the toggle, and the toggle's bit ends where it started.
TEST_F(SyncAddOns, OfflineEditAndTheConsoleLinkNeverLoseTheOthersChange)
{
    bind(&m_port);
    IGenericEditorPluginInterface *object = addOn(kSurround);
    // Starts with bit 0 set and bit 1 clear, so the expected end word is 1.
    api().MAPI_setOnline(1);
    constexpr int kRounds = 3000000; // even: bit 0 ends where it started
    // Both threads wait here so the toggles and the link's updates run at the same time rather
    // than one after the other.
    std::latch start(2);
    std::atomic<bool> done{false};
    // Written only by the link thread and read after join, so no atomic is needed.
    int lost = 0;
    std::thread link([&] {
        start.arrive_and_wait();
        while (!done.load()) {
            // Sets bit 1 through the mask ~2u; the check right after counts a loss if the toggle
            // wrote back a stale word without it.
            api().MAPI_updateOnline(~2u, 2u);
            lost += (api().MAPI_online() & 2u) ? 0 : 1;
            // Clears bit 1 again; finding it still set right after means a toggle wrote an older
            // word over the clear.
            api().MAPI_updateOnline(~2u, 0u);
            lost += (api().MAPI_online() & 2u) ? 1 : 0;
        }
    });
    start.arrive_and_wait();
    // 3,000,000 toggles of bit 0 race against the link's loop; an even count brings bit 0 back to
    // 1.
    for (int i = 0; i < kRounds; ++i)
        object->GP_create(4, nullptr);
    done.store(true);
    link.join();
    EXPECT_EQ(lost, 0);
    // Bit 1 ends clear because each pass of the link's loop finishes by clearing it, and bit 0 is
    // back at 1, giving the word 1.
    EXPECT_EQ(api().MAPI_online(), 1u);
}

namespace {

// The sync window opened as the shell opens it.
class SyncWindow : public SyncAddOns
{
protected:
    // Each window test binds the port before opening, as the shell would before using the sync
    // editor.
    void SetUp() override
    {
        SyncAddOns::SetUp();
        bind(&m_port);
    }
    QWidget *open()
    {
        // Editor 3 of the surround add-on is the sync window; it is shown so clicks and geometry
        // act on a visible widget.
        QWidget *window = openSurround(3);
        EXPECT_NE(window, nullptr);
        if (window)
            window->show();
        return window;
    }
    static QAbstractButton *button(QWidget *window, const char *name)
    {
        return window->findChild<QAbstractButton *>(QLatin1String(name));
    }
    void emitOnline(bool online)
    {
        // Raises the API object's onlineChanged signal by name, as the console link would; the
        // assertion fails if no such member exists.
        ASSERT_TRUE(QMetaObject::invokeMethod(api().MAPI_qself(), "onlineChanged", Q_ARG(bool, online)));
    }
};

// One row of the expected form: a child's name, class, parent's name and geometry; an empty parent
// marks the window itself.
struct FormRow
{
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry;
};

} // namespace

TEST_F(SyncWindow, FormIsTheTable)
{
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    const FormRow rows[] = {
        {"Sync", "NSSurroundAddOn::SyncIEditorExtensions", "", QRect(0, 0, 136, 57)},
        {"container", "QFrame", "Sync", QRect(0, 0, 136, 57)},
        {"online_offline_button", "COnOffButton", "container", QRect(3, 2, 64, 15)},
        {"resync_button", "COnOffButton", "container", QRect(69, 2, 64, 15)},
        {"scene_label", "QLabel", "container", QRect(39, 24, 53, 28)},
    };
    for (const FormRow &row : rows) {
        // findChild searches only descendants, so the root row takes the window directly.
        QWidget *widget = row.parent[0] ? window->findChild<QWidget *>(QLatin1String(row.name)) : window;
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_EQ(widget->objectName(), QLatin1String(row.name));
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        EXPECT_EQ(pathOf(widget, window), QLatin1String(row.parent)) << row.name;
        // Only the root's size is checked, since its position is not part of the form.
        EXPECT_EQ(row.parent[0] ? widget->geometry() : QRect(QPoint(), widget->size()), row.geometry) << row.name;
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sync"));
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // With the online word untouched the switch opens off.
    EXPECT_FALSE(button(window, "online_offline_button")->isChecked()); // offline
    IEditorExtensions *extensions = dynamic_cast<IEditorExtensions *>(window);
    IGenericEditorPluginInterface *module = nullptr;
    // The window reports the surround add-on as its module, while EX_execute is not implemented
    // for it.
    EXPECT_EQ(extensions->EX_module(&module), S_OK);
    EXPECT_EQ(module, addOn(kSurround));
    EXPECT_EQ(extensions->EX_execute(), E_NOTIMPL);
    screenshot(window, QStringLiteral("sync"));
    delete window;
}

namespace {

// One state of the last recalled scene and the edited flags, with the label text it must produce.
struct SceneCase
{
    const char *name;
    int last;
    int editedChannel; // -1: no library edited
    const char *text;
};

void PrintTo(const SceneCase &c, std::ostream *os) { *os << c.name; }

class SceneLabel : public SyncWindow, public ::testing::WithParamInterface<SceneCase>
{
};

} // namespace

TEST_P(SceneLabel, ShowsTheLastRecalledScene)
{
    const SceneCase &c = GetParam();
    // The dirty marks are passed with each write so the store accepts the values like any other
    // edit.
    const unsigned int marks = api().MAPI_dirtyAllFlags();
    // Element 285, parameter 1, channel 0 holds the last recalled scene number read by the label.
    api().MAPI_setIndParam(285, 1, 0, c.last, marks, IMemAPI::kPostNone);
    // Reading the value back ensures a wrong label is the window's fault and not a write that did
    // not land.
    ASSERT_EQ(api().MAPI_getIndParam(285, 1, 0, false), c.last);
    // Parameter 2 holds one edited flag per channel; only the case's channel gets 1, e.g. 7 with
    // channel 11 edited gives " 007.".
    for (short channel : {0, 1, 2, 11}) {
        const int edited = channel == c.editedChannel ? 1 : 0;
        api().MAPI_setIndParam(285, 2, channel, edited, marks, IMemAPI::kPostNone);
        ASSERT_EQ(api().MAPI_getIndParam(285, 2, channel, false), edited);
    }
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("scene_label"))->text(), QLatin1String(c.text));
    delete window;
}

// The label is the number in three digits between a leading space and either "." when any channel
// is edited or a space when none is.
INSTANTIATE_TEST_SUITE_P(
    SyncWindow, SceneLabel,
    ::testing::Values(SceneCase{"ZeroUnedited", 0, -1, " 000 "}, SceneCase{"ZeroEditedInLibraryOne", 0, 1, " 000."},
                      SceneCase{"SevenEditedInLibraryEleven", 7, 11, " 007."},
                      SceneCase{"TwelveEdited", 12, 0, " 012."}, SceneCase{"TwelveUnedited", 12, -1, " 012 "}),
    [](const ::testing::TestParamInfo<SceneCase> &info) { return std::string(info.param.name); });

namespace {

// One click on the online switch: the word before it, whether the switch was turned on first, and
// the word and switch state after.
struct SwitchCase
{
    const char *name;
    unsigned int word;
    bool startOn; // switched on by a notification first
    unsigned int wordAfter;
    bool on;
};

void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

class OnlineSwitch : public SyncWindow, public ::testing::WithParamInterface<SwitchCase>
{
};

} // namespace

// With the console answering the link follows the switch (word 3 or 2); with it silent the
// switch stays off and the word is kept.
TEST_P(OnlineSwitch, ClickSetsTheLink)
{
    const SwitchCase &c = GetParam();
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    QAbstractButton *sw = button(window, "online_offline_button");
    // Turning the switch on needs word 3 plus a notification, as
    // NotificationSetsTheSwitchOnlyWithBothBits shows.
    if (c.startOn) {
        api().MAPI_setOnline(3);
        emitOnline(true);
        ASSERT_TRUE(sw->isChecked());
    }
    api().MAPI_setOnline(c.word);
    // E.g. word 2 clicked gives word 3 and the switch on; word 1 clicked keeps 1 and the switch
    // stays off.
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(api().MAPI_online(), c.wordAfter);
    EXPECT_EQ(sw->isChecked(), c.on);
    delete window;
}

// Only the words with bit 1 set let a click change bit 0; with bit 1 clear the word is kept and
// the switch ends off.
INSTANTIATE_TEST_SUITE_P(
    SyncWindow, OnlineSwitch,
    ::testing::Values(SwitchCase{"AnsweringOn", 3, false, 3, true}, SwitchCase{"AnsweringOff", 3, true, 2, false},
                      SwitchCase{"OfflineAnsweringOn", 2, false, 3, true},
                      SwitchCase{"SilentLinkedOn", 1, false, 1, false}, SwitchCase{"SilentLinkedOff", 1, true, 1, false},
                      SwitchCase{"SilentUnlinked", 0, false, 0, false}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

TEST_F(SyncWindow, NotificationSetsTheSwitchOnlyWithBothBits)
{
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    QAbstractButton *sw = button(window, "online_offline_button");
    const struct
    {
        unsigned int word;
        bool online;
        bool on;
    } cases[] = {{3, true, true}, {2, true, false}, {3, false, false}, {1, true, false}};
    for (const auto &c : cases) {
        api().MAPI_setOnline(c.word);
        emitOnline(c.online);
        EXPECT_EQ(sw->isChecked(), c.on) << c.word << " " << c.online;
    }
    delete window;
}

// The switch's tooltip is the shell's text of the link: at opening, after a notification and
// whenever the tooltip is asked for.
TEST_F(SyncWindow, TheSwitchShowsTheLinkAsTheShellDescribesIt)
{
    // The shell's link text is set before opening, so the tooltip must come from it at opening.
    services.linkText = QStringLiteral("Console: waiting for the console on Desk:out / Desk:in (no answer yet)");
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    QAbstractButton *sw = button(window, "online_offline_button");
    EXPECT_EQ(sw->toolTip(), services.linkText);
    services.linkText = QStringLiteral("Console: online");
    api().MAPI_setOnline(3);
    emitOnline(true);
    // QTRY_VERIFY keeps polling, so the tooltip may follow the notification through queued events.
    QTRY_VERIFY(sw->toolTip() == services.linkText);
    services.linkText = QStringLiteral("Console: connection lost");
    // A tooltip help event makes the switch read the shell's text again, with no notification in
    // between.
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), sw->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(sw, &ask);
    EXPECT_EQ(sw->toolTip(), services.linkText);
    delete window;
}

// The switch shows the link as it is when the window opens, and again after "Offline Edit",
// which makes no notification.
TEST_F(SyncWindow, TheSwitchReadsTheLinkAtOpeningAndAfterOfflineEdit)
{
    // At opening the switch reads the word directly: only 3 shows it on.
    for (const auto &[word, on] : {std::pair{3u, true}, std::pair{2u, false}, std::pair{1u, false}, std::pair{0u, false}}) {
        api().MAPI_setOnline(word);
        QWidget *window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(button(window, "online_offline_button")->isChecked(), on) << word;
        delete window;
    }
    api().MAPI_setOnline(3);
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    QAbstractButton *sw = button(window, "online_offline_button");
    IGenericEditorPluginInterface *object = addOn(kSurround);
    // The toggle makes no notification, yet the open window must follow: 3 becomes 2 and the
    // switch goes off.
    object->GP_create(4, nullptr);
    EXPECT_EQ(api().MAPI_online(), 2u);
    EXPECT_FALSE(sw->isChecked());
    object->GP_create(4, nullptr);
    EXPECT_EQ(api().MAPI_online(), 3u);
    EXPECT_TRUE(sw->isChecked());
    delete window;
    // With the window deleted the toggle still works and must not reach the gone window: 3 becomes
    // 2.
    object->GP_create(4, nullptr); // with the window gone
    EXPECT_EQ(api().MAPI_online(), 2u);
}

// The re-synchronise button opens editor 5 through the shell and runs it.
TEST_F(SyncWindow, ReSyncButtonRunsTheDialog)
{
    QWidget *window = open();
    ASSERT_NE(window, nullptr);
    // Answers the modal dialog as soon as it runs by clicking its cancel button, so the click
    // below returns.
    ModalAnswer<QDialog> cancel([](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel_item")), Qt::LeftButton);
    });
    QTest::mouseClick(button(window, "resync_button"), Qt::LeftButton);
    EXPECT_EQ(services.openCalls, 2); // the window itself, then the dialog
    EXPECT_EQ(cancel.answered, 1);
    delete window;
}

// The "&Synchronization" menu shows the link as the online word has it each time it opens, and
// "Offline Edit" inverts bit 0 only.
TEST_F(SyncWindow, SynchronizationMenuFollowsTheOnlineWord)
{
    IGenericEditorPluginInterface *object = addOn(kSurround);
    // Fetching editor 4's record makes the add-on hand its "&Synchronization" menu to the shell
    // services, where the test finds it by name.
    TGP_Information *info = object->GP_rawInformation(4, nullptr);
    object->GP_releaseInformation(info);
    QMenu *menu = services.menus[QStringLiteral("&Synchronization")].get();
    ASSERT_NE(menu, nullptr);
    QAction *resync = menu->addAction(QStringLiteral("Re-Synchronize..."));
    QAction *offline = menu->addAction(QStringLiteral("Offline Edit"));
    const struct
    {
        unsigned int word;
        bool checked;
        bool enabled;
        unsigned int chosen;
    } cases[] = {{3, false, true, 2}, {2, true, false, 3}, {1, false, false, 0}, {0, true, false, 1}};
    for (const auto &c : cases) {
        api().MAPI_setOnline(c.word);
        // Emitting the signal by hand runs the add-on's update as if the menu were about to open.
        emit menu->aboutToShow();
        EXPECT_EQ(offline->isChecked(), c.checked) << c.word;
        EXPECT_EQ(resync->isEnabled(), c.enabled) << c.word;
        object->GP_create(4, nullptr);
        EXPECT_EQ(api().MAPI_online(), c.chosen) << c.word;
    }
}

namespace {

class ReSyncDialog : public SyncAddOns
{
protected:
    void SetUp() override
    {
        SyncAddOns::SetUp();
        bind(&m_port);
    }
};

} // namespace

TEST_F(ReSyncDialog, FormAndTexts)
{
    // Editor 5 is the re-synchronise dialog, opened as a QDialog.
    QDialog *dialog = openSurround<QDialog>(5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("askUser2Sync"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Synchronize"));
    // Only lower bounds are checked for the size, so a larger font or style still passes.
    EXPECT_GE(dialog->width(), 313);
    EXPECT_GE(dialog->height(), 105);
    const struct
    {
        const char *name;
        const char *className;
        const char *text;
    } rows[] = {{"allLibs_item", "QCheckBox", "All Libs"},       {"fastsync_item", "QCheckBox", "Fast Sync"},
                {"console2pc_item", "QRadioButton", "Console -> PC"}, {"pc2console_item", "QRadioButton", "PC -> Console"},
                {"ok_item", "QPushButton", "OK"},                  {"cancel_item", "QPushButton", "Cancel"}};
    for (const auto &row : rows) {
        auto *widget = dialog->findChild<QAbstractButton *>(QLatin1String(row.name));
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        EXPECT_EQ(widget->text(), QLatin1String(row.text));
    }
    // Without stored choices the preferences' defaults hold: all libraries, console to editor.
    EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("allLibs_item"))->isChecked());
    EXPECT_TRUE(dialog->findChild<QRadioButton *>(QStringLiteral("console2pc_item"))->isChecked());
    // "Fast Sync" is disabled even without stored choices.
    EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("fastsync_item"))->isEnabled());
    dialog->show();
    screenshot(dialog, QStringLiteral("resynchronize"));
    delete dialog;
}

// No provider answers the fast transfer's interface: "Fast Sync" stays disabled even where the
// preferences allow it, and keeps the user's last check state.
TEST_F(ReSyncDialog, FastSyncHasNoProviderAndStaysDisabled)
{
    // These four stored choices together give "All Libs" off, "PC -> Console" chosen and "Fast
    // Sync" checked.
    m_prefs.properties[14] = 1;
    m_prefs.properties[15] = 1;
    m_prefs.properties[16] = 0;
    m_prefs.properties[17] = 1;
    QDialog *dialog = openSurround<QDialog>(5);
    ASSERT_NE(dialog, nullptr);
    auto *fast = dialog->findChild<QCheckBox *>(QStringLiteral("fastsync_item"));
    EXPECT_FALSE(fast->isEnabled());
    EXPECT_TRUE(fast->isChecked());
    EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("allLibs_item"))->isChecked());
    EXPECT_TRUE(dialog->findChild<QRadioButton *>(QStringLiteral("pc2console_item"))->isChecked());
    // The dialog was already bound when opened, so a second post-initialise is refused.
    EXPECT_EQ(dynamic_cast<IEditorExtensions *>(dialog)->EX_postInitialize(&api()), E_FAIL); // bound once
    delete dialog;
}

// The selection set travels as a pointer-sized value: a heap address above 4 GiB comes back whole.
TEST_F(ReSyncDialog, SelectionPropertyKeepsTheWholeAddress)
{
    QDialog *dialog = openSurround<QDialog>(5);
    ASSERT_NE(dialog, nullptr);
    // The last value lies above 4 GiB, so it comes back whole only if the property keeps all
    // pointer bits.
    for (quintptr value : {quintptr(42), quintptr(0x12345678u), quintptr(0x7F1234567890ull)}) {
        ASSERT_TRUE(dialog->setProperty("recall_selective", QVariant::fromValue<quintptr>(value)));
        EXPECT_EQ(dialog->property("recall_selective").value<quintptr>(), value);
    }
    delete dialog;
}

// Cancel in the question starts no recall, and the dialog deletes itself.
TEST_F(ReSyncDialog, CancelStartsNothing)
{
    // QPointer turns null once the dialog deletes itself, which the test waits for.
    QPointer<QDialog> dialog = openSurround<QDialog>(5);
    ASSERT_NE(dialog, nullptr);
    ModalAnswer<QDialog> cancel([](QDialog *d) {
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cancel_item")), Qt::LeftButton);
    });
    EXPECT_EQ(dynamic_cast<IEditorExtensions *>(dialog.data())->EX_execute(), S_OK);
    EXPECT_EQ(cancel.answered, 1);
    EXPECT_EQ(console().totalRecallTask(), nullptr);
    // Cancel stores none of the dialog's choices in the preferences.
    EXPECT_TRUE(m_prefs.properties.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deletion may be posted after EX_execute returns, so posted deletes are flushed until the
    // pointer turns null or waitFor gives up.
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }));
    EXPECT_TRUE(dialog.isNull());
}

namespace {

// The pairing dialog over the console memory API (offline).
class PairingDialog : public SyncAddOns
{
protected:
    void SetUp() override
    {
        SyncAddOns::SetUp();
        bind(&m_port);
    }
    // The pair parameter of `address` on `channel` (strip channel space of the address).
    int pairValue(const QString &address, int channel)
    {
        // A probe notifier resolves the named address on the channel; -1 marks an address it
        // cannot connect, apart from a stored 0.
        CSimpleNotifier probe;
        probe.setNamedAddress(address);
        api().MAPI_assignServerChannel(&probe, channel);
        return probe.isConnected() ? probe.getValue() : -1;
    }
    void setPair(const QString &address, int channel, int value)
    {
        CSimpleNotifier probe;
        probe.setNamedAddress(address);
        api().MAPI_assignServerChannel(&probe, channel);
        ASSERT_TRUE(probe.isConnected());
        // Writes through the element, parameter and channel the probe resolved, with the dirty
        // marks like a user edit.
        ASSERT_EQ(api().MAPI_setIndParam(probe.element, probe.param, probe.channel, value, api().MAPI_dirtyAllFlags(),
                                         IMemAPI::kPostNone),
                  S_OK);
    }
    // Opens the dialog for `channel`, lets `act` answer it, runs it; the texts of its two copy buttons.
    QStringList run(int channel, const QString &address, int offset, std::function<void(QDialog *)> act)
    {
        // Editor 2 is the pairing dialog; each property is set only when given, otherwise the
        // dialog keeps its own default.
        QPointer<QDialog> dialog = openSurround<QDialog>(2);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        if (!address.isEmpty())
            dialog->setProperty("pairAddress", address);
        if (offset)
            dialog->setProperty("chNameTableOffs", offset);
        dialog->setProperty("channel", channel);
        QStringList texts;
        // The button texts are read inside the answer because the dialog deletes itself once it is
        // done; no answer leaves the list empty.
        ModalAnswer<QDialog> answer([&](QDialog *d) {
            texts << d->findChild<QPushButton *>(QStringLiteral("left2right_button"))->text()
                  << d->findChild<QPushButton *>(QStringLiteral("right2left_button"))->text();
            if (shoot)
                screenshot(d, QStringLiteral("pairing"));
            act(d);
        });
        // Runs the dialog modally, so the answer acts before this returns, then waits for the
        // self-deletion.
        EXPECT_EQ(dynamic_cast<IEditorExtensions *>(dialog.data())->EX_execute(), S_OK);
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        }));
        return texts;
    }
    static std::function<void(QDialog *)> click(const char *name)
    {
        // Returns an action that clicks the named button of the dialog being answered.
        return [name](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton); };
    }
    // When true, the answer also takes a screenshot of the dialog before acting.
    bool shoot = false;
};

// The input pair address most pairing tests read and write.
const QString kInputPair = QStringLiteral("FEkInputPair/kPair");

// One way of making a pair: the test's name and the dialog button that makes it.
struct MakeCase
{
    const char *name;
    const char *button;
};

void PrintTo(const MakeCase &c, std::ostream *os) { *os << c.name; }

class MakePair : public PairingDialog, public ::testing::WithParamInterface<MakeCase>
{
};

} // namespace

TEST_F(PairingDialog, ShowsTheNamesOfThePair)
{
    shoot = true;
    // Opening for channel 5 concerns the stored channels 4 and 5, shown as CH 5 and CH 6; cancel
    // leaves both unpaired.
    EXPECT_EQ(run(5, QString(), 0, click("cancel_button")),
              (QStringList{QStringLiteral("CH 5 -> CH 6"), QStringLiteral("CH 6 -> CH 5")}));
    EXPECT_EQ(pairValue(kInputPair, 4), 0);
    EXPECT_EQ(pairValue(kInputPair, 5), 0);
    shoot = false;
    // An address and a name table offset of 64 give the mix names, MIX3 and MIX4 for channel 3.
    EXPECT_EQ(run(3, QStringLiteral("FEkMixPair/kPair"), 64, click("cancel_button")),
              (QStringList{QStringLiteral("MIX3 -> MIX4"), QStringLiteral("MIX4 -> MIX3")}));
}

// Each way of making the pair marks both channels paired; the copy direction decides which
// channel's settings the other takes.
TEST_P(MakePair, MarksBothChannelsPaired)
{
    ASSERT_EQ(pairValue(kInputPair, 4), 0);
    run(5, QString(), 0, click(GetParam().button));
    EXPECT_EQ(pairValue(kInputPair, 4), 1);
    EXPECT_EQ(pairValue(kInputPair, 5), 1);
}

INSTANTIATE_TEST_SUITE_P(PairingDialog, MakePair,
                         ::testing::Values(MakeCase{"FirstToSecond", "left2right_button"},
                                           MakeCase{"SecondToFirst", "right2left_button"},
                                           MakeCase{"ResetBoth", "resetBoth_button"}),
                         [](const ::testing::TestParamInfo<MakeCase> &info) { return std::string(info.param.name); });

TEST_F(PairingDialog, BreaksAPairOnlyWhenConfirmed)
{
    // Both stored channels 4 and 5 are marked paired before opening, so the dialog asks before
    // breaking.
    setPair(kInputPair, 4, 1);
    setPair(kInputPair, 5, 1);
    // Answering No keeps the pair; the question text names the pair as CH 5-CH 6.
    dialogs.answer = QMessageBox::No;
    run(4, QString(), 0, click("cancel_button"));
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("CONFIRMATION|Break Pair? (CH 5-CH 6)")});
    EXPECT_EQ(pairValue(kInputPair, 4), 1);
    // Answering Yes clears the mark on both channels.
    dialogs.answer = QMessageBox::Yes;
    run(4, QString(), 0, click("cancel_button"));
    EXPECT_EQ(pairValue(kInputPair, 4), 0);
    EXPECT_EQ(pairValue(kInputPair, 5), 0);
}

// A pair copy that fails (here: an element without pairs) marks nothing.
TEST_F(PairingDialog, AFailedCopyMarksNothing)
{
    const QString address = QStringLiteral("FEkInputFader/kFader");
    // The fader has no pairs, so the copy fails and both values must stay 0.
    setPair(address, 4, 0);
    setPair(address, 5, 0);
    run(5, address, 0, click("left2right_button"));
    EXPECT_EQ(pairValue(address, 4), 0);
    EXPECT_EQ(pairValue(address, 5), 0);
}

// A channel the address does not cover shows nothing.
TEST_F(PairingDialog, AChannelOutsideTheAddressShowsNothing)
{
    // Channel 100 lies outside every channel space of the address, so no dialog is shown and the
    // returned texts stay empty.
    QStringList texts = run(100, QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair"),
                            0, click("cancel_button"));
    EXPECT_TRUE(texts.isEmpty());
}
