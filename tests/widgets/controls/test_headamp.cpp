// The head-amp controls: the external unit port found through the input patch, followed when the patch, a unit's port or the host changes.
#include "controlfixture.h"

#include "widgets/controls/c48v.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

// The strip index that patch() writes the input patch of and that bind() assigns the window to.
constexpr short kStrip = 2;
constexpr short kUnits = Lib::kXR412;
// Base parameter of the phantom switch on a unit: the port's parameter is this base plus the input
// number, so input 2 gives kPhantom1 + 2, and input 0 (the host case below) gives kPhantom1
// itself.
constexpr short kPhantom1 = Lib::P_kXR412::kXR412Phantom1;
constexpr short kGain1 = Lib::P_kXR412::kXR412Gain1;
// Patch 67: slot port 2 (patches 65 … 72), input 2 of the unit connected to that port.
constexpr int kSlotPatch = 67;
// The port that unitPort(unit, kSlotPort) puts a unit on; unitPort(unit, 0) takes it off again.
constexpr int kSlotPort = 2;
constexpr int kInput = 2;
// Size of one cell of the switch's 1 × 4 grid image, one cell per sub-image.
const QSize kCell(12, 8);

// The switch with its pressed look visible to the tests.
class TestC48V : public C48V
{
public:
    using C48V::C48V;
    using C48V::isClicked;
};

// Builds a window holding a phantom switch and a gain dial that share one named address and each
// name a unit parameter in their extra text, and records every enabledUpdate the dial sends.
class HeadAmp : public ControlFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first because set() and api() go through it.
        ControlFixture::SetUp();
        // Patches 1 … 56 are the console's own inputs while no external host is set.
        ASSERT_EQ(set(Lib::kXR412Host, Lib::P_kXR412Host::kXR412HostID, 0, 0), S_OK);
        // The controls are Qt children of this window, so resetting it in TearDown deletes them.
        window = std::make_unique<QWidget>();
        phantom = new TestC48V(window.get(), "phantom");
        phantom->setCombinedImage(gridImage(1, 4, kCell));
        phantom->setnSubImages(4);
        phantom->setHasOffState(true);
        // The strip's phase is the named address of both controls; the write tests check that it
        // stays 0, so values reach the unit's port only.
        phantom->setNamedAddress(QStringLiteral("FEkInputPhase/kPhase"));
        // The text is element/parameter; an unknown text leaves the base element and index at 0
        // (AnUnknownExtraNameNeverResolves).
        phantom->setXtraInfo(QStringLiteral("kXR412/kXR412Phantom1"));
        gain = new C48VDial(window.get(), "gain");
        gain->setNamedAddress(QStringLiteral("FEkInputPhase/kPhase"));
        gain->setXtraInfo(QStringLiteral("kXR412/kXR412Gain1"));
        gain->setGeometry(20, 0, 30, 30);
        enabledUpdates = std::make_unique<QSignalSpy>(gain, &C48VDial::enabledUpdate);
    }
    void TearDown() override
    {
        // The spy goes first, while the dial it is connected to still exists, then the controls,
        // then the API.
        enabledUpdates.reset();
        window.reset();
        ControlFixture::TearDown();
    }
    // Binding resolves at once: right after bind() the tests check follows() or bothUnresolved()
    // without waiting.
    void bind()
    {
        ASSERT_EQ(api().MAPI_assignServer(window.get(), kStrip), S_OK);
        window->show();
    }
    void patch(int source) { ASSERT_EQ(set(Lib::kPatchInInput, Lib::P_kPatchInInput::kPatchIn, kStrip, source), S_OK); }
    // The unit number is the channel of the setup element, and the value is the port it sits on.
    void unitPort(int unit, int port)
    {
        ASSERT_EQ(set(Lib::kSetupXR412, Lib::P_kSetupXR412::kXR412Port, short(unit), port), S_OK);
    }
    // True only when both controls found a port and both ports belong to the given unit's channel.
    bool follows(int unit)
    {
        return phantom->port().isFound() && phantom->port().external().channel == unit
               && gain->port().isFound() && gain->port().external().channel == unit;
    }
    bool bothUnresolved() { return !phantom->port().isFound() && !gain->port().isFound(); }

    std::unique_ptr<QWidget> window;
    TestC48V *phantom = nullptr;
    C48VDial *gain = nullptr;
    std::unique_ptr<QSignalSpy> enabledUpdates;
};

// Patch 3 is an own input while the host is 0, so nothing resolves, yet the base element and
// indices still come from the extra texts.
TEST_F(HeadAmp, WithAnInternalInputBothAreDisabledOffAndWithoutRange)
{
    patch(3);
    bind();
    EXPECT_FALSE(phantom->isEnabled());
    EXPECT_FALSE(gain->isEnabled());
    EXPECT_FALSE(phantom->isChecked());
    EXPECT_EQ(gain->minimum(), 0);
    EXPECT_EQ(gain->maximum(), 0);
    EXPECT_EQ(phantom->baseElement(), kUnits);
    EXPECT_EQ(phantom->baseIndex(), kPhantom1);
    EXPECT_EQ(gain->baseIndex(), kGain1);
    ASSERT_FALSE(enabledUpdates->isEmpty());
    EXPECT_FALSE(enabledUpdates->last().at(0).toBool());
}

TEST_F(HeadAmp, APatchToAnExternalPortEnablesBothOnThatPortAndBackDisables)
{
    patch(3);
    unitPort(4, kSlotPort);
    // Unit 4's values are set before binding, so the controls show them as soon as their port
    // resolves.
    ASSERT_EQ(set(kUnits, short(kPhantom1 + kInput), 4, 1), S_OK);
    ASSERT_EQ(set(kUnits, short(kGain1 + kInput), 4, 40), S_OK);
    bind();
    ASSERT_TRUE(bothUnresolved());

    patch(kSlotPatch);
    // Changes after binding arrive later, so the test waits on the condition rather than checking
    // at once.
    ASSERT_TRUE(waitFor([&] { return follows(4) && phantom->isEnabled() && gain->isEnabled(); }));
    EXPECT_EQ(phantom->port().external().element, kUnits);
    EXPECT_EQ(phantom->port().external().param, kPhantom1 + kInput);
    EXPECT_EQ(gain->port().external().param, kGain1 + kInput);
    EXPECT_TRUE(phantom->isChecked());
    EXPECT_EQ(gain->value(), 40);
    // The dial's range is taken from the unit's own parameter once the port is found.
    EXPECT_EQ(gain->maximum(), maximum(kUnits, short(kGain1 + kInput), 4));
    EXPECT_TRUE(enabledUpdates->last().at(0).toBool());

    // The unit's own change reaches both (their observers are on the port).
    ASSERT_EQ(set(kUnits, short(kGain1 + kInput), 4, 55), S_OK);
    ASSERT_TRUE(waitFor([&] { return gain->value() == 55; }));

    // Back to an own input: both controls lose the port, turn off and get a 0…0 range again.
    patch(5);
    ASSERT_TRUE(waitFor([&] { return bothUnresolved() && !phantom->isEnabled() && !gain->isEnabled(); }));
    EXPECT_FALSE(phantom->isChecked());
    EXPECT_EQ(gain->minimum(), 0);
    EXPECT_EQ(gain->maximum(), 0);
    EXPECT_FALSE(enabledUpdates->last().at(0).toBool());
}

TEST_F(HeadAmp, PhantomPowerWrites1And0ToThePort)
{
    unitPort(4, kSlotPort);
    patch(kSlotPatch);
    bind();
    ASSERT_TRUE(follows(4));
    ASSERT_FALSE(phantom->isChecked());
    QTest::mouseClick(phantom, Qt::LeftButton, {}, phantom->rect().center());
    EXPECT_TRUE(phantom->isChecked());
    EXPECT_EQ(value(kUnits, short(kPhantom1 + kInput), 4), 1);
    EXPECT_EQ(value(Lib::kInputPhase, Lib::P_kInputPhase::kPhase, kStrip), 0); // never the own address
    // The second click is sent only after the pressed look of the first has gone.
    ASSERT_TRUE(waitFor([&] { return !phantom->isClicked(); }));
    QTest::mouseClick(phantom, Qt::LeftButton, {}, phantom->rect().center());
    EXPECT_FALSE(phantom->isChecked());
    EXPECT_EQ(value(kUnits, short(kPhantom1 + kInput), 4), 0);
}

// Key_Up raises the dial by one step, 20 → 21, and the same 21 is written to unit 4's gain on
// input 2.
TEST_F(HeadAmp, TurningTheKnobWritesThePortAndKeepsTheUsersValue)
{
    unitPort(4, kSlotPort);
    ASSERT_EQ(set(kUnits, short(kGain1 + kInput), 4, 20), S_OK);
    patch(kSlotPatch);
    bind();
    ASSERT_TRUE(follows(4));
    ASSERT_EQ(gain->value(), 20);
    QTest::keyClick(gain, Qt::Key_Up);
    EXPECT_EQ(gain->value(), 21);
    EXPECT_EQ(value(kUnits, short(kGain1 + kInput), 4), 21);
    EXPECT_EQ(value(Lib::kInputPhase, Lib::P_kInputPhase::kPhase, kStrip), 0);
}

TEST_F(HeadAmp, APortAssignmentOrHostChangeResolvesAgainWithTheSamePatch)
{
    unitPort(4, kSlotPort);
    patch(kSlotPatch);
    bind();
    ASSERT_TRUE(follows(4));
    // Unit 4 leaves the slot port and unit 6 takes it: the channel's patch did not change.
    unitPort(4, 0);
    unitPort(6, kSlotPort);
    // Only the unit setup changed here, yet the controls resolve again to unit 6.
    ASSERT_TRUE(waitFor([&] { return follows(6); }));

    // Patches 1 … 56 reach units 9 … 15 only while the host identifier is 1.
    patch(9); // input 0 of unit 10
    // With the host still 0, patch 9 is an own input and resolves to no unit.
    ASSERT_TRUE(waitFor([&] { return bothUnresolved(); }));
    ASSERT_EQ(set(Lib::kXR412Host, Lib::P_kXR412Host::kXR412HostID, 0, 1), S_OK);
    ASSERT_TRUE(waitFor([&] { return follows(10); }));
    // Input 0 of unit 10, so the parameter is the bare base.
    EXPECT_EQ(phantom->port().external().param, kPhantom1);
    // The watch notifiers were made once.
    EXPECT_EQ(phantom->findChildren<CSimpleNotifier *>().size(), THeadAmpPort::kUnitCount + 2);
}

TEST_F(HeadAmp, AnUnknownExtraNameNeverResolves)
{
    phantom->setXtraInfo(QStringLiteral("kNoSuchElement/kNothing"));
    unitPort(4, kSlotPort);
    patch(kSlotPatch);
    bind();
    // The unknown text translates to element 0 and index 0, so the switch never finds a port and
    // stays disabled while the dial resolves as usual.
    EXPECT_EQ(phantom->baseElement(), 0);
    EXPECT_EQ(phantom->baseIndex(), 0);
    EXPECT_FALSE(phantom->port().isFound());
    EXPECT_FALSE(phantom->isEnabled());
    EXPECT_TRUE(gain->port().isFound());
    // The first translation counts: a later text is stored but not translated.
    phantom->setXtraInfo(QStringLiteral("kXR412/kXR412Phantom1"));
    // Only the first text is translated, so the base element stays 0.
    EXPECT_EQ(phantom->baseElement(), 0);
}

TEST_F(HeadAmp, CopyWritesTheExternalRecord)
{
    unitPort(4, kSlotPort);
    ASSERT_EQ(set(kUnits, short(kPhantom1 + kInput), 4, 1), S_OK);
    patch(kSlotPatch);
    bind();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QDataStream out(&buffer);
    // kCopy receives the address of the QDataStream, cast to a byte pointer, and writes one record
    // of the resolved external port into it.
    phantom->process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
    // Rewinds the buffer so that the reader starts at the record just written.
    buffer.seek(0);
    QDataStream in(&buffer);
    const TParamInfoReader record(&in);
    EXPECT_EQ(record.element, kUnits);
    EXPECT_EQ(record.channel, 4);
    EXPECT_EQ(record.param, kPhantom1 + kInput);
    EXPECT_EQ(record.value, 1);
}

} // namespace
