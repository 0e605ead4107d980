// The binding shared by every control: assignment, auto-hide, worker alerts, mouse defaults and undo, kinds, write path, texts.
#include "controlfixture.h"

#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"
#include "widgets/controls/tboundcontrol.h"

#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSlider>

#include <atomic>
#include <memory>

using namespace controltest;

namespace {

// Element and parameter codes of the input fader in the fixture's library; most tests bind the
// control to them.
constexpr short kFader = Lib::kInputFader;
constexpr short kFaderParam = Lib::P_kInputFader::kFader;
constexpr int kFaderAltDefault = 823; // the input fader's alternate default
const char *const kFaderAddress = "FEkInputFader/kFader"; // strips 0-63: the input fader of the strip

// The smallest control: a range and a value, no mouse or key handling of its own, so that every
// change it makes comes from the binding.
class TestControl : public QAbstractSlider, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // The address is set at construction, before any assignment, so a later MAPI_assignServer on
    // the parent can bind this child; a null address leaves the control unaddressed.
    explicit TestControl(QWidget *parent = nullptr, const char *address = nullptr) : QAbstractSlider(parent)
    {
        // A 40 × 40 size keeps the test clicks at (10, 10) and (5, 5) inside the widget.
        resize(40, 40);
        if (address)
            setNamedAddress(QString::fromUtf8(address));
    }
    // Unbinding in the destructor is what the destroyed-while-alerted test relies on to stop
    // deliveries before the object is gone.
    ~TestControl() override { unbindControl(); }

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    bool disableAutoHide() const override { return noAutoHide; }

    // Counts each connect and records whether signals were blocked at that moment, then hands over
    // to the binding's own connect.
    void connectMemAPI() override
    {
        ++connects;
        signalsBlockedAtConnect = signalsBlocked();
        TBoundControl::connectMemAPI();
    }

    // The binding's helpers, for the tests.
    using TBoundControl::valueForNumber;
    using TBoundControl::valueText;

    int connects = 0;
    bool signalsBlockedAtConnect = false;
    int guiRefreshes = 0; // process(null, kRefresh, 0) on the GUI thread
    int firstRefreshFlags = -1;
    int firstRefreshSilent = -1;
    // Atomic because alertedOffGuiThread runs on the alerting thread while the test reads it on
    // the main one.
    std::atomic<int> offThreadCalls{0};
    int writes = 0;
    int presses = 0;
    bool noAutoHide = false;

public slots:
    // Notes the flags and silent count of the first counted refresh, counts refreshes with flags
    // 0, then hands every call to processBinding whatever its kind.
    void process(const quint8 *data, int kind, quint32 flags) override
    {
        // Only calls made while NS_Utilities::mainThreadRunning() holds are counted, which keeps
        // these counters apart from offThreadCalls.
        if (NS_Utilities::mainThreadRunning() && kind == kRefresh) {
            if (firstRefreshFlags < 0) {
                firstRefreshFlags = int(flags);
                firstRefreshSilent = silentCount();
            }
            // Flags 1 marks the forced refresh that the assignment and bindDirectly issue; only
            // flags 0 refreshes count, so the tests can tell worker-driven refreshes apart.
            if (flags == 0)
                ++guiRefreshes;
        }
        processBinding(data, kind, flags);
    }
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

protected:
    void applyRange(int minimum, int maximum) override { setRange(minimum, maximum); }
    // setValue leads to sliderChange, which calls writeValue, so the writes counter shows whether
    // a refresh was written back to memory.
    void applyValue(int v, int, quint32) override { setValue(v); }
    void alertedOffGuiThread(int, quint32) override { ++offThreadCalls; }
    // Every value change is offered to writeValue; writes counts only the ones it reports as
    // stored.
    void sliderChange(SliderChange change) override
    {
        if (change == SliderValueChange && writeValue(value()))
            ++writes;
        QAbstractSlider::sliderChange(change);
    }
    // The presses counter shows whether a click got past the binding: the Ctrl cases expect 0.
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QAbstractSlider::mousePressEvent(event);
    }
};

class Binding : public ControlFixture
{
protected:
    // A value set without dirty marks: no observer hears of it.
    HRes setQuietly(short e, short p, short c, int v)
    {
        // Flags 0 and kPostNone leave no dirty mark, so the worker alerts no observer of the
        // change.
        return api().MAPI_setIndParam(e, p, c, v, 0, IMemAPI::kPostNone);
    }
    MemAPITask *worker() { return api().MAPI_memApiTaskObject(); }
    // Binds a control directly to (element, param, channel) as the assignment would.
    void bindDirectly(TestControl &control, short e, short p, short c)
    {
        // Mirrors the assignment's order: API, address, connected flag, connect, then a forced
        // refresh with flags 1 that loads range and value.
        control.setMemAPI(&api());
        control.setMemAPIaddress(e, p, c);
        control.setConnected(true);
        control.connectMemAPI();
        control.process(nullptr, TMemProxyBasic::kRefresh, 1);
    }
};

// --- assignment ------------------------------------------------------------------------------------

TEST_F(Binding, AssignmentBindsConnectsAndRefreshesWithoutWritingBack)
{
    // Stored quietly, so only the assignment's own refresh can bring 400 to the control.
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 5, 400), S_OK);
    QWidget window;
    auto *control = new TestControl(&window, kFaderAddress);
    QSignalSpy changes(control, &QAbstractSlider::valueChanged);

    ASSERT_EQ(api().MAPI_assignServer(&window, 5), S_OK);

    EXPECT_EQ(control->element, kFader);
    EXPECT_EQ(control->param, kFaderParam);
    EXPECT_EQ(control->channel, 5);
    EXPECT_TRUE(control->isConnected());
    EXPECT_FALSE(control->isHidden());
    EXPECT_EQ(control->connects, 1);
    EXPECT_TRUE(control->signalsBlockedAtConnect); // pass 0 blocked the signals before pass 2 connected
    EXPECT_EQ(control->firstRefreshFlags, 1);      // pass 1: the forced refresh
    EXPECT_EQ(control->firstRefreshSilent, 1);
    // The range comes from the memory API for the bound channel.
    EXPECT_EQ(control->minimum(), minimum(kFader, kFaderParam, 5));
    EXPECT_EQ(control->maximum(), maximum(kFader, kFaderParam, 5));
    EXPECT_EQ(control->value(), 400);
    EXPECT_EQ(changes.count(), 1); // signals were unblocked for the refresh
    // The refresh shows the value but does not write it back.
    EXPECT_EQ(control->writes, 0);
    EXPECT_FALSE(control->signalsBlocked());
    // The silent count the forced refresh saw (1) is back to 0 once the assignment ends.
    EXPECT_EQ(control->silentCount(), 0);
}

TEST_F(Binding, ReassignmentMovesTheObserverToTheNewChannel)
{
    QWidget window;
    auto *control = new TestControl(&window, kFaderAddress);
    ASSERT_EQ(api().MAPI_assignServer(&window, 5), S_OK);
    ASSERT_EQ(api().MAPI_assignServer(&window, 6), S_OK);
    EXPECT_EQ(control->channel, 6);
    EXPECT_EQ(control->connects, 2);

    // Writing channel 5 must not reach the control any more; only the 222 on channel 6 adds
    // exactly one GUI refresh.
    const int before = control->guiRefreshes;
    ASSERT_EQ(set(kFader, kFaderParam, 5, 111), S_OK); // the old channel: no longer heard
    ASSERT_EQ(set(kFader, kFaderParam, 6, 222), S_OK);
    ASSERT_TRUE(waitFor([&] { return control->value() == 222; }));
    EXPECT_EQ(control->guiRefreshes, before + 1);
}

// One auto-hide case: the strip to assign, whether the control exempts itself, and whether it
// should end hidden.
struct AutoHideCase
{
    const char *name;
    const char *address;
    int strip;
    bool noAutoHide;
    bool hidden;
};

// Gives gtest a readable case name in its output.
void PrintTo(const AutoHideCase &c, std::ostream *os) { *os << c.name; }

class AutoHide : public Binding, public ::testing::WithParamInterface<AutoHideCase>
{
};

TEST_P(AutoHide, UnmatchedControlsAreHiddenUnlessExempt)
{
    const AutoHideCase &c = GetParam();
    QWidget window;
    auto *control = new TestControl(&window, c.address);
    control->noAutoHide = c.noAutoHide;
    // The window is shown first, so hiding by the assignment is observable as isHidden.
    window.show();
    ASSERT_TRUE(control->isVisible());
    ASSERT_EQ(api().MAPI_assignServer(&window, c.strip), S_OK);
    EXPECT_EQ(control->isHidden(), c.hidden);
}

// Strip 63 lies inside the fader's 0-63 range; strip 64 has no entry, so the control is hidden
// unless it opts out, and a control with no address is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Assignment, AutoHide,
    ::testing::Values(AutoHideCase{"Matched", kFaderAddress, 63, false, false},
                      AutoHideCase{"NoEntryForTheStrip", kFaderAddress, 64, false, true},
                      AutoHideCase{"NoEntryButExempt", kFaderAddress, 64, true, false},
                      AutoHideCase{"NoAddressIsLeftAlone", nullptr, 3, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- refreshes -------------------------------------------------------------------------------------

TEST_F(Binding, AThousandWorkerAlertsGiveOneRefresh)
{
    QWidget window;
    auto *control = new TestControl(&window, kFaderAddress);
    ASSERT_EQ(api().MAPI_assignServer(&window, 9), S_OK);
    const int before = control->guiRefreshes;
    MemAPITask *task = worker();
    ASSERT_NE(task, nullptr);

    // A second thread writes quietly and then alerts the same address 1000 times, so the only news
    // of the change comes through alertProxy.
    std::unique_ptr<QThread> alerter(QThread::create([&] {
        setQuietly(kFader, kFaderParam, 9, 700);
        for (int i = 0; i < 1000; ++i)
            task->alertProxy(kFader, kFaderParam, 9);
    }));
    alerter->start();
    ASSERT_TRUE(alerter->wait(30000));

    EXPECT_GE(control->offThreadCalls.load(), 1000); // the worker's own scan may add one
    // Each alert reaches the control off the GUI thread, but the GUI refreshes are posted, not
    // run, so none has happened yet.
    EXPECT_EQ(control->guiRefreshes, before); // nothing ran on the GUI thread yet
    // InterlockedExchangeAdd with 0 reads the control's pending counter atomically without
    // changing it; the wait ends when that counter reads zero.
    ASSERT_TRUE(waitFor([&] { return InterlockedExchangeAdd(control->pendingEvents(), 0) == 0; }));
    QCoreApplication::processEvents();
    // The thousand alerts coalesce into one GUI refresh, which shows 700 and writes nothing back.
    EXPECT_EQ(control->guiRefreshes, before + 1);
    EXPECT_EQ(control->value(), 700);
    EXPECT_EQ(control->writes, 0);
}

TEST_F(Binding, AChangeInMemoryReachesTheControlThroughTheWorker)
{
    QWidget window;
    auto *control = new TestControl(&window, kFaderAddress);
    ASSERT_EQ(api().MAPI_assignServer(&window, 2), S_OK);
    // Unlike setQuietly, set leaves dirty marks, so the worker alerts the control and waitFor
    // polls until 321 is shown.
    ASSERT_EQ(set(kFader, kFaderParam, 2, 321), S_OK);
    ASSERT_TRUE(waitFor([&] { return control->value() == 321; }));
    EXPECT_EQ(control->writes, 0);
}

TEST_F(Binding, ARefreshWithTheSameValueChangesAndWritesNothing)
{
    TestControl control;
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 3, 250), S_OK);
    bindDirectly(control, kFader, kFaderParam, 3);
    ASSERT_EQ(control.value(), 250);
    QSignalSpy changes(&control, &QAbstractSlider::valueChanged);
    // A flags 0 refresh with the value already shown emits no valueChanged and writes nothing.
    control.process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(control.writes, 0);
}

// A control destroyed while another thread keeps alerting it: the unbinding waits for a delivery
// in progress, and a refresh already posted is dropped.
TEST_F(Binding, AControlDestroyedWhileAlertedIsNeverReached)
{
    MemAPITask *task = worker();
    ASSERT_NE(task, nullptr);
    std::atomic<bool> stop{false};
    // The alerter hits channel 4 without pause for the whole loop, so deliveries race each
    // control's lifetime.
    std::unique_ptr<QThread> alerter(QThread::create([&] {
        while (!stop.load())
            task->alertProxy(kFader, kFaderParam, 4);
    }));
    alerter->start();
    // Each round binds a new control and destroys it with its window at the end of the round; odd
    // rounds process events first and even rounds leave posted refreshes undelivered; the test
    // passes if no round crashes.
    for (int round = 0; round < 50; ++round) {
        auto window = std::make_unique<QWidget>();
        auto *control = new TestControl(window.get(), kFaderAddress);
        ASSERT_EQ(api().MAPI_assignServer(window.get(), 4), S_OK);
        QThread::yieldCurrentThread();
        if (round % 2)
            QCoreApplication::processEvents();
        ASSERT_TRUE(control->isConnected());
    }
    stop = true;
    ASSERT_TRUE(alerter->wait(30000));
    QCoreApplication::processEvents();
}

// --- mouse: defaults and undo snapshots --------------------------------------------------------------

struct ClickCase
{
    const char *name;
    Qt::KeyboardModifiers modifiers;
    int defaultKind;
    bool undoEnabled;
    bool reachesControl;
    int steps;
    // Which value the click should leave: unchanged, the default, or the alternate default.
    enum { kStays, kDefault, kAlternate } result;
};

void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

class Clicks : public Binding, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(Clicks, SetDefaultsAndTakeUndoSnapshots)
{
    const ClickCase &c = GetParam();
    // The start value differs from the default (asserted below), so a Ctrl click that sets the
    // default is visible.
    constexpr int kStart = 500;
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 7, kStart), S_OK);
    QWidget window;
    auto *control = new TestControl(&window, kFaderAddress);
    control->setNumDefaultKind(c.defaultKind);
    control->setUndoEnable(c.undoEnabled);
    ASSERT_EQ(api().MAPI_assignServer(&window, 7), S_OK);
    const qsizetype stepsBefore = undoCount();

    QTest::mouseClick(control, Qt::LeftButton, c.modifiers, QPoint(10, 10));

    EXPECT_EQ(control->presses, c.reachesControl ? 1 : 0);
    ASSERT_EQ(undoCount(), stepsBefore + c.steps);
    // A snapshot records the value before the click, so it must hold kStart.
    if (c.steps) {
        const QList<TParamInfo> records = newestUndoRecords();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].element, kFader);
        EXPECT_EQ(records[0].param, kFaderParam);
        EXPECT_EQ(records[0].channel, 7);
        EXPECT_EQ(records[0].value, kStart);
    }
    const int expected = c.result == ClickCase::kStays     ? kStart
                         : c.result == ClickCase::kDefault ? defaultOf(kFader, kFaderParam, 7)
                                                           : kFaderAltDefault;
    // Guards the case: if the default equalled kStart, the kDefault and kStays results could not
    // be told apart.
    ASSERT_NE(defaultOf(kFader, kFaderParam, 7), kStart);
    EXPECT_EQ(value(kFader, kFaderParam, 7), expected); // stored in memory
    EXPECT_EQ(control->value(), expected);              // and shown
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Plain presses reach the control; Ctrl sets the default and Ctrl+Shift the alternate without
// reaching it; with default kind 0 a Ctrl+Shift press acts as a plain one; with undo off no
// snapshot is taken but the default is still set.
INSTANTIATE_TEST_SUITE_P(
    Mouse, Clicks,
    ::testing::Values(ClickCase{"PlainPress", kNone, 1, true, true, 1, ClickCase::kStays},
                      ClickCase{"CtrlSetsTheDefault", kCtrl, 1, true, false, 1, ClickCase::kDefault},
                      ClickCase{"CtrlShiftSetsTheAlternate", kCtrlShift, 1, true, false, 1, ClickCase::kAlternate},
                      ClickCase{"CtrlWithDefaultKindZero", kCtrlShift, 0, true, true, 1, ClickCase::kStays},
                      ClickCase{"CtrlWithUndoOff", kCtrl, 1, false, false, 0, ClickCase::kDefault},
                      ClickCase{"PlainPressWithUndoOff", kNone, 1, false, true, 0, ClickCase::kStays}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Binding, EveryLeftPressPushesOneSnapshot)
{
    QWidget window;
    auto *control = new TestControl(&window, kFaderAddress);
    ASSERT_EQ(api().MAPI_assignServer(&window, 8), S_OK);
    const qsizetype before = undoCount();
    for (int i = 1; i <= 3; ++i) {
        // setValue goes through writeValue, so each snapshot must hold the value stored just
        // before that press, 100 × i.
        control->setValue(100 * i); // a user change between the presses
        QTest::mousePress(control, Qt::LeftButton, kNone, QPoint(5, 5));
        QTest::mouseRelease(control, Qt::LeftButton, kNone, QPoint(5, 5));
        ASSERT_EQ(undoCount(), before + i);
        EXPECT_EQ(newestUndoRecords().value(0).value, 100 * i);
    }
    // A right click takes no snapshot.
    QTest::mouseClick(control, Qt::RightButton, kNone, QPoint(5, 5));
    EXPECT_EQ(undoCount(), before + 3);
}

// --- kinds ---------------------------------------------------------------------------------------

TEST_F(Binding, CopyWritesOneRecordAndChangesNothing)
{
    TestControl control;
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 3, 600), S_OK);
    bindDirectly(control, kFader, kFaderParam, 3);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream is closed by the scope before its bytes are read back.
        control.copyParameters(out, 0);
    }
    // The byte count equals one record's stream size, so the copy wrote exactly one record.
    ASSERT_EQ(bytes.size(), TParamInfo::kStreamSize);
    QDataStream in(bytes);
    const TParamInfoReader record(&in);
    EXPECT_EQ(record.element, kFader);
    EXPECT_EQ(record.channel, 3);
    EXPECT_EQ(record.param, kFaderParam);
    EXPECT_EQ(record.value, 600);
    EXPECT_EQ(control.writes, 0);
    EXPECT_EQ(value(kFader, kFaderParam, 3), 600);
}

// One paste case: the control's and the record's parameter, the start and pasted values, whether
// the record is truncated, and whether the paste should be taken.
struct PasteCase
{
    const char *name;
    short element;
    short controlParam;
    short recordParam;
    int start;
    int pasted;
    bool cutShort;
    bool taken;
};

void PrintTo(const PasteCase &c, std::ostream *os) { *os << c.name; }

class Paste : public Binding, public ::testing::WithParamInterface<PasteCase>
{
protected:
    // The case's record on a stream: element and channel other than the control's (neither is
    // compared), cut short by a byte when the case says so.
    static QByteArray recordBytes(const PasteCase &c)
    {
        TParamInfo record;
        record.element = 0;
        record.channel = 11;
        record.param = c.recordParam;
        record.value = c.pasted;
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The writer streams the record in its constructor; the scope ends the stream before
            // the bytes are chopped or returned.
            TParamInfoWriter written(record, &out);
        }
        if (c.cutShort)
            bytes.chop(1);
        return bytes;
    }
};

TEST_P(Paste, TakesOnlyARecordOfTheSameParameter)
{
    const PasteCase &c = GetParam();
    TestControl control;
    const int start = c.start;
    const int pasted = c.pasted;
    ASSERT_EQ(setQuietly(c.element, c.controlParam, 1, start), S_OK);
    ASSERT_EQ(value(c.element, c.controlParam, 1), start);
    bindDirectly(control, c.element, c.controlParam, 1);

    const QByteArray bytes = recordBytes(c);
    QDataStream in(bytes);
    control.pasteParameters(in, 0);

    // A rejected paste leaves both the control and memory at the start value.
    const int expected = c.taken ? pasted : start;
    EXPECT_EQ(control.value(), expected);
    EXPECT_EQ(value(c.element, c.controlParam, 1), expected);
}

// The helper every control's default, copy and paste goes through: the same cases, with what it
// says of the record.
TEST_P(Paste, TheBindingHelperSaysWhetherItTookTheRecord)
{
    const PasteCase &c = GetParam();
    const QByteArray bytes = recordBytes(c);
    QDataStream in(bytes);
    TParamInfo at;
    at.element = c.element;
    at.param = c.controlParam;
    at.channel = 1;
    at.value = c.start;
    // Starts at the opposite of the expected answer, so the check proves the helper wrote the
    // flag.
    bool taken = !c.taken;
    // The stream's address is passed as the data argument; the call returns the value that
    // results, the pasted one if taken, else the start.
    EXPECT_EQ(NS_Widgets::parameterAction(api(), TMemProxyBasic::kPaste, at,
                                          reinterpret_cast<const quint8 *>(&in), &taken),
              c.taken ? c.pasted : c.start);
    EXPECT_EQ(taken, c.taken);
}

// A kDelayOn record is rejected by a kDelayTime control and a truncated record is rejected; a band
// 9 record pasted onto band 4 of the graphic EQ is expected to be taken.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Paste,
    ::testing::Values(PasteCase{"SameParameter", kFader, kFaderParam, kFaderParam, 100, 103, false, true},
                      PasteCase{"OtherParameter", Lib::kMixDelay, Lib::P_kMixDelay::kDelayTime,
                                Lib::P_kMixDelay::kDelayOn, 100, 1, false, false},
                      PasteCase{"CutShortRecord", kFader, kFaderParam, kFaderParam, 100, 103, true, false},
                      PasteCase{"AnotherGraphicEqBand", Lib::kGEQ, Lib::P_kGEQ::kGEQGain4, Lib::P_kGEQ::kGEQGain9,
                                -60, 0, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Binding, DefaultsAreWrittenThroughTheControl)
{
    TestControl control;
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 3, 10), S_OK);
    bindDirectly(control, kFader, kFaderParam, 3);
    // The default goes through the control, so the writes counter rises by one and memory holds
    // the default.
    control.reset2defaults(0);
    EXPECT_EQ(value(kFader, kFaderParam, 3), defaultOf(kFader, kFaderParam, 3));
    EXPECT_EQ(control.writes, 1);
    control.reset2AltDefaults(0);
    EXPECT_EQ(value(kFader, kFaderParam, 3), kFaderAltDefault);
    EXPECT_EQ(control.value(), kFaderAltDefault);
}

TEST_F(Binding, AnAlternateDefaultThatDoesNotExistFallsBackToTheDefault)
{
    constexpr short kDelay = Lib::kMixDelay;
    constexpr short kTime = Lib::P_kMixDelay::kDelayTime;
    HRes status = S_OK;
    // Precondition: this parameter has no alternate default, shown by a status other than S_OK.
    api().MAPI_getIndParamDefault(kDelay, kTime, 2, true, &status);
    ASSERT_NE(status, S_OK);
    TestControl control;
    ASSERT_EQ(setQuietly(kDelay, kTime, 2, 1234), S_OK);
    bindDirectly(control, kDelay, kTime, 2);
    control.reset2AltDefaults(0);
    EXPECT_EQ(value(kDelay, kTime, 2), defaultOf(kDelay, kTime, 2));
}

// --- write path, texts, numbers --------------------------------------------------------------------

TEST_F(Binding, AUserChangeIsStoredUnlessSilent)
{
    TestControl control;
    bindDirectly(control, kFader, kFaderParam, 3);
    control.setValue(345);
    EXPECT_EQ(value(kFader, kFaderParam, 3), 345);
    {
        // While the helper holds the silent counter, the change is shown but not stored, so memory
        // keeps 345.
        TMemSilentHelper silent(control.silentCounter(), 0);
        control.setValue(346);
    }
    EXPECT_EQ(value(kFader, kFaderParam, 3), 345);
}

TEST_F(Binding, UnboundControlsDoNothing)
{
    TestControl control;
    // Without an address, writes, defaults, texts and number conversion all do nothing, and the
    // out-arguments keep their values.
    control.setMemAPI(&api()); // an API but no address
    control.setValue(5);
    EXPECT_EQ(control.writes, 0);
    control.reset2defaults(0);
    QString text = u"kept"_qs;
    EXPECT_FALSE(control.valueText(-10, 3, 0, &text, nullptr));
    EXPECT_EQ(text, u"kept"_qs);
    int number = -1;
    EXPECT_FALSE(control.valueForNumber(-5, 1.0, &number));
    EXPECT_EQ(number, -1);
}

TEST_F(Binding, ValueTextsComeFromTheMemoryApiForTheShownChannel)
{
    TestControl control;
    bindDirectly(control, kFader, kFaderParam, 3);
    QString text;
    QPixmap pixmap;
    // Raw 42 is expected as "42" for kind -10 and raw 125 as "+12.5dB" for kind -5.
    ASSERT_TRUE(control.valueText(-10, 42, 0, &text, &pixmap));
    EXPECT_EQ(text, u"42"_qs);
    ASSERT_TRUE(control.valueText(-5, 125, 0, &text, &pixmap));
    EXPECT_EQ(text, u"+12.5dB"_qs);
}

TEST_F(Binding, ATypedNumberIsConvertedAndSnapshotted)
{
    TestControl control;
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 3, 40), S_OK);
    bindDirectly(control, kFader, kFaderParam, 3);
    const qsizetype before = undoCount();
    int converted = 0;
    // With kind -5, 12.5 converts to 125, the raw value shown above as "+12.5dB", and one snapshot
    // holds the value before, 40.
    ASSERT_TRUE(control.valueForNumber(-5, 12.5, &converted));
    EXPECT_EQ(converted, 125);
    ASSERT_EQ(undoCount(), before + 1);
    EXPECT_EQ(newestUndoRecords().value(0).value, 40);

    control.setUndoEnable(false);
    ASSERT_TRUE(control.valueForNumber(-5, 1e300, &converted)); // beyond float: clamped, no crash
    EXPECT_EQ(undoCount(), before + 1);
}

} // namespace

#include "test_boundcontrol.moc"
