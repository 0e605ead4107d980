// The surround editor window loaded from the plug-in folder over the console memory API, offline,
// driven with real input events.
#include "syncfixture.h"

#include <cstdlib>

#include "memapi/csimplenotifier.h"
#include "memapi/ieditorextensions.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/csurround.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialog>

using namespace synctest;

namespace {

// Tests the surround editor window that the add-on builds over the console memory API. Tests drive
// it with real widget and mouse input. Setup binds the port and writes each surround bus
// assignment so that bus i holds value i. It then sets the bus group to 0. open() creates the
// window with openSurround, shows it, and pumps events so its posted re-binding runs. The value,
// set and maximum helpers reach a named address on one channel through a temporary
// CSimpleNotifier. Most tests first set the scene's mode or selection, then open the window and
// check each widget's named address, proxy channel, enabled or visible state and the values
// written back.
class SurroundEditor : public SyncAddOns
{
protected:
    void SetUp() override
    {
        SyncAddOns::SetUp();
        // Stops when the base setup skipped or failed, so no address is probed or written without
        // a working base.
        if (IsSkipped() || HasFatalFailure())
            return;
        bind(&m_port);
        // Bus i carries surround channel code i in every mode, as far as the mode has codes.
        for (const char *assignment : {"kSetupSurrBusAssign/kSurr31BusAssign", "kSetupSurrBusAssign/kSurr51BusAssign",
                                       "kSetupSurrBusAssign/kSurr61BusAssign"})
            for (int bus = 0; bus < 8; ++bus) {
                // The two-digit hex bus index is the channel-like prefix of the named address; bus
                // 5 and the 3-1 assignment give "05kSetupSurrBusAssign/kSurr31BusAssign".
                const QString address = QString::asprintf("%02X", bus) + QLatin1String(assignment);
                // Only writes a value the parameter can hold: if an assignment's maximum were 3,
                // buses 4 to 7 would keep their stored values.
                if (bus <= maximum(address))
                    set(address, 0, bus);
            }
        set(QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0, 0);
    }
    void TearDown() override
    {
        // m_window is a QPointer, so it is null once the window has deleted itself, and the delete
        // then does nothing; the window goes before the base teardown runs.
        delete m_window.data();
        SyncAddOns::TearDown();
    }

    // Opens the window as the shell does, shows it and waits for its first re-binding.
    QWidget *open()
    {
        // Returns null when the add-on fails to create the window, so callers stop on their
        // ASSERT_NE.
        m_window = openSurround(1);
        if (!m_window)
            return nullptr;
        m_window->show();
        settle();
        return m_window;
    }
    // Lets the posted re-binding run and refreshes the names and layout as a visible window does.
    void settle()
    {
        // The first pass handles pending events, sendPostedEvents delivers the posted re-binding,
        // and the last pass handles whatever that re-binding posted in turn.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Returns -1 when the probe cannot connect to the address on that channel, instead of failing
    // the test.
    int value(const QString &address, int channel)
    {
        CSimpleNotifier probe;
        probe.setNamedAddress(address);
        api().MAPI_assignServerChannel(&probe, channel);
        return probe.isConnected() ? probe.getValue() : -1;
    }
    // Asserts that the probe connects and that the write returns S_OK; the failure message carries
    // the parameter's maximum so an out-of-range value is visible. As a gtest ASSERT in a void
    // helper, a failure returns only from this helper.
    void set(const QString &address, int channel, int value)
    {
        CSimpleNotifier probe;
        probe.setNamedAddress(address);
        api().MAPI_assignServerChannel(&probe, channel);
        ASSERT_TRUE(probe.isConnected()) << address.toStdString();
        ASSERT_EQ(api().MAPI_setIndParam(probe.element, probe.param, probe.channel, value,
                                         api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone),
                  S_OK)
            << address.toStdString() << " " << value << " max "
            << api().MAPI_getIndParamMax(probe.element, probe.param, probe.channel);
    }
    // Reads the maximum on channel 0 without checking that the probe connected.
    int maximum(const QString &address)
    {
        CSimpleNotifier probe;
        probe.setNamedAddress(address);
        api().MAPI_assignServerChannel(&probe, 0);
        return api().MAPI_getIndParamMax(probe.element, probe.param, probe.channel);
    }
    // The scene's mode and the console's selected input both live on channel 0 of their named
    // addresses.
    void setMode(int mode) { set(QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0, mode); }
    int mode() { return value(QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0); }
    void select(int channel) { set(QStringLiteral("00kBackupKeySelect/kKeySelectIn"), 0, channel); }
    int selected() { return value(QStringLiteral("00kBackupKeySelect/kKeySelectIn"), 0); }

    // Looks a widget up by object name in the open window; null when no window is open or the name
    // or type does not match.
    template <typename T = QWidget>
    T *child(const char *name)
    {
        return m_window ? m_window->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // Empty when the widget is null or has no namedAddress property, which is how the tables below
    // spell an unbound widget.
    static QString addressOf(const QObject *widget)
    {
        return widget ? widget->property("namedAddress").toString() : QString();
    }
    // -2 for null or for a widget that is not a TMemProxy, so it can never equal a channel a test
    // expects.
    static int channelOf(QObject *widget)
    {
        auto *proxy = dynamic_cast<TMemProxy *>(widget);
        return proxy ? proxy->channel : -2;
    }

    // Guarded pointer, so it goes null when the window deletes itself (it is created with
    // WA_DeleteOnClose).
    QPointer<QWidget> m_window;
};

using addontest::FormRow; // `address` "" for none

// The form as built, before any binding: every widget's class, parent, geometry and fixed named address.
TEST_F(SurroundEditor, FormIsTheTable)
{
    // Takes the plug-in interface straight from the add-on and builds the window without open(),
    // so m_window stays null and TearDown deletes nothing.
    IGenericEditorPluginInterface *object = addOn(kSurround);
    ASSERT_NE(object, nullptr);
    // Starts at a non-S_OK value, so the check below proves that GP_create wrote S_OK itself.
    HRes status = 1;
    std::unique_ptr<QWidget> window(object->GP_create(1, &status));
    ASSERT_EQ(status, S_OK);
    ASSERT_NE(window, nullptr);
    const char *const pattern = "FEkInputSurround/kSurroundPattLink";
    // Each row holds object name, class, parent object name, geometry and fixed named address; ""
    // means no fixed address.
    const FormRow rows[] = {
        {"main_frame", "QFrame", "Surround", {0, 0, 708, 423}, ""},
        {"prev_channel_button", "COnOffButton", "main_frame", {16, 13, 17, 44}, ""},
        {"next_channel_button", "COnOffButton", "main_frame", {140, 12, 17, 44}, ""},
        {"patt_link_display", "StateDisplayWidget", "main_frame", {310, 28, 45, 35}, pattern},
        {"right_topright_macro", "COnOffButton", "main_frame", {583, 88, 22, 15}, ""},
        {"right_topleft_macro", "COnOffButton", "main_frame", {366, 88, 22, 15}, ""},
        {"right_bottomleft_macro", "COnOffButton", "main_frame", {366, 340, 22, 15}, ""},
        {"patt_link_button_1", "COnOffButton", "main_frame", {363, 36, 11, 16}, pattern},
        {"patt_link_button_2", "COnOffButton", "main_frame", {377, 36, 11, 16}, pattern},
        {"patt_link_button_3", "COnOffButton", "main_frame", {391, 36, 11, 16}, pattern},
        {"patt_link_button_4", "COnOffButton", "main_frame", {404, 36, 11, 16}, pattern},
        {"patt_link_button_5", "COnOffButton", "main_frame", {419, 36, 11, 16}, pattern},
        {"patt_link_button_6", "COnOffButton", "main_frame", {433, 36, 11, 16}, pattern},
        {"patt_link_button_7", "COnOffButton", "main_frame", {447, 36, 11, 16}, pattern},
        {"patt_link_button_8", "COnOffButton", "main_frame", {461, 36, 11, 16}, pattern},
        {"right_speaker_tr", "StateDisplayWidget", "main_frame", {595, 76, 18, 11}, ""},
        {"right_speaker_br", "StateDisplayWidget", "main_frame", {595, 357, 18, 11}, ""},
        {"left_bus_br", "COnOffButton", "main_frame", {321, 340, 22, 15}, ""},
        {"right_bus_tr", "COnOffButton", "main_frame", {605, 88, 22, 15}, ""},
        {"right_bus_tl", "COnOffButton", "main_frame", {388, 88, 22, 15}, ""},
        {"right_bus_bl", "COnOffButton", "main_frame", {388, 340, 22, 15}, ""},
        {"pair_button", "COnOffButton", "main_frame", {171, 16, 25, 37}, ""},
        {"left_topleft_macro", "COnOffButton", "main_frame", {82, 88, 22, 15}, ""},
        {"left_topright_macro", "COnOffButton", "main_frame", {299, 88, 22, 15}, ""},
        {"left_bottomleft_macro", "COnOffButton", "main_frame", {81, 340, 22, 15}, ""},
        {"left_bus_tl", "COnOffButton", "main_frame", {104, 88, 22, 15}, ""},
        {"left_bus_tr", "COnOffButton", "main_frame", {321, 88, 22, 15}, ""},
        {"link_button", "COnOffButton", "main_frame", {252, 33, 47, 25}, "FEkInputSurround/kSurroundLink"},
        {"right_ch_name_edit", "CNameEditor", "main_frame", {91, 42, 46, 13}, ""},
        {"channel_select_popup", "CPopup", "main_frame", {34, 13, 105, 13}, ""},
        {"left_surr_display", "CLabelDisplay", "main_frame", {179, 376, 62, 16}, ""},
        {"right_surr_display", "CLabelDisplay", "main_frame", {462, 375, 63, 16}, ""},
        {"left_ch_id", "CLabelDisplay", "main_frame", {36, 27, 54, 13}, ""},
        {"surround_mode_popup", "CPopup", "main_frame", {534, 34, 85, 17}, "00kSceneSurroundMode/kSurroundMode"},
        {"right_ch_id", "CLabelDisplay", "main_frame", {36, 43, 54, 13}, ""},
        {"left_ch_name_edit", "CNameEditor", "main_frame", {91, 26, 46, 13}, ""},
        {"left_topcenter_macro", "COnOffButton", "main_frame", {188, 88, 22, 15}, ""},
        {"left_bus_bc", "COnOffButton", "main_frame", {210, 340, 22, 15}, ""},
        {"left_bus_tc", "COnOffButton", "main_frame", {210, 88, 22, 15}, ""},
        {"left_bus_bl", "COnOffButton", "main_frame", {103, 340, 22, 15}, ""},
        {"left_bottomcenter_macro", "COnOffButton", "main_frame", {188, 340, 22, 15}, ""},
        {"left_bottomright_macro", "COnOffButton", "main_frame", {299, 340, 22, 15}, ""},
        {"left_speaker_bc", "StateDisplayWidget", "main_frame", {201, 357, 18, 11}, ""},
        {"left_speaker_tc", "StateDisplayWidget", "main_frame", {201, 76, 18, 11}, ""},
        {"left_speaker_tl", "StateDisplayWidget", "main_frame", {94, 76, 18, 11}, ""},
        {"left_speaker_bl", "StateDisplayWidget", "main_frame", {94, 357, 18, 11}, ""},
        {"left_speaker_br", "StateDisplayWidget", "main_frame", {310, 357, 18, 11}, ""},
        {"left_speaker_tr", "StateDisplayWidget", "main_frame", {310, 76, 18, 11}, ""},
        {"right_speaker_tl", "StateDisplayWidget", "main_frame", {377, 76, 18, 11}, ""},
        {"right_speaker_bl", "StateDisplayWidget", "main_frame", {377, 357, 18, 11}, ""},
        {"surround_left", "CSurround", "main_frame", {95, 105, 232, 232}, "FEkInputSurround"},
        {"surround_right", "CSurround", "main_frame", {379, 105, 232, 232}, "FDkInputSurround"},
        {"right_bottomright_macro", "COnOffButton", "main_frame", {583, 340, 22, 15}, ""},
        {"right_bus_br", "COnOffButton", "main_frame", {605, 340, 22, 15}, ""},
        {"right_bus_tc", "COnOffButton", "main_frame", {494, 88, 22, 15}, ""},
        {"right_speaker_tc", "StateDisplayWidget", "main_frame", {485, 76, 18, 11}, ""},
        {"right_topcenter_macro", "COnOffButton", "main_frame", {472, 88, 22, 15}, ""},
        {"right_bus_bc", "COnOffButton", "main_frame", {494, 340, 22, 15}, ""},
        {"right_bottomcenter_macro", "COnOffButton", "main_frame", {472, 340, 22, 15}, ""},
        {"right_speaker_bc", "StateDisplayWidget", "main_frame", {484, 357, 18, 11}, ""},
        {"div_right_frame", "QFrame", "main_frame", {642, 71, 54, 326}, ""},
        {"right_link_button", "COnOffButton", "div_right_frame", {9, 111, 37, 11}, "FDkInputSurround/kSurroundDivLink"},
        {"right_dial_div", "CDial", "div_right_frame", {6, 58, 42, 40}, "FDkInputSurround/kSurroundDiv"},
        {"right_dial_div_rear", "CDial", "div_right_frame", {6, 155, 42, 40}, "FDkInputSurround/kSurroundDivRear"},
        {"right_lfe_button", "COnOffButton", "div_right_frame", {3, 311, 48, 15}, "00kMixOn/kChannelOn"},
        {"right_lfe_display", "CLabelDisplay", "div_right_frame", {9, 246, 36, 11}, ""},
        {"right_divr_display", "CLabelDisplay", "div_right_frame", {9, 140, 36, 11}, ""},
        {"right_div_display", "CLabelDisplay", "div_right_frame", {9, 43, 36, 11}, ""},
        {"right_ch_label", "CLabelDisplay", "div_right_frame", {1, 1, 51, 13}, ""},
        {"right_dial_div_lfe", "CDial", "div_right_frame", {6, 261, 42, 40}, "FDkInputSurround/kSurroundLFE"},
        {"div_left_frame", "QFrame", "main_frame", {12, 71, 54, 326}, ""},
        {"left_lfe_button", "COnOffButton", "div_left_frame", {3, 311, 48, 15}, "00kMixOn/kChannelOn"},
        {"left_link_button", "COnOffButton", "div_left_frame", {9, 111, 37, 11}, "FEkInputSurround/kSurroundDivLink"},
        {"left_dial_div_rear", "CDial", "div_left_frame", {6, 155, 42, 40}, "FEkInputSurround/kSurroundDivRear"},
        {"left_dial_div", "CDial", "div_left_frame", {6, 58, 42, 40}, "FEkInputSurround/kSurroundDiv"},
        {"left_ch_label", "CLabelDisplay", "div_left_frame", {1, 1, 51, 13}, ""},
        {"left_div_display", "CLabelDisplay", "div_left_frame", {9, 44, 36, 11}, ""},
        {"left_divr_display", "CLabelDisplay", "div_left_frame", {9, 141, 36, 11}, ""},
        {"left_lfe_display", "CLabelDisplay", "div_left_frame", {9, 247, 36, 11}, ""},
        {"left_dial_div_lfe", "CDial", "div_left_frame", {6, 261, 42, 40}, "FEkInputSurround/kSurroundLFE"},
    };
    // Guards the count, so the table cannot lose a row without failing.
    ASSERT_EQ(std::size(rows), 80u);
    // Every widget of the tree is a row, in the order of creation.
    QStringList created;
    // Recursive findChildren walks depth-first with each child followed by its own children, so a
    // frame's contents come right after the frame, as in the table.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty() && widget->parent() && !widget->isWindow())
            created << widget->objectName();
    }
    int index = 0;
    for (const FormRow &row : rows) {
        QWidget *widget = addontest::expectFormWidget(window.get(), row);
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_EQ(addressOf(widget), QLatin1String(row.address)) << row.name;
        // Each row's position must equal its index in the created list; an unlisted named widget
        // would shift later indices and fail, so the table must cover the whole tree in order.
        EXPECT_EQ(created.indexOf(QLatin1String(row.name)), index++) << row.name;
    }
    EXPECT_EQ(window->objectName(), QStringLiteral("Surround"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Surround Editor"));
    EXPECT_EQ(window->minimumSize(), QSize(708, 423));
    EXPECT_EQ(window->maximumSize(), QSize(708, 423));
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->findChild<CPopup *>(QStringLiteral("surround_mode_popup"))->getGroupOverride(), QList<quint16>{4});
    // "%.0f" prints whole numbers only, so an entry of 12 reads back as "12".
    for (const char *name : {"right_divr_display", "right_div_display", "left_div_display", "left_divr_display"})
        EXPECT_EQ(window->findChild<CLabelDisplay *>(QLatin1String(name))->editFormat(), QStringLiteral("%.0f")) << name;
    // The window itself implements the editor extensions; EX_module must hand back the same
    // plug-in object that created it.
    auto *module = dynamic_cast<IEditorExtensions *>(window.get());
    ASSERT_NE(module, nullptr);
    IGenericEditorPluginInterface *owner = nullptr;
    EXPECT_EQ(module->EX_module(&owner), S_OK);
    EXPECT_EQ(owner, object);
    EXPECT_EQ(module->EX_execute(), E_NOTIMPL);
}

// Typing a number into a value label sets its knob, and the knob's value text comes back to the label.
TEST_F(SurroundEditor, AValueTypedIntoALabelSetsItsKnob)
{
    // Mode 3 enables the front divergence dial, so the label's number reaches a live knob.
    setMode(3);
    ASSERT_NE(open(), nullptr);
    auto *label = child<CLabelDisplay>("left_div_display");
    auto *knob = child<CDial>("left_dial_div");
    ASSERT_TRUE(label && knob);
    // The value is read before the edit, so the next check proves that the edit changed the stored
    // value.
    const int before = value(QStringLiteral("FEkInputSurround/kSurroundDiv"), 0);
    label->acceptNum(12); // what the label's number editor hands on
    QTRY_COMPARE(label->text(), QStringLiteral("12"));
    EXPECT_NE(value(QStringLiteral("FEkInputSurround/kSurroundDiv"), 0), before);
    // The knob shows the stored value, so the label, the knob and the parameter all agree after
    // one edit.
    EXPECT_EQ(value(QStringLiteral("FEkInputSurround/kSurroundDiv"), 0), knob->value());
}

// One row of the layout table for a surround mode; name also names the test instance through
// PrintTo and the suite's name generator.
struct ModeCase
{
    const char *name;
    int mode;                   // the scene's mode
    int selector;               // given to the layout slot; -1: the notification of the scene's mode
    int row;                    // the layout shown
    int speakers[6];            // speaker sign values tl … br
    const char *leftBuses[6];   // named address of left_bus_tl … left_bus_br, "" unbound
    const char *leftLfe;        // named address of left_lfe_button, "" unbound
};

// gtest uses this overload to print the parameter in failure output instead of its raw bytes.
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

class Modes : public SurroundEditor, public ::testing::WithParamInterface<ModeCase>
{
};

// The window lays itself out for every surround mode; a mode value above 3 is shown as stereo.
TEST_P(Modes, LayTheWindowOut)
{
    const ModeCase &c = GetParam();
    setMode(c.mode);
    ASSERT_EQ(mode(), c.mode);
    ASSERT_NE(open(), nullptr);
    // A non-negative selector calls the stereoModeChange slot by name with that value, apart from
    // the scene's mode; invokeMethod returns false if no such slot or invokable exists.
    if (c.selector >= 0) {
        ASSERT_TRUE(QMetaObject::invokeMethod(m_window, "stereoModeChange", Q_ARG(int, c.selector)));
    }
    // The row's thresholds nest: row 0 enables nothing, 1 adds the front controls, 2 adds LFE, 3
    // adds the rear; FiveOne (row 2) expects front and LFE enabled and rear disabled.
    const bool front = c.row > 0;
    const bool lfe = c.row > 1;
    const bool rear = c.row > 2;
    EXPECT_EQ(child("link_button")->isVisible(), front);
    EXPECT_EQ(child("patt_link_display")->isVisible(), front);
    EXPECT_EQ(child("patt_link_button_3")->isEnabled(), front);
    for (const char *side : {"left", "right"}) {
        const QString s = QLatin1String(side);
        auto named = [&](const char *rest) { return m_window->findChild<QWidget *>(s + QLatin1String(rest)); };
        EXPECT_EQ(named("_dial_div")->isEnabled(), front) << side;
        EXPECT_EQ(named("_dial_div_rear")->isEnabled(), rear) << side;
        EXPECT_EQ(named("_link_button")->isEnabled(), rear) << side;
        EXPECT_EQ(named("_dial_div_lfe")->isEnabled(), lfe) << side;
        const char *const positions[] = {"_speaker_tl", "_speaker_tc", "_speaker_tr",
                                         "_speaker_bl", "_speaker_bc", "_speaker_br"};
        const char *const presets[] = {"_topleft_macro", "_topcenter_macro", "_topright_macro",
                                       "_bottomleft_macro", "_bottomcenter_macro", "_bottomright_macro"};
        for (int i = 0; i < 6; ++i) {
            // The cast relies on the object name; the speaker signs are compared against the
            // case's six values from top-left to bottom-right.
            EXPECT_EQ(static_cast<StateDisplayWidget *>(named(positions[i]))->value(), c.speakers[i]) << side << positions[i];
            EXPECT_EQ(named(presets[i])->isEnabled(), front) << side << presets[i];
        }
    }
    EXPECT_EQ(child("surround_left")->isEnabled(), front);
    const char *const buses[] = {"left_bus_tl", "left_bus_tc", "left_bus_tr", "left_bus_bl", "left_bus_bc", "left_bus_br"};
    for (int i = 0; i < 6; ++i) {
        QWidget *bus = child(buses[i]);
        EXPECT_EQ(addressOf(bus), QLatin1String(c.leftBuses[i])) << buses[i];
        // A bus button must be enabled exactly when the case gives it a non-empty address.
        EXPECT_EQ(bus->isEnabled(), c.leftBuses[i][0] != 0) << buses[i];
    }
    EXPECT_EQ(addressOf(child("left_lfe_button")), QLatin1String(c.leftLfe));
    EXPECT_EQ(child("left_lfe_button")->isEnabled(), c.leftLfe[0] != 0);
    // The right LFE button is bound only with the left one, and its address starts with "01" where
    // the left's starts with "00"; left(2) of an empty address stays empty.
    EXPECT_EQ(addressOf(child("right_lfe_button")).left(2), QLatin1String(c.leftLfe[0] ? "01" : ""));
    // Saves one picture per mode, named from the case, such as "surround-fiveone".
    screenshot(m_window, QStringLiteral("surround-%1").arg(QString::fromLatin1(c.name).toLower()));
}

// In ThreeOne the left buses map top-left, top-centre and top-right to mix 1, 3 and 2,
// bottom-centre to mix 4, and leave both bottom corners unbound. The last case keeps the scene in
// stereo and passes 4 to the slot to prove that a value above 3 lays out as stereo.
INSTANTIATE_TEST_SUITE_P(
    SurroundEditor, Modes,
    ::testing::Values(
        ModeCase{"Stereo", 0, -1, 0, {2, 2, 2, 3, 3, 3}, {"", "", "", "", "", ""}, ""},
        ModeCase{"ThreeOne", 1, -1, 1, {0, 0, 0, 3, 1, 3},
                 {"00kInputToMix/kMix1On", "00kInputToMix/kMix3On", "00kInputToMix/kMix2On", "",
                  "00kInputToMix/kMix4On", ""}, ""},
        ModeCase{"FiveOne", 2, -1, 2, {0, 0, 0, 1, 3, 1},
                 {"00kInputToMix/kMix1On", "00kInputToMix/kMix5On", "00kInputToMix/kMix2On",
                  "00kInputToMix/kMix3On", "", "00kInputToMix/kMix4On"}, "00kInputToMix/kMix6On"},
        ModeCase{"SixOne", 3, -1, 3, {0, 0, 0, 1, 1, 1},
                 {"00kInputToMix/kMix1On", "00kInputToMix/kMix5On", "00kInputToMix/kMix2On",
                  "00kInputToMix/kMix3On", "00kInputToMix/kMix6On", "00kInputToMix/kMix4On"},
                 "00kInputToMix/kMix7On"},
        ModeCase{"AboveSixOneIsStereo", 0, 4, 0, {2, 2, 2, 3, 3, 3}, {"", "", "", "", "", ""}, ""}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

// A bus button whose speaker has no bus in the new mode is unbound and disabled: it neither shows nor
// sets the send it had in the mode before.
TEST_F(SurroundEditor, ABusButtonWithoutABusIsUnboundAndDisabled)
{
    setMode(3);
    ASSERT_NE(open(), nullptr);
    auto *bus = child<COnOffButton>("left_bus_bc");
    auto *lfe = child<COnOffButton>("right_lfe_button");
    // In 6-1 with bus group 0 the bottom-centre bus is mix 6 and the LFE on the pair's second
    // channel is mix 7.
    ASSERT_EQ(addressOf(bus), QStringLiteral("00kInputToMix/kMix6On"));
    ASSERT_EQ(addressOf(lfe), QStringLiteral("01kInputToMix/kMix7On"));
    ASSERT_TRUE(bus->isEnabled());
    // The mode is changed through the API, not through the window; the window re-lays itself from
    // the notification, and waiting for the link button to hide marks that this is done.
    setMode(0);
    QTRY_VERIFY(!child("link_button")->isVisible());
    for (COnOffButton *button : {bus, lfe}) {
        EXPECT_EQ(addressOf(button), QString()) << button->objectName().toStdString();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->isBound());
        EXPECT_FALSE(button->isChecked());
    }
    const int before = value(QStringLiteral("00kInputToMix/kMix6On"), 0);
    // The button is enabled by force so the click really reaches it, which proves that an unbound
    // button writes nothing.
    bus->setEnabled(true); // even a click that gets through sets nothing
    QTest::mouseClick(bus, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("00kInputToMix/kMix6On"), 0), before);
    // Back in 6-1 with the surround buses on mix buses 9-16.
    set(QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0, 1);
    setMode(3);
    // Bus group 1 shifts every surround bus by 8: top-left mix 1 becomes 9, right top-centre 5
    // becomes 13 on channel 01, and bottom-centre 6 becomes 14.
    QTRY_COMPARE(addressOf(child("left_bus_tl")), QStringLiteral("00kInputToMix/kMix9On"));
    EXPECT_EQ(addressOf(child("right_bus_tc")), QStringLiteral("01kInputToMix/kMix13On"));
    EXPECT_EQ(addressOf(bus), QStringLiteral("00kInputToMix/kMix14On"));
    EXPECT_TRUE(bus->isEnabled());
}

// The window follows the console's selection to the pair that holds it, and its arrows move the selection.
TEST_F(SurroundEditor, FollowsTheSelectedChannelPair)
{
    // With channel 5 selected, the pair shown is channels 4 and 5: the left pad takes the pair's
    // even channel and the right pad the odd one.
    setMode(2);
    select(5);
    ASSERT_NE(open(), nullptr);
    QTRY_COMPARE(channelOf(child("surround_left")), 4);
    EXPECT_EQ(channelOf(child("surround_right")), 5);
    EXPECT_EQ(channelOf(child("left_dial_div")), 4);
    EXPECT_EQ(channelOf(child("right_dial_div")), 5);
    // The link and pattern-link buttons follow the selected channel (5), while the pattern-link
    // display stays on the pair's left channel (4).
    EXPECT_EQ(channelOf(child("link_button")), 5); // the selected channel's own link
    EXPECT_EQ(channelOf(child("patt_link_button_1")), 5);
    EXPECT_EQ(channelOf(child("patt_link_display")), 4);
    EXPECT_EQ(addressOf(child("right_bus_tl")), QStringLiteral("05kInputToMix/kMix1On"));
    QString name4, name5;
    // The expected names come from the same API call for channels 4 and 5, so the labels are
    // compared with whatever the API reports.
    api().MAPI_getDisplayStringForValue(0, 23, &name4, nullptr, 4, 0, 0, 0);
    api().MAPI_getDisplayStringForValue(0, 23, &name5, nullptr, 5, 0, 0, 0);
    EXPECT_EQ(child<CLabelDisplay>("left_ch_label")->text(), name4);
    EXPECT_EQ(child<CLabelDisplay>("right_ch_id")->text(), name5);

    // Next moves the selection from 5 to 6, and the window re-binds to the pair 6 and 7.
    QTest::mouseClick(child("next_channel_button"), Qt::LeftButton);
    QTRY_COMPARE(selected(), 6);
    QTRY_COMPARE(channelOf(child("surround_left")), 6);
    EXPECT_EQ(channelOf(child("link_button")), 6);
    QTest::mouseClick(child("prev_channel_button"), Qt::LeftButton);
    QTRY_COMPARE(selected(), 5);
    QTRY_COMPARE(channelOf(child("link_button")), 5);
    // From channel 0, prev cannot go lower and leaves 0, and next then gives 1; a wrap would have
    // given a different channel.
    select(0);
    QTRY_COMPARE(channelOf(child("surround_right")), 1);
    QTest::mouseClick(child("prev_channel_button"), Qt::LeftButton);
    QTest::mouseClick(child("next_channel_button"), Qt::LeftButton);
    QTRY_COMPARE(selected(), 1); // no wrap below the first channel
    QTRY_COMPARE(channelOf(child("link_button")), 1);
}

// Counts the pixels of `face` within a small distance of `colour`.
int pixelsNear(const QImage &face, const QColor &colour)
{
    // A pixel counts when the sum of its red, green and blue differences is under 60;
    // (120,110,100) against (100,100,100) gives 30 and counts. Alpha is ignored.
    int count = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QColor c = face.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) < 60)
                ++count;
        }
    return count;
}

// The channel selector shows the selected channel's name over its picture, so a reader sees which
// channel of the pair the link buttons follow.
TEST_F(SurroundEditor, ChannelSelectorShowsTheSelectedChannel)
{
    // Mode 2 with channel 8 selected gives the popup a known entry to show before the change to 9.
    setMode(2);
    select(8);
    ASSERT_NE(open(), nullptr);
    auto *popup = child<CPopup>("channel_select_popup");
    ASSERT_NE(popup, nullptr);
    QTRY_COMPARE(popup->currentSelection(), 8);
    QString name;
    api().MAPI_getDisplayStringForValue(0, 23, &name, nullptr, 8, 0, 0, 0);
    // QList::value returns an empty string past the end, so a short label list fails here rather
    // than crashing.
    EXPECT_EQ(popup->labelList().value(8), name);
    // The first grab is kept to prove that the popup repaints when the selection moves on.
    const QImage nine = popup->grab().toImage();
    EXPECT_GT(pixelsNear(nine, popup->buttonTextColor()), 10); // the name's letters over the grey bar
    select(9);
    QTRY_COMPARE(popup->currentSelection(), 9);
    EXPECT_NE(popup->grab().toImage(), nine);
    screenshot(m_window, QStringLiteral("surround-channel10"));
}

// One preset button, the pad whose channel it moves, and the pan position expected after a click.
struct PresetCase
{
    const char *button;
    const char *pad;
    int x;
    int y;
};

void PrintTo(const PresetCase &c, std::ostream *os) { *os << c.button; }

class Presets : public SurroundEditor, public ::testing::WithParamInterface<PresetCase>
{
};

// A preset button jumps its channel's pan position to that speaker.
TEST_P(Presets, MoveThePanToTheSpeaker)
{
    const PresetCase &c = GetParam();
    setMode(3);
    select(2);
    ASSERT_NE(open(), nullptr);
    // With channel 2 selected the pair is 2 and 3, so left-pad presets write channel 2 and
    // right-pad presets write channel 3.
    const int channel = QLatin1String(c.pad) == QLatin1String("surround_left") ? 2 : 3;
    QTest::mouseClick(child(c.button), Qt::LeftButton);
    settle();
    EXPECT_EQ(value(QStringLiteral("FEkInputSurround/kSurroundX"), channel), c.x);
    // Y is stored with the opposite sign: a top preset with y -63 leaves +63 in kSurroundY, while
    // X is stored as given.
    EXPECT_EQ(value(QStringLiteral("FEkInputSurround/kSurroundY"), channel), -c.y);
}

// Both pads use the same corners: ±63 at the sides, top and bottom, and 0 at the centre.
INSTANTIATE_TEST_SUITE_P(
    SurroundEditor, Presets,
    ::testing::Values(PresetCase{"left_topleft_macro", "surround_left", -63, -63},
                      PresetCase{"left_topcenter_macro", "surround_left", 0, -63},
                      PresetCase{"left_topright_macro", "surround_left", 63, -63},
                      PresetCase{"left_bottomleft_macro", "surround_left", -63, 63},
                      PresetCase{"left_bottomcenter_macro", "surround_left", 0, 63},
                      PresetCase{"left_bottomright_macro", "surround_left", 63, 63},
                      PresetCase{"right_topleft_macro", "surround_right", -63, -63},
                      PresetCase{"right_topcenter_macro", "surround_right", 0, -63},
                      PresetCase{"right_topright_macro", "surround_right", 63, -63},
                      PresetCase{"right_bottomleft_macro", "surround_right", -63, 63},
                      PresetCase{"right_bottomcenter_macro", "surround_right", 0, 63},
                      PresetCase{"right_bottomright_macro", "surround_right", 63, 63}),
    [](const ::testing::TestParamInfo<PresetCase> &info) { return std::string(info.param.button); });

// Choosing another surround mode asks first; only Yes writes it, and the window lays itself out anew.
TEST_F(SurroundEditor, ChangingTheModeAsksFirst)
{
    setMode(1);
    ASSERT_NE(open(), nullptr);
    auto *popup = child<CPopup>("surround_mode_popup");
    ASSERT_NE(popup, nullptr);
    // The dialog stub answers No first, so the window must record the question and leave the mode
    // alone.
    dialogs.answer = QMessageBox::No;
    popup->setSelectionConfirm(3);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Confirmation|Change Surround Mode?")});
    // With No the mode stays 1, and the rear dial stays disabled as in the ThreeOne layout.
    EXPECT_EQ(mode(), 1);
    EXPECT_FALSE(child("left_dial_div_rear")->isEnabled());
    dialogs.answer = QMessageBox::Yes;
    // A second request answered Yes asks again (two questions recorded) and then writes mode 3.
    popup->setSelectionConfirm(3);
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(mode(), 3);
    // The re-layout arrives through events, so the rear dial is enabled only after the pump and
    // the wait.
    settle();
    QTRY_VERIFY(child("left_dial_div_rear")->isEnabled());
}

} // namespace

namespace {

// One expected image: its file name and the size of its whole strip.
struct ImageRow
{
    const char *name;
    QSize size;
};

// Every image the surround editor names is in the add-on's collection with the size of its strip.
TEST_F(SurroundEditor, EveryImageItNamesIsRegistered)
{
    QWidget *window = open(); // registers the collection
    ASSERT_NE(window, nullptr);
    const ImageRow rows[] = {
        {"kalo_srnd_srnd_bak.png", {707, 418}},
        {"kalo_srnd_srnd_nsw_select_arrow_left.png", {17, 88}},
        {"kalo_srnd_srnd_nsw_select_arrow_right.png", {17, 88}},
        {"kalo_srnd_srnd_nsw_select.png", {105, 26}},
        {"kalo_srnd_srnd_box_arrow.png", {45, 280}},
        {"kalo_srnd_srnd_nsw_pair.png", {25, 74}},
        {"kalo_srnd_srnd_nsw_link.png", {47, 75}},
        {"kalo_srnd_srnd_nsw_1_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_2_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_3_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_4_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_5_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_6_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_7_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_8_orange.png", {11, 64}},
        {"kalo_srnd_srnd_nsw_--.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_l.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_r.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_c.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_s.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_ls.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_rs.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_bs.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_on.png", {22, 60}},
        {"kalo_srnd_srnd_nsw_on_l.png", {48, 60}},
        {"kalo_srnd_srnd_nsw_link_s.png", {37, 44}},
        {"kalo_srnd_srnd_sin_speakersign.png", {18, 44}},
        {"kalo_srnd_srnd_bak_txtbox_panposition.png", {66, 38}},
        {"kalo_srnd_srnd_bak_txtbox_ch.png", {54, 30}},
        {"kalo_srnd_srnd_bak_txtbox_knob.png", {38, 26}},
        {"kalo_srnd_srnd_bak_graph.png", {232, 464}},
        {"kalo_srnd_srnd_bal_green.png", {11, 11}},
        {"kalo_srnd_srnd_knb_left.png", {42, 2480}},
        {"kalo_srnd_srnd_knb_right_45.png", {42, 2480}},
        {"kalo_srnd_bak_knob_stereo.png", {54, 326}},
        {"kalo_srnd_bak_knob_3-1.png", {54, 326}},
        {"kalo_srnd_bak_knob_5-1.png", {54, 326}},
        {"kalo_srnd_bak_knob_6-1.png", {54, 326}},
    };
    for (const ImageRow &row : rows) {
        // Images are loaded by name from the collection that open() registered.
        const QPixmap pixmap = NS_Utilities::loadPixmap(QString::fromLatin1(row.name));
        EXPECT_FALSE(pixmap.isNull()) << row.name;
        // The device-independent size is compared, so a display scale factor does not change the
        // expected strip size.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), row.size) << row.name;
    }
}

// The pair button shows the pair state of the pair's first channel; a click opens the pairing
// dialog for the selected channel, and afterwards the button shows the state the dialog left.
TEST_F(SurroundEditor, PairButtonRunsThePairingDialog)
{
    // Channel 3 selected makes the pair 2 and 3, so the pair button follows channel 2 while the
    // dialog is opened for channel 3.
    select(3);
    ASSERT_NE(open(), nullptr);
    auto *pair = child<COnOffButton>("pair_button");
    QTRY_COMPARE(channelOf(child("surround_left")), 2);
    set(QStringLiteral("FEkInputPair/kPair"), 2, 1);
    // Writing kPair on channel 2 through the API must reach the button without any click.
    QTRY_VERIFY(pair->isChecked());
    set(QStringLiteral("FEkInputPair/kPair"), 2, 0);
    QTRY_VERIFY(!pair->isChecked());
    int shownFor = -1;
    // Answers the modal dialog as soon as it shows: it records the channel property and rejects,
    // so the click returns.
    ModalAnswer<QDialog> answer([&](QDialog *dialog) {
        shownFor = dialog->property("channel").toInt();
        dialog->reject();
    });
    // The open-call count from before the click shows that exactly one dialog was opened through
    // the services.
    const int opened = services.openCalls;
    QTest::mouseClick(pair, Qt::LeftButton);
    EXPECT_EQ(services.openCalls, opened + 1);
    EXPECT_EQ(answer.answered, 1);
    // The dialog gets the selected channel (3), not the pair's first channel (2) that the button
    // shows.
    EXPECT_EQ(shownFor, 3);
    EXPECT_FALSE(pair->isChecked()); // the dialog was cancelled: still not paired
}

} // namespace
