// Port identities, the port-list record, and clean failures where no MIDI system answers.
#include "transport/imidiportaccessor.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"
#include "transport/tmidiportwatcher.h"
#include "transport/tmiditransport.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

namespace {

// The identity comes from API, direction and name alone. A separately built equal string gives the
// same UUID, and changing any one of the three gives another.
TEST(MIDIPortIdentity, SameNameSameIdentityOtherDirectionOrSystemAnother)
{
    const QString name = QStringLiteral("desk:midi_in");
    const QUuid a = TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output, name);
    EXPECT_EQ(a, TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output, QString(name)));
    // Version 5 is the name-based SHA-1 form, so the identity can be recomputed from the port name
    // at any time without being stored anywhere.
    EXPECT_EQ(a.version(), QUuid::Sha1);
    EXPECT_NE(a, TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Input, name));
    EXPECT_NE(a, TMIDIPortList::identity(TMIDIApi::Alsa, TMIDIDirection::Output, name));
    EXPECT_NE(a, TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output,
                                         QStringLiteral("desk-01:midi_in")));
}

// Stored identities depend on the namespace and the key layout: a change must be deliberate.
TEST(MIDIPortIdentity, IsFixedAcrossReleases)
{
    // The expected value is built by hand from a fixed namespace UUID and the key
    // "jack/output/<name>" in lower case. Changing either the namespace or the key layout changes
    // this UUID, so the test fails.
    EXPECT_EQ(TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output,
                                      QStringLiteral("system:midi_playback_1")),
              QUuid::createUuidV5(QUuid(QStringLiteral("{57a0d1cb-221f-4146-a84a-a73ef41fd1e5}")),
                                  QStringLiteral("jack/output/system:midi_playback_1")));
}

// ALSA lists a port with the sequencer address it has now; a client that comes back gets
// another address, and must keep its identity.
TEST(MIDIPortIdentity, AlsaAddressIsNotPartOfTheIdentity)
{
    const QString first = QStringLiteral("Desk:Desk MIDI 1 20:0");
    const QString later = QStringLiteral("Desk:Desk MIDI 1 28:0");
    // For ALSA the trailing " client:port" address is cut, so "Desk:Desk MIDI 1 20:0" keeps only
    // "Desk:Desk MIDI 1".
    EXPECT_EQ(TMIDIPortList::stableName(TMIDIApi::Alsa, first), QStringLiteral("Desk:Desk MIDI 1"));
    EXPECT_EQ(TMIDIPortList::identity(TMIDIApi::Alsa, TMIDIDirection::Input, first),
              TMIDIPortList::identity(TMIDIApi::Alsa, TMIDIDirection::Input, later));
    // Once the address is cut, the remaining port name must still tell ports apart: "MIDI 2" gives
    // another identity.
    EXPECT_NE(TMIDIPortList::identity(TMIDIApi::Alsa, TMIDIDirection::Input, first),
              TMIDIPortList::identity(TMIDIApi::Alsa, TMIDIDirection::Input,
                                      QStringLiteral("Desk:Desk MIDI 2 20:1")));
    // JACK names are taken whole, digits and all.
    EXPECT_EQ(TMIDIPortList::stableName(TMIDIApi::Jack, QStringLiteral("a:b 20:0")),
              QStringLiteral("a:b 20:0"));
}

// Feeds MIDIPorts fixed port lists for each direction and counts how often plugs is asked.
// Identity and name lookups return empty values.
class FakeAccessor : public IMIDIPortAccessor
{
public:
    QList<TMIDIPortEntry> inputs, outputs;
    // mutable so the const plugs override can still count its calls.
    mutable int plugsCalls = 0;

    void Release() override {}
    QUuid portIdentity(const QString &, bool) const override { return {}; }
    QString portName(const QUuid &) const override { return {}; }
    int numberOfPlugs(bool output) const override { return int((output ? outputs : inputs).size()); }
    QList<TMIDIPortEntry> plugs(bool output) const override
    {
        ++plugsCalls;
        return output ? outputs : inputs;
    }
};

TEST(MIDIPortsRecord, EntryLayout)
{
    // The record layout is fixed: a 4-byte field, then 16 id bytes from offset 4, then the name
    // pointer. The pointer is aligned to its own size, so 4 + 16 = 20 stays 20 on 32-bit and is
    // padded to 24 on 64-bit, giving sizes 24 and 32.
    EXPECT_EQ(offsetof(tagMPPORTENTRY, unused), 0u);
    EXPECT_EQ(offsetof(tagMPPORTENTRY, id), 4u);
    EXPECT_EQ(offsetof(tagMPPORTENTRY, name), sizeof(void *) == 4 ? 20u : 24u);
    EXPECT_EQ(sizeof(tagMPPORTENTRY), sizeof(void *) == 4 ? 24u : 32u);
}

TEST(MIDIPortsRecord, FillsOneDirectionWithIdentitiesAndNames)
{
    FakeAccessor ports;
    // A non-ASCII letter and angle brackets check that the UTF-16 copy keeps every code unit
    // unchanged. This second entry also carries a UUID not made by identity, so MIDIPorts must
    // copy whatever identity the accessor gives.
    const QString second = QStringLiteral("Pult <[Out]> \u00DC2");
    ports.outputs = {
        {TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output, QStringLiteral("a:one")),
         QStringLiteral("a:one"), TMIDIDirection::Output, 0},
        {QUuid(QStringLiteral("{814B47E3-F1BF-4F0B-BFA4-2F52C04383B7}")), second,
         TMIDIDirection::Output, 3},
    };
    tagMPPORTENTRY sentinel{};
    // Inputs are preset to 7 and a sentinel pointer, and outputs to -1 and null, so the checks
    // below show which half MIDIPorts wrote.
    tagMPPORTDATA record{7, &sentinel, -1, nullptr};

    ASSERT_EQ(TMIDITransport::MIDIPorts(&ports, true, &record), S_OK);
    EXPECT_EQ(record.inputCount, 7); // the other direction is not touched
    EXPECT_EQ(record.inputs, &sentinel);
    ASSERT_EQ(record.outputCount, 2);
    ASSERT_NE(record.outputs, nullptr);
    for (int i = 0; i < 2; ++i) {
        const tagMPPORTENTRY &e = record.outputs[i];
        EXPECT_EQ(e.unused, 0u);
        // id holds the 16-byte RFC 4122 image of the UUID.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(e.id), 16),
                  ports.outputs.at(i).identity.toRfc4122());
        ASSERT_NE(e.name, nullptr);
        EXPECT_EQ(QString::fromUtf16(e.name), ports.outputs.at(i).name);
    }
    // Big-endian image: the identity's first word comes first.
    EXPECT_EQ(record.outputs[1].id[0], 0x81);
    EXPECT_EQ(record.outputs[1].id[15], 0xB7);
    // The copied name ends with a null unit right after its second.size() UTF-16 units.
    EXPECT_EQ(record.outputs[1].name[second.size()], u'\0');

    // Freeing the outputs resets their count and pointer, and leaves the input half as it was.
    TMIDITransport::freePorts(&record, true);
    EXPECT_EQ(record.outputCount, 0);
    EXPECT_EQ(record.outputs, nullptr);
    EXPECT_EQ(record.inputs, &sentinel);
}

TEST(MIDIPortsRecord, NoPortsGiveAnEmptyListAndNullListIsRefused)
{
    FakeAccessor ports;
    tagMPPORTENTRY sentinel{};
    // Stale input values, 3 and a sentinel, must be replaced by 0 and null when the accessor lists
    // no ports.
    tagMPPORTDATA record{3, &sentinel, 0, nullptr};
    EXPECT_EQ(TMIDITransport::MIDIPorts(&ports, false, &record), S_OK);
    EXPECT_EQ(record.inputCount, 0);
    EXPECT_EQ(record.inputs, nullptr);
    EXPECT_EQ(ports.plugsCalls, 1);
    // A null record is refused with E_POINTER before the accessor is asked, so plugsCalls stays at
    // 1.
    EXPECT_EQ(TMIDITransport::MIDIPorts(&ports, false, nullptr), E_POINTER);
    EXPECT_EQ(ports.plugsCalls, 1);
}

// This program runs with JACK_DEFAULT_SERVER naming a server that does not exist, and (here)
// without an ALSA sequencer device.
bool sequencerDevicePresent()
{
    // The ALSA checks below only hold when this sequencer device node is absent. Otherwise they
    // are skipped.
    return std::filesystem::exists("/dev/snd/seq");
}

TEST(NoMIDISystem, JackWithoutServerListsNothingAndRefusesToOpen)
{
    // If a JACK server answered, the checks below would meet real ports, so the test stops here
    // instead.
    ASSERT_FALSE(TMIDIPortList::jackServerRunning()) << "JACK_DEFAULT_SERVER must name no server";
    // result starts at S_OK so that E_FAIL proves list wrote the failure itself.
    HRes result = S_OK;
    EXPECT_TRUE(TMIDIPortList::list(TMIDIApi::Jack, TMIDIDirection::Input, &result).isEmpty());
    EXPECT_EQ(result, E_FAIL);

    const QUuid some = TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output,
                                               QStringLiteral("x:y"));
    TMIDIOutputPort out(TMIDIApi::Jack);
    EXPECT_EQ(out.open(some), E_FAIL);
    EXPECT_EQ(out.openVirtual(QStringLiteral("v")), E_FAIL);
    EXPECT_FALSE(out.isOpen());
    // On a port that never opened, send and flush give E_UNEXPECTED, which differs from the E_FAIL
    // returned by a failed open.
    EXPECT_EQ(out.send(QByteArray("\xF0\x01\xF7", 3)), E_UNEXPECTED);
    EXPECT_EQ(out.flush(10), E_UNEXPECTED);

    TMIDIInputPort in(TMIDIApi::Jack);
    EXPECT_EQ(in.open(some), E_FAIL);
    EXPECT_EQ(in.openVirtual(QStringLiteral("v")), E_FAIL);
    EXPECT_FALSE(in.isOpen());
    // With no JACK server, both the port list and the watcher fall back to ALSA as the default
    // API.
    EXPECT_EQ(TMIDIPortList::defaultApi(), TMIDIApi::Alsa);
    EXPECT_EQ(TMIDIPortWatcher::defaultApi(5000), TMIDIApi::Alsa);

    TMIDIPortWatcher watcher(TMIDIApi::Jack);
    EXPECT_FALSE(watcher.isAvailable());
    EXPECT_TRUE(watcher.ports(TMIDIDirection::Input).isEmpty());
    EXPECT_TRUE(watcher.ports(TMIDIDirection::Output).isEmpty());
}

TEST(NoMIDISystem, AlsaWithoutSequencerListsNothingAndRefusesToOpen)
{
    if (sequencerDevicePresent())
        GTEST_SKIP() << "an ALSA sequencer device exists on this machine";
    HRes result = S_OK;
    EXPECT_TRUE(TMIDIPortList::list(TMIDIApi::Alsa, TMIDIDirection::Input, &result).isEmpty());
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(TMIDIPortList::list(TMIDIApi::Alsa, TMIDIDirection::Output, &result).isEmpty());
    EXPECT_EQ(result, E_FAIL);

    const QUuid some = TMIDIPortList::identity(TMIDIApi::Alsa, TMIDIDirection::Output,
                                               QStringLiteral("x:y 20:0"));
    TMIDIOutputPort out(TMIDIApi::Alsa);
    EXPECT_EQ(out.open(some), E_FAIL);
    EXPECT_EQ(out.openVirtual(QStringLiteral("v")), E_FAIL);
    EXPECT_EQ(out.send(QByteArray("\x90\x40\x7F", 3)), E_UNEXPECTED);
    // A failed open leaves a readable message in lastError.
    EXPECT_FALSE(out.lastError().isEmpty());
    TMIDIInputPort in(TMIDIApi::Alsa);
    EXPECT_EQ(in.open(some), E_FAIL);
    EXPECT_EQ(in.openVirtual(QStringLiteral("v")), E_FAIL);

    TMIDIPortWatcher watcher(TMIDIApi::Alsa);
    EXPECT_FALSE(watcher.isAvailable());
    // refresh on a system that is absent must not emit portsChanged. processEvents delivers any
    // queued emission before the count is read.
    QSignalSpy changed(&watcher, &TMIDIPortWatcher::portsChanged);
    watcher.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(watcher.ports(TMIDIDirection::Input).isEmpty());
    EXPECT_TRUE(watcher.ports(TMIDIDirection::Output).isEmpty());
}

TEST(NoMIDISystem, MIDIPortsWithoutAccessorListsNothing)
{
    if (sequencerDevicePresent())
        GTEST_SKIP() << "an ALSA sequencer device exists on this machine";
    tagMPPORTDATA record{0, nullptr, 0, nullptr};
    // A null accessor is not refused. Without a sequencer, it gives S_OK and an empty output list.
    EXPECT_EQ(TMIDITransport::MIDIPorts(nullptr, true, &record), S_OK);
    EXPECT_EQ(record.outputCount, 0);
    EXPECT_EQ(record.outputs, nullptr);
}

} // namespace
