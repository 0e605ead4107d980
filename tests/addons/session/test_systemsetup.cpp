// The system setup dialog through its menu entry: its record and form, the port boxes (listed by name, following ports that come and go, the port shown is the port stored), the device id on the wire, the preferences, "Set Default" and a restart.
#include "sessionfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "shell/editoriprefsquery.h"

#include <QtCore/QSettings>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

using namespace sessiontest;

namespace {

class SystemSetupDialog : public SessionFixture
{
protected:
    void storePort(bool output, int n, const QString &name)
    {
        // The output flag picks which pair of preference ids is written: 9 and 12 for the output
        // port, 8 and 11 for the input port. The port's id goes in as a braced UUID string and its
        // listed name goes in beside it, so the dialog sees both.
        ASSERT_EQ(prefs()->setProperty(output ? 9 : 8, portId(n).toString(QUuid::WithBraces)), S_OK);
        ASSERT_EQ(prefs()->setProperty(output ? 12 : 11, name), S_OK);
    }
    // Reads back the port the preferences now hold for one direction. This is the value the
    // dialog's OK is checked against.
    QUuid storedPort(bool output) const { return prefs()->getGUID(output); }
};

TEST_F(SystemSetupDialog, OffersOneDialogUnderFile)
{
    // Looks up the add-on's generic editor interface by its class id. The rest of the test reads
    // that interface's single information record.
    IGenericEditorPluginInterface *setup = addOn(kSystemSetup);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GP_editorCount(nullptr), 1);
    HRes status = S_OK;
    // Records are numbered from 1. Index 1 is the only one, and index 2 below returns null with
    // E_FAIL.
    TGP_Information *info = setup->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kSystemSetup);
    EXPECT_EQ(*info->title, QStringLiteral("System Setup"));
    EXPECT_EQ(*info->menuPath, QStringLiteral("&File[/]System Setup..."));
    // Unlike the time-code counter, this entry has no keyboard accelerator.
    EXPECT_EQ(info->accelerator, nullptr);
    EXPECT_EQ(info->sortKey1, 100);
    EXPECT_EQ(info->sortKey2, 500);
    // Only the upper 16 bits of the flag word are compared. The lower half is left free.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, 0xD0000000u);
    EXPECT_EQ(setup->GP_releaseInformation(info), S_OK);
    EXPECT_EQ(setup->GP_inforamtion(2, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    // Creating through the interface is refused with E_FAIL. The tests reach the dialog only
    // through its menu entry.
    EXPECT_EQ(setup->GP_create(0, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(setup->GP_extension(nullptr, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

// Describes one expected control. It gives the object name, a class that the widget must inherit,
// the object name of its parent widget, and its visible text, or nullptr when the text is not
// checked.
struct FormRow
{
    const char *name;
    const char *className;
    const char *parent;
    const char *text;
};

// The dialog is searched by object name for each row, so the order of the rows does not matter.
const FormRow kForm[] = {
    {"textLabel2", "QLabel", "SystemSetup", "Input port"},
    {"combobox_inp_item", "QComboBox", "SystemSetup", nullptr},
    {"textLabel2_2", "QLabel", "SystemSetup", "Output port"},
    {"combobox_iout_tem", "QComboBox", "SystemSetup", nullptr},
    {"console_device_id", "QGroupBox", "SystemSetup", "Console Device ID"},
    {"radio_1", "QRadioButton", "console_device_id", "1"},
    {"radio_8", "QRadioButton", "console_device_id", "8"},
    {"ChannelSelect", "QGroupBox", "SystemSetup", "Channel Select"},
    {"cs_pc2console", "QCheckBox", "ChannelSelect", "PC -> Console"},
    {"cs_console2pc", "QCheckBox", "ChannelSelect", "Console -> PC"},
    {"buttonGroup5", "QGroupBox", "SystemSetup", "Fast Sync"},
    {"sync_fast_mode", "QCheckBox", "buttonGroup5", "Enable"},
    {"ss_wc_group", "QGroupBox", "SystemSetup", "Window Control From Console"},
    {"window_control_from_console", "QCheckBox", "ss_wc_group", "Enable"},
    {"buttonGroup11", "QGroupBox", "SystemSetup", "Synchronize Plug-in Boards"},
    {"item_plug_slot1", "QCheckBox", "buttonGroup11", "SLOT 1"},
    {"item_plug_slot4", "QCheckBox", "buttonGroup11", "SLOT 4"},
    {"Confirmation", "QGroupBox", "SystemSetup", "Confirmation"},
    {"confirmation_store", "QCheckBox", "Confirmation", "Store Confirmation"},
    {"confirmation_recall", "QCheckBox", "Confirmation", "Recall Confirmation"},
    {"confirmation_patch", "QCheckBox", "Confirmation", "Patch Confirmation"},
    {"confirmation_patch_steal", "QCheckBox", "Confirmation", "Steal Patch Confirmation"},
    {"buttonHelp", "QPushButton", "SystemSetup", "&Help"},
    {"buttonSetDefault", "QPushButton", "SystemSetup", "Set Default"},
    {"buttonOk", "QPushButton", "SystemSetup", "&OK"},
    {"buttonCancel", "QPushButton", "SystemSetup", "&Cancel"},
};

// Returns the text the user sees. QAbstractButton covers push, check and radio buttons, and a
// group box contributes its title. Any other widget gives an empty string, so a row with text for
// it would fail.
QString textOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    return {};
}

TEST_F(SystemSetupDialog, TheFormHoldsItsControlsAndItsSizeAndIsSavedForAReader)
{
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("System Setup"));
        // Equal minimum and maximum heights mean the dialog's height is fixed.
        EXPECT_GE(dialog->height(), 360);
        EXPECT_EQ(dialog->minimumHeight(), dialog->maximumHeight());
        // Every control gets at least the room its texts need.
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (w->isVisible() && !qobject_cast<QComboBox *>(w)) {
                // Combo boxes are left out of this check. Every other visible widget must be at
                // least as tall as its minimum size hint.
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << qPrintable(w->objectName());
            }
        EXPECT_GE(dialog->width(), 386);
        EXPECT_TRUE(dialog->isModal());
        // The dialog is modal and owned by the host window, so it stays above that window.
        EXPECT_EQ(dialog->parentWidget(), window.get());
        for (const FormRow &row : kForm) {
            auto *w = dialog->findChild<QWidget *>(QString::fromLatin1(row.name));
            ASSERT_NE(w, nullptr) << row.name;
            // inherits() accepts subclasses, so a derived widget still matches its row.
            EXPECT_TRUE(w->inherits(row.className)) << row.name;
            // This also checks nesting: each radio button must sit in console_device_id, and each
            // check box in its group box.
            EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(row.parent)) << row.name;
            if (row.text) {
                EXPECT_EQ(textOf(w), QString::fromLatin1(row.text)) << row.name;
            }
        }
        // OK is the default button, so Enter confirms the dialog.
        EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("buttonOk"))->isDefault());
        // The fast sync box is shown disabled; the preference test below still writes it.
        EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("sync_fast_mode"))->isEnabled());
        // Nothing overlaps: every control lies inside the dialog.
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (w->isVisible() && w->parentWidget() == dialog) {
                // Only direct children of the dialog are checked. Widgets inside group boxes are
                // covered by their group box's geometry.
                EXPECT_TRUE(dialog->rect().contains(w->geometry())) << qPrintable(w->objectName());
            }
        // For the reader: the host's ports chosen.
        pick(portBox(dialog, false), 1);
        pick(portBox(dialog, true), 2);
        // Cancel is pressed after the shots, so picking these ports changes no preferences.
        saveShots(dialog, QStringLiteral("systemsetup"));
        click(dialog, "buttonCancel");
    }));
}

TEST_F(SystemSetupDialog, ListsTheHostsPortsByNameAndStoresTheOneChosen)
{
    // With input port 2 stored before opening, the input box must preselect it.
    storePort(false, 2, QStringLiteral("Desk:out B"));
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        QComboBox *inputs = portBox(dialog, false);
        QComboBox *outputs = portBox(dialog, true);
        // "Not Assigned" is always item 0, followed by the host's ports by name. Item 2 is current
        // because it is the stored port 2.
        EXPECT_EQ(items(inputs), (QStringList{"Not Assigned", "Desk:out A", "Desk:out B"}));
        EXPECT_EQ(inputs->currentIndex(), 2);
        EXPECT_EQ(items(outputs), (QStringList{"Not Assigned", "Desk:in C", "Desk:in D"}));
        // No output port was stored, so the output box shows "Not Assigned".
        EXPECT_EQ(outputs->currentIndex(), 0);
        pick(outputs, 1);
        click(dialog, "buttonOk");
    }));
    EXPECT_EQ(storedPort(false), portId(2));
    EXPECT_EQ(prefs()->getProperty(11).toString(), QStringLiteral("Desk:out B"));
    // Output item 1, "Desk:in C", stores as port id 11. This matches the output ports being
    // numbered apart from the inputs.
    EXPECT_EQ(storedPort(true), portId(11));
    EXPECT_EQ(prefs()->getProperty(12).toString(), QStringLiteral("Desk:in C"));
    // The port object now uses them.
    EXPECT_EQ(api()->MAPI_ioProxy(0)->portIdentity(0), portId(2));
    EXPECT_EQ(api()->MAPI_ioProxy(0)->portIdentity(1), portId(11));
}

TEST_F(SystemSetupDialog, CancelChangesNothing)
{
    storePort(false, 2, QStringLiteral("Desk:out B"));
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        pick(portBox(dialog, false), 1);
        // The device id is changed as well, so Cancel is shown to undo both the port and the id.
        click(dialog, "radio_5");
        click(dialog, "buttonCancel");
    }));
    EXPECT_EQ(storedPort(false), portId(2));
    // Preference 0 holds the device id and stays at its starting 0.
    EXPECT_EQ(prefs()->getProperty(0).toInt(), 0);
}

// What the host's lists do while the dialog is open, and how the choice is confirmed.
struct PortCase
{
    // This is used both as the test-name suffix and by PrintTo.
    const char *name;
    QList<FakePort> atOpen;   // the host's inputs when the dialog opens (port 2 is stored)
    QList<FakePort> later;    // the host's inputs after the user picked (empty: unchanged)
    int pickItem;             // the item the user picks (-1: none)
    QStringList shown;        // the box's items when the dialog is confirmed
    QString current;          // the item shown then
    const char *confirm;      // "buttonOk" or "buttonSetDefault"
};

// gtest prints each case by its name instead of dumping the struct's bytes.
void PrintTo(const PortCase &c, std::ostream *os)
{
    *os << c.name;
}

class PortBoxes : public SystemSetupDialog, public ::testing::WithParamInterface<PortCase>
{
};

// Whatever the host's lists did, the port stored is the port the box showed.
TEST_P(PortBoxes, StoreThePortShown)
{
    const PortCase &c = GetParam();
    // ports[0] is the host's input list. portsChanged() tells the session that the lists moved
    // before the preference is stored and the dialog opens.
    host.ports[0] = c.atOpen;
    portsChanged();
    storePort(false, 2, QStringLiteral("Desk:out B"));
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        QComboBox *inputs = portBox(dialog, false);
        if (c.pickItem >= 0)
            pick(inputs, c.pickItem);
        if (!c.later.isEmpty()) {
            // The host's list changes while the dialog is open and after any pick was made.
            host.ports[0] = c.later;
            portsChanged();
            // Only the OK cases wait for the box to follow the new list. In the Set Default case
            // the items are compared at once, still showing the old list, and Set Default must
            // store the port shown even though the host's list now places it differently.
            if (c.confirm == std::string("buttonOk")) {
                EXPECT_TRUE(pumpUntil([&] { return items(inputs) == c.shown; }, 10000))
                    << qPrintable(items(inputs).join(u','));
            }
        }
        EXPECT_EQ(items(inputs), c.shown);
        EXPECT_EQ(inputs->currentText(), c.current);
        click(dialog, c.confirm);
        // Set Default leaves the dialog open, so Cancel closes it. The check below therefore reads
        // the user settings rather than the live preferences.
        if (c.confirm == std::string("buttonSetDefault"))
            click(dialog, "buttonCancel");
    }));
    if (c.confirm == std::string("buttonSetDefault")) {
        // The defaults written for the next start.
        QSettings settings = EditorIPrefsQuery::userSettings();
        // Property 8 is the input port's id and 11 its name. In every case the stored port 2,
        // "Desk:out B", is expected, whatever index it had in the changed list.
        EXPECT_EQ(QUuid::fromString(settings.value(EditorIPrefsQuery::settingsKey(8)).toString()), portId(2));
        EXPECT_EQ(settings.value(EditorIPrefsQuery::settingsKey(11)).toString(), QStringLiteral("Desk:out B"));
    } else {
        // OK keeps port 2 even where the box shows it as missing ("N/A - ...") or where another
        // port took its position.
        EXPECT_EQ(storedPort(false), portId(2));
        EXPECT_EQ(prefs()->getProperty(11).toString(), QStringLiteral("Desk:out B"));
    }
}

// port(n, name) makes a fake host port whose identity is portId(n). kB is therefore the port that
// storePort stores as port 2.
const FakePort kA = port(1, QStringLiteral("Desk:out A"));
const FakePort kB = port(2, QStringLiteral("Desk:out B"));
const FakePort kNew = port(3, QStringLiteral("Desk:out New"));
// The name is given exactly as written here. The first case treats such a port as nameless: the
// listing stops there, so ports after it are not listed.
const FakePort kNameless = port(4, QStringLiteral("<[Inp]>"));

// Each case is named from its name field, for example SystemSetup/PortBoxes.NamelessBeforeStored.
INSTANTIATE_TEST_SUITE_P(
    SystemSetup, PortBoxes,
    ::testing::Values(
        // A nameless port ends the list before the stored one: the stored port is shown missing,
        // and OK keeps it (not the nameless port at its position).
        PortCase{"NamelessBeforeStored", {kA, kNameless, kB}, {}, -1,
                 {"Not Assigned", "Desk:out A", "N/A - Desk:out B"}, "N/A - Desk:out B", "buttonOk"},
        // A port comes before the chosen one; "Set Default" reads the lists again.
        PortCase{"NewPortBeforeChosenThenSetDefault", {kA, kB}, {kNew, kA, kB}, 2,
                 {"Not Assigned", "Desk:out A", "Desk:out B"}, "Desk:out B", "buttonSetDefault"},
        // The chosen port goes away while the dialog is open: it is shown missing and kept.
        PortCase{"ChosenPortGoesAway", {kA, kB}, {kA}, 2,
                 {"Not Assigned", "Desk:out A", "N/A - Desk:out B"}, "N/A - Desk:out B", "buttonOk"},
        // A port comes while the dialog is open: it is listed, the choice stays.
        PortCase{"PortComesWhileOpen", {kA, kB}, {kNew, kA, kB}, 2,
                 {"Not Assigned", "Desk:out New", "Desk:out A", "Desk:out B"}, "Desk:out B", "buttonOk"}),
    [](const auto &info) { return std::string(info.param.name); });

struct DeviceCase
{
    // The object name of the radio button to click, and the device id it should store.
    const char *radio;
    int id;
};

class DeviceIds : public SystemSetupDialog, public ::testing::WithParamInterface<DeviceCase>
{
};

// The device id chosen is the low nibble of the third byte of what the editor sends next.
TEST_P(DeviceIds, FollowOnTheWire)
{
    const DeviceCase &c = GetParam();
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        // Choosing output item 1 gives the editor a port to send to before the fader message is
        // awaited.
        pick(portBox(dialog, true), 1);
        click(dialog, c.radio);
        click(dialog, "buttonOk");
    }));
    // Radio button n stores id n−1. For example, radio_8 gives 7 and radio_1 gives 0.
    EXPECT_EQ(prefs()->getProperty(0).toInt(), c.id);
    // Only messages sent after this count are searched, so messages sent when the dialog closed
    // are ignored.
    const qsizetype before = output.sent().size();
    // Input 1's fader: a parameter change sent at once.
    ASSERT_EQ(api()->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 0, 500, api()->MAPI_dirtyAllFlags(nullptr), IMemAPI::kPostSend), S_OK);
    QByteArray message;
    ASSERT_TRUE(pumpUntil([&] {
        const auto sent = output.sent();
        for (qsizetype i = before; i < sent.size(); ++i)
            if (sent[i].bytes.startsWith('\x43')) {
                // Prepending 0xF0 makes indices count from the full message start, so message[2]
                // is its third byte.
                message = QByteArray(1, char(0xF0)) + sent[i].bytes;
                return true;
            }
        return false;
    }, 10000));
    ASSERT_GE(message.size(), 3);
    // For radio_3, the third byte's low nibble must read 2. The high nibble is not checked.
    EXPECT_EQ(std::uint8_t(message[2]) & 0x0F, c.id) << message.toHex().constData();
}

INSTANTIATE_TEST_SUITE_P(SystemSetup, DeviceIds,
                         ::testing::Values(DeviceCase{"radio_8", 7}, DeviceCase{"radio_3", 2}, DeviceCase{"radio_1", 0}),
                         [](const auto &info) { return std::string(info.param.radio); });

struct BoxCase
{
    // The check box's object name and the preference id it reads and writes.
    const char *box;
    int id;
};

class PreferenceBoxes : public SystemSetupDialog, public ::testing::WithParamInterface<BoxCase>
{
};

// Each check box shows its preference and OK writes it back as 1 or 0.
TEST_P(PreferenceBoxes, ShowAndWriteTheirPreference)
{
    const BoxCase &c = GetParam();
    // The stored value is normalised to 0 or 1, since any nonzero value shows as checked.
    const int before = prefs()->getProperty(c.id).toInt() != 0 ? 1 : 0;
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        auto *box = dialog->findChild<QCheckBox *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), before == 1);
        if (box->isEnabled()) {
            // The click lands 4 pixels in from the left edge at mid-height, as a user's click
            // would, rather than calling setChecked.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        } else {
            box->setChecked(!box->isChecked()); // fast sync: offered by no add-on, still written
        }
        click(dialog, "buttonOk");
    }));
    // OK must write the toggled value: 0 becomes 1, and 1 becomes 0.
    EXPECT_EQ(prefs()->getProperty(c.id).toInt(), 1 - before);
}

// Each check box is paired with its preference id. For example, item_plug_slot1 uses 18 and
// item_plug_slot4 uses 21.
INSTANTIATE_TEST_SUITE_P(
    SystemSetup, PreferenceBoxes,
    ::testing::Values(BoxCase{"cs_pc2console", 1}, BoxCase{"cs_console2pc", 2}, BoxCase{"confirmation_patch", 5},
                      BoxCase{"confirmation_store", 6}, BoxCase{"confirmation_recall", 7},
                      BoxCase{"window_control_from_console", 10}, BoxCase{"confirmation_patch_steal", 13},
                      BoxCase{"sync_fast_mode", 14}, BoxCase{"item_plug_slot1", 18}, BoxCase{"item_plug_slot4", 21}),
    [](const auto &info) { return std::string(info.param.box); });

TEST_F(SystemSetupDialog, TheConsolesConfirmationReachesTheOpenDialog)
{
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        auto *store = dialog->findChild<QCheckBox *>(QStringLiteral("confirmation_store"));
        const bool was = store->isChecked();
        // The console's value of the store confirmation (preference channel 9).
        ASSERT_EQ(api()->MAPI_setIndParam(140, 0, 9, was ? 0 : 1, api()->MAPI_dirtyAllFlags(nullptr), IMemAPI::kPostNone),
                  S_OK);
        // The open dialog must pick up the change by itself within 10 seconds. Cancel then leaves
        // the preferences as the console set them.
        EXPECT_TRUE(pumpUntil([&] { return store->isChecked() != was; }, 10000));
        click(dialog, "buttonCancel");
    }));
}

// The same QSettings object the dialog writes its defaults to. One test uses it for its file path,
// another for its values.
QSettings userPreferences()
{
    return EditorIPrefsQuery::userSettings();
}

TEST_F(SystemSetupDialog, SetDefaultStoresEveryPreferenceInTheUsersSettings)
{
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        pick(portBox(dialog, false), 1);
        click(dialog, "radio_4");
        click(dialog, "buttonSetDefault");
        click(dialog, "buttonCancel");
    }));
    // The fake dialogs record every message box. The last one must be the success notice.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.boxes.back().caption, QStringLiteral("KALO"));
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Your Default Preferences were changed succesfully."));
    QSettings settings = userPreferences();
    EXPECT_EQ(settings.scope(), QSettings::UserScope);
    // Set Default writes every preference id from 0 through 21, not only the ones changed.
    for (int id = 0; id <= 21; ++id)
        EXPECT_TRUE(settings.contains(EditorIPrefsQuery::settingsKey(id))) << id;
    // radio_4 is written as 3, and input item 1 is written as port 1, "Desk:out A".
    EXPECT_EQ(settings.value(EditorIPrefsQuery::settingsKey(0)).toInt(), 3);
    EXPECT_EQ(QUuid::fromString(settings.value(EditorIPrefsQuery::settingsKey(8)).toString()), portId(1));
    EXPECT_EQ(settings.value(EditorIPrefsQuery::settingsKey(11)).toString(), QStringLiteral("Desk:out A"));
}

TEST_F(SystemSetupDialog, SetDefaultReportsSettingsThatCannotBeWritten)
{
    // The settings file's place is taken by a folder: nothing can be written there.
    const QString file = userPreferences().fileName();
    // A folder at the settings file's path makes the write fail, which drives the error branch.
    ASSERT_TRUE(QDir().mkpath(file));
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        click(dialog, "buttonSetDefault");
        click(dialog, "buttonCancel");
    }));
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.boxes.back().text,
              QStringLiteral("Unexpected error occured!?\n\nYou Default Preferences may be incorrect."));
    // The folder is removed again so the settings path is a plain file path once more.
    QDir(file).removeRecursively();
}

TEST_F(SystemSetupDialog, TheChoicesHoldAfterARestart)
{
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        pick(portBox(dialog, false), 2);
        pick(portBox(dialog, true), 2);
        // radio_6 stores device id 5. Output item 2 is port id 12, "Desk:in D".
        click(dialog, "radio_6");
        click(dialog, "buttonOk");
    }));
    // Disconnecting and reconnecting the shell reloads the preferences, so the checks below read
    // what was kept, not what is in memory.
    disconnectShell();
    connectShell();
    EXPECT_EQ(prefs()->getProperty(0).toInt(), 5);
    EXPECT_EQ(storedPort(false), portId(2));
    EXPECT_EQ(storedPort(true), portId(12));
    EXPECT_EQ(api()->MAPI_ioProxy(0)->portIdentity(0), portId(2));
    EXPECT_EQ(api()->MAPI_ioProxy(0)->portIdentity(1), portId(12));
    // The reopened dialog must show the restored ports and device id.
    ASSERT_TRUE(runSetup([&](QDialog *dialog) {
        EXPECT_EQ(portBox(dialog, false)->currentText(), QStringLiteral("Desk:out B"));
        EXPECT_EQ(portBox(dialog, true)->currentText(), QStringLiteral("Desk:in D"));
        EXPECT_TRUE(dialog->findChild<QRadioButton *>(QStringLiteral("radio_6"))->isChecked());
        click(dialog, "buttonCancel");
    }));
}

} // namespace
