// Undo and redo of the console memory API and the mouse filter that records steps and resets controls.
#include "apifixture.h"

#include "console/engine/librarymapnames_p.h"
#include "memapi/tmemproxy.h"
#include "memapi/tparaminfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

using namespace apitest;
namespace Lib = NS_LibMap;

namespace {

// Every step in these tests records the input fader parameter.
constexpr short kFader = Lib::kInputFader;
constexpr short kFaderParam = Lib::P_kInputFader::kFader;

// Returns a new, closed buffer that the caller hands to a list, which then owns it and may delete
// it. The records go through a QDataStream in an inner scope, so the stream is gone before tail is
// written raw. A tail shorter than a record leaves the step ending in a partial record.
QBuffer *makeStep(const QList<TParamInfo> &records, const QByteArray &tail = {})
{
    auto *step = new QBuffer;
    step->open(QIODevice::WriteOnly);
    {
        QDataStream out(step);
        for (const TParamInfo &r : records)
            TParamInfoWriter written(r, &out);
    }
    step->write(tail);
    step->close();
    return step;
}

// Reads records until the data ends. A partial last record fails the stream status, so the loop
// stops without adding it.
QList<TParamInfo> recordsOf(const QBuffer *step)
{
    QList<TParamInfo> records;
    QDataStream in(step->data());
    while (!in.atEnd()) {
        TParamInfoReader r(&in);
        if (in.status() != QDataStream::Ok)
            break;
        records.append(r);
    }
    return records;
}

TParamInfo record(short e, short p, short c, int v)
{
    TParamInfo r;
    r.element = e;
    r.param = p;
    r.channel = c;
    r.value = v;
    return r;
}

// A control bound to one parameter: copies its value, resets through the API's defaults and
// counts the presses and releases that reach it.
class DefaultControl : public QWidget, public TMemProxy
{
public:
    // Binds the widget to one address through TMemProxy, so process and the console's event filter
    // act on that element, param and channel.
    DefaultControl(IMemAPI *api, short e, short p, short c)
    {
        setMemAPI(api);
        setMemAPIaddress(e, p, c);
    }
    void connectMemAPI() override {}
    // For kCopy, data is not bytes but the QDataStream of the step being recorded, and one record
    // with the current value is written to it. For kDefault or kAltDefault, the matching default
    // is read and set with every dirty flag and kPostSend, as the fixture's set does.
    void process(const quint8 *data, int kind, quint32) override
    {
        if (kind == kCopy) {
            auto &out = *reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data));
            TParamInfoWriter written(*this, m_memAPI->MAPI_getIndParam(element, param, channel, false), &out);
        } else if (kind == kDefault || kind == kAltDefault) {
            const int value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, kind == kAltDefault);
            m_memAPI->MAPI_setIndParam(element, param, channel, value, m_memAPI->MAPI_dirtyAllFlags(),
                                       IMemAPI::kPostSend);
        }
    }
    // These count only events that reach the widget, so a press the console's filter swallows
    // leaves presses unchanged.
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        ++releases;
        QWidget::mouseReleaseEvent(event);
    }
};

class Undo : public ApiFixture
{
protected:
    // value and set go straight to the API. The two counts read the console's undo and redo lists.
    int value(short e, short p, short c) { return api().MAPI_getIndParam(e, p, c, false); }
    HRes set(short e, short p, short c, int v)
    {
        return api().MAPI_setIndParam(e, p, c, v, api().MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    }
    qsizetype undoCount() { return console().undoData().size(); }
    qsizetype redoCount() { return console().redoData().size(); }
};

// --- the lists ---------------------------------------------------------------------------------

class UndoLists : public Undo, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UndoLists, KeepTheNewestStepsUpToTheLimit)
{
    const bool intoUndo = GetParam();
    const QList<QBuffer *> &list = intoUndo ? console().undoData() : console().redoData();
    QPointer<QBuffer> oldest;
    QBuffer *newest = nullptr;
    // Pushes kMaxUndoSteps + 1 steps whose values run from 0 upward. The list keeps only the limit
    // and deletes the step with value 0, so the oldest kept step holds 1 and the last is the
    // newest. The other list stays empty.
    for (int i = 0; i <= MirelIMemAPI::kMaxUndoSteps; ++i) {
        QBuffer *step = makeStep({record(kFader, kFaderParam, 0, i)});
        if (i == 0)
            oldest = step;
        newest = step;
        EXPECT_EQ(console().pushUndoObject(step, intoUndo, false, false), 1);
    }
    ASSERT_EQ(list.size(), MirelIMemAPI::kMaxUndoSteps);
    EXPECT_TRUE(oldest.isNull()); // deleted, not only dropped
    EXPECT_EQ(recordsOf(list.first()).value(0).value, 1);
    EXPECT_EQ(list.last(), newest);
    EXPECT_EQ((intoUndo ? redoCount() : undoCount()), 0);
}

// Two steps with equal records. In the undo list the second replaces the first, which is deleted,
// and the push returns 0. The redo list keeps both and returns 1.
TEST_P(UndoLists, AnIdenticalNewestStepIsReplacedOnlyInTheUndoList)
{
    const bool intoUndo = GetParam();
    const QList<QBuffer *> &list = intoUndo ? console().undoData() : console().redoData();
    QPointer<QBuffer> first = makeStep({record(kFader, kFaderParam, 2, 40)});
    QBuffer *second = makeStep({record(kFader, kFaderParam, 2, 40)});
    EXPECT_EQ(console().pushUndoObject(first, intoUndo, false, false), 1);
    EXPECT_EQ(console().pushUndoObject(second, intoUndo, false, false), intoUndo ? 0 : 1);
    ASSERT_EQ(list.size(), intoUndo ? 1 : 2);
    EXPECT_EQ(list.last(), second);
    EXPECT_EQ(first.isNull(), intoUndo);
}

INSTANTIATE_TEST_SUITE_P(UndoAndRedo, UndoLists, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Undo" : "Redo"; });

TEST_F(Undo, ClearingRedoOnPushDeletesItsSteps)
{
    QPointer<QBuffer> redo = makeStep({record(kFader, kFaderParam, 0, 1)});
    console().pushUndoObject(redo, false, false, false);
    // Third argument true on this undo push clears the redo list and deletes its steps.
    console().pushUndoObject(makeStep({record(kFader, kFaderParam, 0, 2)}), true, true, false);
    EXPECT_EQ(redoCount(), 0);
    EXPECT_TRUE(redo.isNull());
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(Undo, NullStepsAndProxiesAreRefusedWithoutChange)
{
    // A null proxy is refused with E_FAIL, while pushing a null step returns S_OK and adds
    // nothing.
    EXPECT_EQ(api().MAPI_save4undo(nullptr), E_FAIL);
    EXPECT_EQ(api().MAPI_pushUndoObject(nullptr), S_OK);
    EXPECT_EQ(undoCount(), 0);
    // A step the list already owns is not taken a second time.
    QBuffer *step = makeStep({record(kFader, kFaderParam, 0, 1)});
    api().MAPI_pushUndoObject(step);
    api().MAPI_pushUndoObject(makeStep({record(kFader, kFaderParam, 0, 2)}));
    EXPECT_EQ(console().pushUndoObject(step, true, false, false), 0);
    EXPECT_EQ(undoCount(), 2);
}

// --- undo and redo ------------------------------------------------------------------------------

class UndoFromEmpty : public Undo, public ::testing::WithParamInterface<bool>
{
};

// With a step only in the opposite list, undo or redo has nothing to take, so it fails and the
// step stays where it was.
TEST_P(UndoFromEmpty, FailsAndLeavesTheOtherListAlone)
{
    const bool undo = GetParam();
    console().pushUndoObject(makeStep({record(kFader, kFaderParam, 0, 9)}), !undo, false, false);
    EXPECT_EQ(api().MAPI_performUndoRedo(undo), E_FAIL);
    EXPECT_EQ(undo ? redoCount() : undoCount(), 1);
    EXPECT_EQ(undo ? undoCount() : redoCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(UndoAndRedo, UndoFromEmpty, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Undo" : "Redo"; });

TEST_F(Undo, UndoThenRedoRestoresTheValueAndMovesOneStepEachWay)
{
    DefaultControl control(&api(), kFader, kFaderParam, 3);
    ASSERT_EQ(set(kFader, kFaderParam, 3, 100), S_OK);
    // save4undo records the control's value 100 through process with kCopy.
    ASSERT_EQ(api().MAPI_save4undo(&control), S_OK);
    ASSERT_EQ(set(kFader, kFaderParam, 3, 700), S_OK);

    // Undo replays 100 and records the value it overwrites, 700, as a redo step. Redo then replays
    // 700 and moves the step back to undo.
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(value(kFader, kFaderParam, 3), 100);
    EXPECT_EQ(undoCount(), 0);
    ASSERT_EQ(redoCount(), 1);
    EXPECT_EQ(recordsOf(console().redoData().last()).value(0).value, 700);

    ASSERT_EQ(api().MAPI_performUndoRedo(false), S_OK);
    EXPECT_EQ(value(kFader, kFaderParam, 3), 700);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(redoCount(), 0);
}

TEST_F(Undo, RecordingAStepLeavesRedoAsItIs)
{
    ASSERT_EQ(set(kFader, kFaderParam, 1, 10), S_OK);
    api().MAPI_pushUndoObject(makeStep({record(kFader, kFaderParam, 1, 20)}));
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    ASSERT_EQ(redoCount(), 1);
    // This push adds to undo and leaves redo holding its step.
    api().MAPI_pushUndoObject(makeStep({record(kFader, kFaderParam, 1, 30)}));
    EXPECT_EQ(redoCount(), 1);
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(Undo, AReplayThatFlattensAnEqualiserEmptiesBothListsAndCompletes)
{
    api().MAPI_pushUndoObject(makeStep({record(kFader, kFaderParam, 0, 5)}));
    console().pushUndoObject(makeStep({record(kFader, kFaderParam, 0, 6)}), false, false, false);
    api().MAPI_pushUndoObject(makeStep({record(Lib::kInputEQ, Lib::P_kInputEQ::kEQFlat, 0, 1),
                                        record(kFader, kFaderParam, 0, 321)}));

    // Before the undo, the undo list holds the step with 5 and then the EQ-flat step, and redo
    // holds 6. Replaying the EQ-flat record empties both lists, yet the fader record after it in
    // the same step still applies. The fader ends at 321 and undo returns S_OK.
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(redoCount(), 0);
    EXPECT_EQ(value(kFader, kFaderParam, 0), 321);
}

TEST_F(Undo, AStepCutShortReplaysItsCompleteRecordsOnly)
{
    ASSERT_EQ(set(kFader, kFaderParam, 4, 11), S_OK);
    // The step ends in three stray bytes after its one record. Replay applies only 222, and the
    // redo step holds exactly one record of kStreamSize bytes with the overwritten value 11.
    api().MAPI_pushUndoObject(makeStep({record(kFader, kFaderParam, 4, 222)}, QByteArray("\x00\x04\x00", 3)));
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(value(kFader, kFaderParam, 4), 222);
    ASSERT_EQ(redoCount(), 1);
    EXPECT_EQ(console().redoData().last()->data().size(), TParamInfo::kStreamSize);
    EXPECT_EQ(recordsOf(console().redoData().last()).value(0).value, 11);
}

// --- the mouse filter ---------------------------------------------------------------------------

constexpr int kStart = 500;
// -1 is a marker the test replaces with the parameter's default, read from the API.
constexpr int kDefaultValue = -1;   // the expected value is the parameter's default
constexpr int kAltDefaultValue = 823; // the input fader's alternate default

// One click and what it must lead to. defaultKind, undoEnabled and disabledUI set up the control
// before the click.
struct FilterCase
{
    const char *name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    int defaultKind;
    bool undoEnabled;
    bool disabledUI;
    int presses;  // presses the control sees
    int steps;    // undo steps recorded
    int expected; // the value afterwards
};

// Prints only the name, so gtest output names the case instead of dumping the struct's bytes.
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class MouseFilter : public Undo, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(MouseFilter, RecordsAndResetsAsTheClickAsks)
{
    const FilterCase &c = GetParam();
    DefaultControl control(&api(), kFader, kFaderParam, 5);
    control.setNumDefaultKind(c.defaultKind);
    control.setUndoEnable(c.undoEnabled);
    control.setDisabledUI(c.disabledUI);
    control.resize(40, 40);
    // With the console's qobject as filter, a press can record a step and reset the value before
    // it reaches the widget.
    control.installEventFilter(console().qobject());
    ASSERT_EQ(set(kFader, kFaderParam, 5, kStart), S_OK);

    QTest::mouseClick(&control, c.button, c.modifiers, QPoint(10, 10));

    EXPECT_EQ(control.presses, c.presses);
    EXPECT_EQ(control.releases, 1); // a release is never taken from the control
    ASSERT_EQ(undoCount(), c.steps);
    // A recorded step holds one record with the value from before the click, kStart.
    if (c.steps) {
        const QList<TParamInfo> records = recordsOf(console().undoData().last());
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].element, kFader);
        EXPECT_EQ(records[0].channel, 5);
        EXPECT_EQ(records[0].value, kStart);
    }
    const int fallback = api().MAPI_getIndParamDefault(kFader, kFaderParam, 5, false);
    ASSERT_NE(fallback, kStart); // a reset must show
    EXPECT_EQ(value(kFader, kFaderParam, 5), c.expected == kDefaultValue ? fallback : c.expected);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// A Ctrl click on a control with a default resets it and swallows the press (presses 0), and
// Ctrl+Shift picks the alternate default. defaultKind 0 turns Ctrl into a plain press. Turning
// undo off only stops the step. A disabled UI or the right button gets neither step nor reset, and
// the press passes through.
INSTANTIATE_TEST_SUITE_P(
    Clicks, MouseFilter,
    ::testing::Values(
        FilterCase{"PlainPressRecordsAndPasses", Qt::LeftButton, kNone, 1, true, false, 1, 1, kStart},
        FilterCase{"CtrlResetsToDefault", Qt::LeftButton, kCtrl, 1, true, false, 0, 1, kDefaultValue},
        FilterCase{"CtrlShiftResetsToAlternate", Qt::LeftButton, kCtrlShift, 1, true, false, 0, 1, kAltDefaultValue},
        FilterCase{"CtrlWithoutDefaultIsAPlainPress", Qt::LeftButton, kCtrl, 0, true, false, 1, 1, kStart},
        FilterCase{"CtrlWithUndoOffResetsOnly", Qt::LeftButton, kCtrl, 1, false, false, 0, 0, kDefaultValue},
        FilterCase{"PlainPressWithUndoOffRecordsNothing", Qt::LeftButton, kNone, 1, false, false, 1, 0, kStart},
        FilterCase{"DisabledUIIsLeftAlone", Qt::LeftButton, kCtrl, 1, true, true, 1, 0, kStart},
        FilterCase{"RightButtonIsLeftAlone", Qt::RightButton, kCtrl, 1, true, false, 1, 0, kStart}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Undo, PressingTheSameControlTwiceRecordsOneStep)
{
    DefaultControl control(&api(), kFader, kFaderParam, 6);
    control.resize(40, 40);
    control.installEventFilter(console().qobject());
    ASSERT_EQ(set(kFader, kFaderParam, 6, 300), S_OK);
    // Both clicks at value 300 give equal steps, so the second replaces the first in undo. At 301
    // the next step differs and is added. All three plain presses reach the control.
    QTest::mouseClick(&control, Qt::LeftButton);
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(undoCount(), 1);
    ASSERT_EQ(set(kFader, kFaderParam, 6, 301), S_OK);
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(undoCount(), 2);
    EXPECT_EQ(control.presses, 3);
}

TEST_F(Undo, TheFilterIgnoresObjectsThatAreNoControls)
{
    QWidget plain;
    plain.installEventFilter(console().qobject());
    // A plain QWidget is no TMemProxy, so even a Ctrl click records no step.
    QTest::mouseClick(&plain, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(undoCount(), 0);
}

} // namespace
