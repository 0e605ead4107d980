// Parameter access through IMemAPI: addresses, same-value writes, send marks, ranges, defaults, counts, worker wake-up.
#include "apifixture.h"

#include "../../memapi/testhelpers.h"
#include "console/engine/cchcopy.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/ttotalrecalltask.h"

#include <QtCore/QBuffer>
#include <QtCore/QMutexLocker>

using namespace apitest;
namespace Lib = NS_LibMap;

namespace {

class ParamAccess : public ApiFixture
{
protected:
    // Asks the element itself, not the API, whether any bit of mask is set; the element takes the
    // channel before the parameter, the reverse of the MAPI calls, and only an exact 1 counts as
    // marked.
    bool marked(int e, int p, int c, unsigned int mask) { return element(e)->GetIndParamDirty(c, p, mask, false) == 1; }
    bool modified() { return console().qobject()->DSL_documentDirty(); }
    void clearModified()
    {
        QString name = QStringLiteral("session");
        // Tests call this just before the write they check, so marks left by setup or by an
        // earlier loop pass cannot satisfy a later modified() check.
        console().qobject()->DSL_updateDocumentStatus(name);
    }
};

} // namespace

// A write of the value already held must leave the document, the 0x2 mark and the send mark 0x20
// untouched. The second half writes current + 10 (say 100 then 110) to show that the same call
// does set all three once the value differs.
TEST_F(ParamAccess, ASameValueWriteChangesNothing)
{
    const int current = api().MAPI_getIndParam(Lib::kInputFader, 0, 3, false);
    clearModified();
    // 0x1FFF is the wide flag set used throughout; with kPostSend it would set 0x20 on a real
    // change, so the only reason nothing is marked here is the equal value.
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 3, current, 0x1FFF, IMemAPI::kPostSend), S_OK);
    EXPECT_FALSE(modified());
    EXPECT_FALSE(marked(Lib::kInputFader, 0, 3, 0x20));
    EXPECT_FALSE(marked(Lib::kInputFader, 0, 3, 0x2));

    EXPECT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 3, current + 10, 0x1FFF, IMemAPI::kPostSend), S_OK);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kInputFader, 0, 3, false), current + 10);
    EXPECT_TRUE(modified());
    EXPECT_TRUE(marked(Lib::kInputFader, 0, 3, 0x20));
    EXPECT_TRUE(marked(Lib::kInputFader, 0, 3, 0x2));
}

TEST_F(ParamAccess, TheSendMarkComesOnlyFromThePostAction)
{
    // The flags never carry the send mark themselves: it is taken out and set by the post action.
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 1, 500, 0x1FFF, IMemAPI::kPostNone), S_OK);
    // 0x1FFF includes 0x20, yet with kPostNone the send mark stays clear while the 0x2 mark from
    // the flags still lands.
    EXPECT_FALSE(marked(Lib::kInputFader, 0, 1, 0x20));
    EXPECT_TRUE(marked(Lib::kInputFader, 0, 1, 0x2));
}

// associate() runs first, and the write goes to the key-select element's channel-select parameter.
TEST_F(ParamAccess, ChannelSelectIsSentOnlyWhenThePreferenceSaysSo)
{
    associate();
    const short sel = Lib::P_kBackupKeySelect::kKeySelectSelCh;
    clearModified();
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kBackupKeySelect, sel, 0, 5, 0x1FFF, IMemAPI::kPostSend), S_OK);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kBackupKeySelect, sel, 0, false), 5);
    // Without the preference the value is stored and marked 0x2, but it is not queued for sending.
    EXPECT_TRUE(marked(Lib::kBackupKeySelect, sel, 0, 0x2));
    EXPECT_FALSE(marked(Lib::kBackupKeySelect, sel, 0, 0x20));
    // The key-select element never marks the document.
    EXPECT_FALSE(modified());
    // Property 1 set to true is what turns on sending for channel select.
    m_prefs.properties.insert(1, true);
    // The value is 6 rather than 5 so that this is not a same-value write, which would leave the
    // marks unchanged.
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kBackupKeySelect, sel, 0, 6, 0x1FFF, IMemAPI::kPostSend), S_OK);
    EXPECT_TRUE(marked(Lib::kBackupKeySelect, sel, 0, 0x20));
}

// Each case pairs an element with one of the two write forms and the expected document-modified
// result. For example, kCodec marks the document through MAPI_setIndParam but not through
// MAPI_setIndParamAndDirty, kConsoleInfo behaves the other way round, and kBackupKeySelect marks
// it through neither.
TEST_F(ParamAccess, DocumentModifiedExceptions)
{
    struct Case
    {
        short element;
        bool andDirty; // MAPI_setIndParamAndDirty with a console channel, else MAPI_setIndParam
        bool marks;
    };
    const Case cases[] = {
        {Lib::kCodec, false, true},         {Lib::kConsoleInfo, false, false},
        {Lib::kBackupKeySelect, false, false}, {Lib::kCodec, true, false},
        {Lib::kConsoleInfo, true, true},     {Lib::kBackupKeySelect, true, false},
        {Lib::kInputFader, true, true},
    };
    for (const Case &c : cases) {
        clearModified();
        // The new value is 1 when the current value is 0 and 0 otherwise, so every write is a real
        // change and never the same-value no-op.
        const int value = api().MAPI_getIndParam(c.element, 0, 0, false) == 0 ? 1 : 0;
        // The AndDirty form is given channel -1, the console channel, which lands on channel 0
        // just as the plain form does.
        if (c.andDirty)
            api().MAPI_xtndInterface()->MAPI_setIndParamAndDirty(c.element, 0, -1, value, 0x1FFF);
        else
            api().MAPI_setIndParam(c.element, 0, 0, value, 0x1FFF, IMemAPI::kPostSend);
        // The failure message names both the element and the write form, because the same element
        // appears in both forms.
        EXPECT_EQ(modified(), c.marks) << c.element << (c.andDirty ? " and dirty" : "");
    }
}

// What arrives from outside through MAPI_setLibData (a fetched entry, a cleared one, current data)
// is the session's data and marks the session modified; a refused write does not.
TEST_F(ParamAccess, DataWrittenFromOutsideMarksTheSessionModified)
{
    auto bytes = [](const QByteArray &record) { return reinterpret_cast<const unsigned char *>(record.constData()); };
    // The first call passes a null buffer and only fills size. The second call reads a record of
    // exactly that size and must return S_OK.
    auto read = [&](int library, int number) {
        int size = 0;
        api().MAPI_getLibData(false, library, short(number), 0, nullptr, 0, &size);
        QByteArray record(size, 0);
        EXPECT_EQ(api().MAPI_getLibData(false, library, short(number), 0,
                                        reinterpret_cast<unsigned char *>(record.data()), size, nullptr),
                  S_OK);
        return record;
    };
    // Library 0, number 0 serves as a source scene record, and library -1 stands for the current
    // data.
    const QByteArray scene = read(0, 0);
    const QByteArray current = read(-1, 0);
    struct Write
    {
        const char *what;
        int library;
        int number;
        QByteArray record;
        bool marks;
    };
    // The short record keeps only the first 40 bytes of the scene, and it is expected to be
    // refused. The cleared entry is written with size 0.
    const Write writes[] = {
        {"a scene entry", 0, 3, scene, true},
        {"the same entry cleared", 0, 3, QByteArray(), true},
        {"current data", -1, 0, current, true},
        {"a record cut short", 0, 4, scene.left(40), false},
    };
    for (const Write &w : writes) {
        clearModified();
        const HRes r = api().MAPI_setLibData(w.library, short(w.number), 0, bytes(w.record), int(w.record.size()), true);
        // Acceptance and marking are expected to agree in every row, so an accepted write that
        // leaves the session unmarked fails, and so does a refused write that marks it.
        EXPECT_EQ(r == S_OK, w.marks) << w.what;
        EXPECT_EQ(modified(), w.marks) << w.what;
    }
}

// Each accessor is given an address that lies outside its element and must fail in its own way.
TEST_F(ParamAccess, AnAddressOutsideTheElementReadsZeroAndWritesNothing)
{
    // The cue element reports 64 channels but carries 68: all 68 are addressable, no more.
    EXPECT_EQ(api().MAPI_getNumChannels(Lib::kSetupCueInput), 64);
    // Channel 67 is the last of the 68 channels that are held, even though only 64 are reported.
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kSetupCueInput, 0, 67, 1, 0x1FFF, IMemAPI::kPostNone), S_OK);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kSetupCueInput, 0, 67, false), 1);
    struct Address
    {
        short element, param, channel;
    };
    const int elements = api().MAPI_getNumElements();
    // The bad addresses are: one channel past the 68, a parameter equal to the parameter count, an
    // element equal to the element count, element 0, a negative parameter, and channel 200.
    const Address bad[] = {{Lib::kSetupCueInput, 0, 68},
                           {Lib::kInputFader, short(api().MAPI_getNumParams(Lib::kInputFader)), 0},
                           {short(elements), 0, 0},
                           {0, 0, 0},
                           {Lib::kInputFader, -1, 0},
                           {Lib::kInputFader, 0, 200}};
    for (const Address &a : bad) {
        // A read returns 0, both write forms return E_FAIL, the dirty query returns E_FAIL, and
        // the maximum and the default both return 0.
        EXPECT_EQ(api().MAPI_getIndParam(a.element, a.param, a.channel, false), 0);
        EXPECT_EQ(api().MAPI_setIndParam(a.element, a.param, a.channel, 5, 0x1FFF, IMemAPI::kPostSend), E_FAIL);
        EXPECT_EQ(api().MAPI_xtndInterface()->MAPI_setIndParamAndDirty(a.element, a.param, a.channel, 5, 0x1FFF), E_FAIL);
        EXPECT_EQ(api().MAPI_getIndParamDirty(a.element, a.param, a.channel, 0x2, false), E_FAIL);
        EXPECT_EQ(api().MAPI_getIndParamMax(a.element, a.param, a.channel), 0);
        // err is preset to S_OK, so the following check can pass only if the call itself reports
        // E_FAIL.
        HRes err = S_OK;
        EXPECT_EQ(api().MAPI_getIndParamDefault(a.element, a.param, a.channel, false, &err), 0);
        EXPECT_EQ(err, E_FAIL);
    }
    HRes err = S_OK;
    // Element 0 also fails the parameter-count query, and an element equal to the count fails the
    // channel-count query, each reporting E_FAIL through err.
    EXPECT_EQ(api().MAPI_getNumParams(0, &err), 0);
    EXPECT_EQ(err, E_FAIL);
    EXPECT_EQ(api().MAPI_getNumChannels(short(elements), &err), 0);
    EXPECT_EQ(err, E_FAIL);
}

TEST_F(ParamAccess, AlternateDefaults)
{
    struct Case
    {
        short element, param;
        int value;
        HRes code;
    };
    // Where an alternate default exists it reads 823 with S_OK; otherwise the call returns 0 with
    // E_FAIL. Matrix-level parameter 6 has one and 7 does not, yet the stereo-to-matrix parameter
    // 7 has one. On input-to-mix, Mix1 and Mix24 levels have one, but the parameter right after
    // Mix1 does not.
    const Case cases[] = {
        {Lib::kMixToMatrixLevel, 6, 823, S_OK},
        {Lib::kMixToMatrixLevel, 7, 0, E_FAIL},
        {Lib::kInputFader, 0, 823, S_OK},
        {Lib::kDCAFader, 0, 823, S_OK},
        {Lib::kStereoToMatrixLevel, 7, 823, S_OK},
        {Lib::kInputToMix, Lib::P_kInputToMix::kMix1Level, 823, S_OK},
        {Lib::kInputToMix, Lib::P_kInputToMix::kMix24Level, 823, S_OK},
        {Lib::kInputToMix, Lib::P_kInputToMix::kMix1Level + 1, 0, E_FAIL},
    };
    for (const Case &c : cases) {
        HRes err = 1;
        // The true argument asks for the alternate default rather than the plain one, which is
        // checked at the end.
        EXPECT_EQ(api().MAPI_getIndParamDefault(c.element, c.param, 0, true, &err), c.value) << c.element << "/" << c.param;
        EXPECT_EQ(err, c.code) << c.element << "/" << c.param;
    }
    // Plain defaults: mix and matrix faders start closed.
    EXPECT_EQ(api().MAPI_getIndParamDefault(Lib::kMixFader, 0, 0, false), 0);
}

TEST_F(ParamAccess, TheKneeHasSixStepsForCompressorTypes)
{
    // All three compressor elements are addressed with the kInputComp parameter indices, so they
    // must share that layout.
    for (short e : {short(Lib::kInputComp), short(Lib::kMatrixComp), short(Lib::kStereoComp)}) {
        // SetIndParamCore with kPreviewCurrent writes into the element directly, without going
        // through the API.
        element(e)->SetIndParamCore(0, Lib::P_kInputComp::kCompType, 1, kPreviewCurrent);
        // With compressor type 1 the API caps the knee at 5, which gives six steps from 0 to 5.
        // With type 2 it reports the element's own maximum.
        EXPECT_EQ(api().MAPI_getIndParamMax(e, Lib::P_kInputComp::kCompKnee, 0), 5) << e;
        element(e)->SetIndParamCore(0, Lib::P_kInputComp::kCompType, 2, kPreviewCurrent);
        EXPECT_EQ(api().MAPI_getIndParamMax(e, Lib::P_kInputComp::kCompKnee, 0),
                  element(e)->GetIndParamMax(Lib::P_kInputComp::kCompKnee, 0))
            << e;
    }
    EXPECT_EQ(api().MAPI_getIndParamMax(Lib::kBackupEffect, Lib::P_kBackupEffect::kEffectVUAdjust, 0), 20);
}

TEST_F(ParamAccess, SamplingFrequencies)
{
    // Index 7 lies outside 0–3 and still reads 48000.
    const std::pair<int, int> table[] = {{0, 44100}, {1, 48000}, {2, 88200}, {3, 96000}, {7, 48000}};
    for (const auto &[index, hz] : table) {
        element(Lib::kBackupCurrentFs)->SetIndParamCore(0, Lib::P_kBackupCurrentFs::kCurrentFs, index, kPreviewCurrent);
        EXPECT_EQ(api().MAPI_frequency(), hz) << index;
    }
}

TEST_F(ParamAccess, FlatSwitchesAreSentInverted)
{
    for (int stored : {0, 1}) {
        element(Lib::kGEQ)->SetIndParamCore(0, Lib::P_kGEQ::kGEQFlat, stored, kPreviewCurrent);
        // sent starts at -1, so a call that returns S_OK without writing it fails the next check.
        int sent = -1;
        EXPECT_EQ(api().MAPI_getIndParamDirectMemAPI(sent, Lib::kGEQ, Lib::P_kGEQ::kGEQFlat, 0), S_OK);
        // The direct getter inverts the switch (stored 0 gives 1, stored 1 gives 0), while the
        // ordinary getter returns the stored value unchanged.
        EXPECT_EQ(sent, stored == 0 ? 1 : 0);
        EXPECT_EQ(api().MAPI_getIndParam(Lib::kGEQ, Lib::P_kGEQ::kGEQFlat, 0, false), stored);
    }
}

TEST_F(ParamAccess, AConsoleChannelWritesItsChannelWithExactlyTheGivenMarks)
{
    IMemAPIxtnd *x = api().MAPI_xtndInterface();
    // The mask is 0x1FFF with the send mark 0x20 removed. Channel -1 writes channel 0, as the
    // read-back of 321 shows.
    EXPECT_EQ(x->MAPI_setIndParamAndDirty(Lib::kInputFader, 0, -1, 321, 0x1FFF & ~0x20u), S_OK);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kInputFader, 0, 0, false), 321);
    // The element's marks were handled at once in this thread; the send mark was never set.
    EXPECT_FALSE(marked(Lib::kInputFader, 0, 0, 0x20));
    // The console-origin form reads the channel the same way in the dirty query.
    element(Lib::kInputFader)->SetIndParamDirty(0, 0, 0x2);
    // The console form with channel -1 answers S_OK when the mark is found, whereas the plain form
    // on channel 0 answers 1.
    EXPECT_EQ(api().MAPI_getIndParamDirty(Lib::kInputFader, 0, -1, 0x2, true), S_OK);
    EXPECT_EQ(api().MAPI_getIndParamDirty(Lib::kInputFader, 0, 0, 0x2, false), 1);
}

TEST_F(ParamAccess, IdenticalParameters)
{
    // A parameter compared with itself counts as identical, and so do the first and last graphic
    // EQ gain bands. The gain band and the flat switch do not, and neither do input EQ parameters
    // 4 and 5.
    EXPECT_EQ(api().MAPI_identicalElements(Lib::kInputFader, 0, 0), 1);
    EXPECT_EQ(api().MAPI_identicalElements(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, Lib::P_kGEQ::kGEQGain31), 1);
    EXPECT_EQ(api().MAPI_identicalElements(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, Lib::P_kGEQ::kGEQFlat), 0);
    EXPECT_EQ(api().MAPI_identicalElements(Lib::kInputEQ, 4, 5), 0);
}

TEST_F(ParamAccess, AWriteWakesTheWorkerWhichSendsAndAlertsTheObserver)
{
    // The proxy watches input fader channel 7 and counts the calls that reach it on the GUI
    // thread.
    CountingProxy proxy(m_api, Lib::kInputFader, 0, 7);
    proxy.connectMemAPI();
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 7, 600, 0x1FFF, IMemAPI::kPostSend), S_OK);
    // No worker yet: it is made on the GUI thread, which then handles the element's marks.
    EXPECT_TRUE(marked(Lib::kInputFader, 0, 7, 0x20));
    // waitFor polls until the proxy has seen a call, which happens only after the write has passed
    // through to the GUI side.
    EXPECT_TRUE(waitFor([&] { return proxy.guiCalls.load() > 0; }));
    EXPECT_EQ(proxy.guiValue, 600);
    EXPECT_NE(api().MAPI_memApiTaskObject(), nullptr);
    // The send mark clears later, once the worker has sent the value.
    EXPECT_TRUE(waitFor([&] { return !marked(Lib::kInputFader, 0, 7, 0x20); }));
}

TEST_F(ParamAccess, WritesWhileSuspendedWakeTheWorkerAfterwards)
{
    CountingProxy proxy(m_api, Lib::kInputFader, 0, 9);
    proxy.connectMemAPI();
    // Unlike the test above, the worker already exists here before the write.
    ASSERT_NE(api().MAPI_memApiTaskObject(), nullptr);
    api().MAPI_suspendNotifications(true);
    // The write is made while notifications are suspended and with kPostNone. Resuming must still
    // deliver the value 100 to the proxy.
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 9, 100, 0x1FFF, IMemAPI::kPostNone), S_OK);
    api().MAPI_suspendNotifications(false);
    EXPECT_TRUE(waitFor([&] { return proxy.guiCalls.load() > 0; }));
    EXPECT_EQ(proxy.guiValue, 100);
}

TEST_F(ParamAccess, PairingCopiesAndBreaks)
{
    // Channel 0 is seeded with 700 directly, so a read of 700 on channel 1 can only come from the
    // pair copy.
    element(Lib::kInputFader)->SetIndParamCore(0, 0, 700, kPreviewCurrent);
    const int pairs = api().MAPI_getNumChannels(Lib::kInputPair);
    ASSERT_GT(pairs, 0);
    EXPECT_EQ(api().MAPI_pairCopy(Lib::kInputPair, 0, 1, false), S_OK);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kInputFader, 0, 1, false), 700);
    EXPECT_EQ(api().MAPI_pairBreak(Lib::kInputPair, 0, 1), S_OK);
    // Element 0 is not a pair element, so the copy fails.
    EXPECT_EQ(api().MAPI_pairCopy(0, 0, 1, false), E_FAIL);
}

TEST_F(ParamAccess, WritingAnEqualiserFlatSwitchEmptiesTheUndoHistoryEvenUnchanged)
{
    for (short eq : {short(Lib::kInputEQ), short(Lib::kMixEQ), short(Lib::kMatrixEQ), short(Lib::kStereoEQ)}) {
        // Each pass pushes a fresh 10-byte undo step, so there is a non-empty history to watch
        // empty.
        auto *step = new QBuffer;
        step->setData(QByteArray(10, '\0'));
        ASSERT_EQ(api().MAPI_pushUndoObject(step), S_OK);
        ASSERT_FALSE(console().undoData().isEmpty());
        const int flat = api().MAPI_getIndParam(eq, Lib::P_kInputEQ::kEQFlat, 0, false);
        clearModified();
        // The flat value written is the one just read, so this is a same-value write.
        EXPECT_EQ(api().MAPI_setIndParam(eq, Lib::P_kInputEQ::kEQFlat, 0, flat, 0x1FFF, IMemAPI::kPostSend), S_OK);
        // Even so, the undo history is emptied for each of the four EQ elements.
        EXPECT_TRUE(console().undoData().isEmpty()) << eq;
        // Otherwise the write was one of the same value: nothing else happened.
        EXPECT_FALSE(modified()) << eq;
    }
}

// Bulk data (a session's current data, a transfer's items) can hold the link values of a channel
// apart from its neighbour's. A channel paste onto the one leaves the neighbour its own.
TEST_F(ParamAccess, AChannelPasteLeavesTheNeighbourItsOwnLinkValues)
{
    namespace Pan = Lib::P_kInputPan;
    namespace Att = Lib::P_kInputAttenuator;
    namespace Delay = Lib::P_kInputDelay;
    // neighbours is the raw value that input 5 holds for that link parameter while input 4 holds
    // 0.
    struct Link
    {
        int element;
        int param;
        int neighbours;
    };
    const Link links[] = {{Lib::kInputPan, Pan::kPanMode, 2},
                          {Lib::kInputAttenuator, Att::kAttGang, 1},
                          {Lib::kInputDelay, Delay::kDelayGang, 1}};
    // Every raw write and the paste use the full mark set from the API, so the marks never limit
    // what is applied.
    const unsigned int marks = api().MAPI_dirtyAllFlags();
    // Writes straight into the element by element id, channel and parameter, and requires a return
    // of 0.
    auto setRaw = [&](const Link &link, int channel, int value) {
        ASSERT_EQ(element(link.element)->SetRelatedParam(std::uint32_t(link.element), std::uint32_t(channel),
                                                         std::uint32_t(link.param), value, marks),
                  0);
    };
    // The current data of every collection, taken while input 5 holds its links apart from input 4's.
    for (const Link &link : links)
        setRaw(link, 5, link.neighbours);
    struct Item
    {
        int library;
        int number;
        QByteArray record;
    };
    std::vector<Item> items;
    // Walks the mapping table up to kEndKind and reads currentCount numbers from currentBase in
    // each row. Rows for the plugin store end the inner loop before their first read.
    for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
         ++row) {
        for (int k = 0; k < row->currentCount && row->library != NS_LibAccess::kPluginStore; ++k) {
            const int number = row->currentBase + k;
            int size = 0;
            // A number is skipped when the size query fails and gives no positive size.
            if (api().MAPI_getLibData(false, row->library, short(number), 0, nullptr, 0, &size) == E_FAIL && size <= 0)
                continue;
            QByteArray record(size, 0);
            ASSERT_EQ(api().MAPI_getLibData(false, row->library, short(number), 0,
                                            reinterpret_cast<unsigned char *>(record.data()), size, nullptr),
                      S_OK)
                << row->library << "/" << number;
            items.push_back({row->library, number, record});
        }
    }
    ASSERT_FALSE(items.empty());
    // Channel 5 is zeroed before the records are written back, so the checks below can pass only
    // if the restore puts the values back.
    for (const Link &link : links)
        setRaw(link, 5, 0);
    for (const Item &item : items)
        ASSERT_EQ(api().MAPI_setLibData(item.library, short(item.number), 0,
                                        reinterpret_cast<const unsigned char *>(item.record.constData()),
                                        int(item.record.size()), true),
                  S_OK)
            << item.library << "/" << item.number;
    // Input pair channel 4 reads 0 after the restore, and input 5 again holds each neighbours
    // value while input 4 holds 0.
    ASSERT_EQ(api().MAPI_getIndParam(Lib::kInputPair, 0, 4, false), 0);
    for (const Link &link : links) {
        ASSERT_EQ(api().MAPI_getIndParam(short(link.element), short(link.param), 5, false), link.neighbours)
            << link.element;
        ASSERT_EQ(api().MAPI_getIndParam(short(link.element), short(link.param), 4, false), 0) << link.element;
    }

    {
        // apiLock is held while the mixer's channel copier is called directly, outside the API.
        QMutexLocker locker(&console().apiLock());
        CChCopy *copy = console().mixer()->GetChCopy();
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->Copy(0, 10), 0);
        // The paste gets the full mark set minus the API's vq flags. Copy and paste must each
        // return 0.
        ASSERT_EQ(copy->Paste(0, 4, marks & ~api().MAPI_vqFlags()), 0);
    }
    // After the paste, channel 5 still holds its own link values and channel 4 is still 0.
    for (const Link &link : links) {
        EXPECT_EQ(api().MAPI_getIndParam(short(link.element), short(link.param), 5, false), link.neighbours)
            << link.element;
        EXPECT_EQ(api().MAPI_getIndParam(short(link.element), short(link.param), 4, false), 0) << link.element;
    }
}
