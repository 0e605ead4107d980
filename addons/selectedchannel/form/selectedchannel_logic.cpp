// NSSelectedChannel::selectedChannel: the window's logic — choosing the channel, rebinding and reshaping the window for its kind, equaliser bands, groups, pairing and send cells.
#include "selectedchannel/form/selectedchannel.h"

#include "selectedchannel/common/csearchablepopup.h"
#include "selectedchannel/common/patchconfirmation.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "memapi/tnameobserver.h"
#include "utilities/iuserdialogs.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/displaytext.h"

#include <QtGui/QPalette>

#include <memory>

namespace NSSelectedChannel {

namespace {

// Kinds are single bits, so a mask of several kinds can be tested with one AND. Only one kind is
// ever stored at a time here: setMask returns exactly one of them, or 0 for a channel outside
// every block.
enum Kind : unsigned {
    kInput = 1,
    kStereoInput = 2,
    kEffectReturn = 4,
    kMix = 8,
    kMatrix = 16,
    kStereo = 32,
};

// Input-side and output-side kinds are mutually exclusive, and kind 0 belongs to neither side.
// Much of perform_channelChange hides or shows a widget on just these two tests.
bool inputSide(unsigned kind) { return kind == kInput || kind == kStereoInput || kind == kEffectReturn; }
bool outputSide(unsigned kind) { return kind == kMix || kind == kMatrix || kind == kStereo; }

// Equaliser, DCA and mute elements of a kind, and the first strip channel of its block.
struct KindElements
{
    short eq;
    short dca;
    short mute;
    // base is subtracted from the selected channel to get the index inside the kind's own block.
    // For example, mix channel 70 gives 70 - 64 = 6.
    int base;
};

// Fills out with the element numbers for a kind and returns true. For kind 0 it returns false and
// leaves out unchanged, so callers must skip the write. The three input-side kinds share one entry
// with base 0, so a stereo input at channel 50 is written at index 50.
bool kindElements(unsigned kind, KindElements *out)
{
    if (inputSide(kind))
        *out = {47, 51, 50, 0};
    else if (kind == kMix)
        *out = {66, 74, 73, 64};
    else if (kind == kMatrix)
        *out = {85, 88, 87, 88};
    else if (kind == kStereo)
        *out = {99, 107, 106, 96};
    else
        return false;
    return true;
}

constexpr short kEqUpperElement = 270;
constexpr short kEqUpperParameter = 47;
constexpr short kGateElement = 41;
constexpr short kGateFilterType = 4;
constexpr short kSurroundModeElement = 22;
constexpr short kSurroundBusGroupElement = 237;
constexpr short kMixTypeElement = 28;

const QString kPairAddress = QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair");
const QString kPairModeAddress = QStringLiteral("00kSetupPairMode/kPairMode");

// Four-part equaliser address of one parameter name: every kind for the lower bands, mixes and
// stereo masters only for the upper ones.
QString eqAddress(const QString &param, bool upper)
{
    if (upper)
        return QStringLiteral("FEkInputEQ;18FEkMixEQ/%1;08FEkMatrixEQ;04FEkStereoEQ/%1").arg(param);
    return QStringLiteral("FEkInputEQ/%1;18FEkMixEQ/%1;08FEkMatrixEQ/%1;04FEkStereoEQ/%1").arg(param);
}

// A nonzero u selects band 8 and the upper address form; zero selects band 4 and the lower form.
QString eqG4Address(int u) { return eqAddress(u ? QStringLiteral("kEQ8G") : QStringLiteral("kEQ4G"), u != 0); }
QString eqG4LpfAddress(int u) { return eqAddress(u ? QStringLiteral("kEQ8LPFOn") : QStringLiteral("kEQ4LPFOn"), u != 0); }
// Same rule for the first band: a nonzero u gives kEQ5G on the upper form, and zero gives kEQ1G.
QString eqG1Address(int u) { return eqAddress(u ? QStringLiteral("kEQ5G") : QStringLiteral("kEQ1G"), u != 0); }
// The filter switch of band 1 has one fixed lower-form address. lowerEQTypeChanged uses it
// whatever the upper mode is.
const QString kEqG1HpfAddress = QStringLiteral("FEkInputEQ/kEQ1HPFOn;18FEkMixEQ/kEQ1HPFOn;08FEkMatrixEQ/kEQ1HPFOn;04FEkStereoEQ/kEQ1HPFOn");

// Send i is addressed by its odd mix number n = 2i + 1. For example, i = 0 gives kMix1Level and i
// = 4 gives kMix9Level. Only i < 4 also carries the mix-to-matrix and stereo-to-matrix level
// parts.
QString mixSendAddress(int i)
{
    const int n = 2 * i + 1;
    if (i < 4)
        return QStringLiteral("FEkInputToMix/kMix%1Level;18FEkMixToMatrixLevel/kToMatrix%1Level;08FE;"
                              "04FEkStereoToMatrixLevel/kToMatrix%1Level")
            .arg(n);
    return QStringLiteral("FEkInputToMix/kMix%1Level;18FE;08FE;04FE").arg(n);
}

QString mixPanAddress(int i)
{
    // Both mix numbers of the pair are zero-padded to two digits and joined. For example, i = 0
    // gives "0102" and i = 5 gives "1112".
    const QString pair = QStringLiteral("%1%2").arg(2 * i + 1, 2, 10, QLatin1Char('0')).arg(2 * i + 2, 2, 10, QLatin1Char('0'));
    // As with levels, only the first four pairs also address the matrix pans of mixes and stereo
    // masters.
    if (i < 4)
        return QStringLiteral("FEkInputToMixPan/kMix%1Pan;18FEkMixToMatrixPan/kToMatrixPan%1;08FE;"
                              "04FEkStereoToMatrixPan/kToMatrixPan%1")
            .arg(pair);
    return QStringLiteral("FEkInputToMixPan/kMix%1Pan").arg(pair);
}

// Accepts a null widget, because optional members such as m_secondSendGroup are passed in the same
// list as fixed ones.
void setShown(QWidget *w, bool shown)
{
    if (w)
        w->setVisible(shown);
}

void setTextColour(QWidget *w, const QColor &colour)
{
    // Both colour roles are set, so the colour takes effect whether the widget paints with
    // WindowText or with Text.
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    w->setPalette(palette);
}

// Holds the memory API's lock for a scope.
class ApiLock
{
public:
    // Locks on construction and unlocks on destruction, so every return path of the holding scope
    // releases the lock.
    explicit ApiLock(IMemAPI *api) : m_api(api) { m_api->MAPI_lock(true); }
    ~ApiLock() { m_api->MAPI_lock(false); }

private:
    // Copying is disabled because a copy would unlock a second time when it was destroyed.
    Q_DISABLE_COPY(ApiLock)
    IMemAPI *m_api;
};

} // namespace

// Maps a channel to its kind by block. 0–47 are inputs, 48–55 stereo inputs, 56–63 effect returns,
// 64–87 mixes, 88–95 matrices and 96–100 stereo masters. Anything above 100 gives 0, which
// kindElements rejects. For example, channel 90 is kMatrix.
unsigned selectedChannel::setMask(unsigned channel)
{
    if (channel < 48)
        return kInput;
    if (channel < 56)
        return kStereoInput;
    if (channel < 64)
        return kEffectReturn;
    if (channel < 88)
        return kMix;
    if (channel < 96)
        return kMatrix;
    if (channel <= 100)
        return kStereo;
    return 0;
}

int selectedChannel::currentChannel() const
{
    // Before postInitialize has created the notifier, this returns channel 0.
    return m_channelNotifier ? m_channelNotifier->cachedValue() : 0;
}

// Reads one value at an address for any channel without rebinding the window. A temporary notifier
// is bound, read once and disconnected. A missing API or a failed connection yields 0, which
// cannot be told apart from a stored 0.
int selectedChannel::readAt(const QString &address, int channel)
{
    IMemAPI *api = memapi();
    if (!api)
        return 0;
    CSimpleNotifier probe;
    probe.setNamedAddress(address);
    api->MAPI_assignServerChannel(&probe, channel);
    const int value = probe.isConnected() ? api->MAPI_getIndParam(probe.element, probe.param, probe.channel, false) : 0;
    probe.disconnectMemAPI();
    return value;
}

void selectedChannel::initLogic()
{
    // Keeps the label's original font so that pairModeUpdate always fits each new label starting
    // from the same size.
    m_channelLabelFont = ch_label->font();
    connect(eqFlat, &QAbstractButton::clicked, this, &selectedChannel::resetEQ);
    connect(HADial, &C48VDial::enabledUpdate, this, &selectedChannel::haGainEnabledChange);

    using Rule = NSPatchCommon::CSearchablePopup::searchCriteria;
    const QString slotIn = QStringLiteral("kPatchInSlotOutSrc/kSlotOut%1");
    const QString d2trIn = QStringLiteral("kPatchInD2trSrc/kD2trOut");
    const QString slotOut = QStringLiteral("kPatchOutSlotOutSrc/kSlotOut%1");
    const QString effectOut = QStringLiteral("kPatchOutEffectSrc/kEffectIn%1");
    const QString d2trOut = QStringLiteral("kPatchOutD2trSrc/kD2trOut");
    // The order of these six entries fixes the m_searchPopups indices used later: 0 direct out, 1
    // insert-out input side, 2 insert-out output side, 3 and 4 the two output patches, 5
    // insert-in. insertInPopup gets a searcher with no rules.
    const std::array<std::pair<CPopup *, std::vector<Rule>>, 6> popups{{
        {faderDirectPopup, {{123, 0, 16, 4, slotIn, 37}, {126, 0, 1, 6, d2trIn, 37}}},
        {insertOutInPopup,
         {{123, 0, 16, 4, slotIn, 93},
          {124, 0, 2, 8, QStringLiteral("kPatchInEffectSrc/kEffectIn%1"), 25},
          {125, 0, 1, 12, QStringLiteral("kPatchInGEQSrc/kGEQIn"), 1},
          {126, 0, 1, 6, d2trIn, 93}}},
        {insertOutOutPopup,
         {{130, 0, 16, 4, slotOut, 85},
          {131, 0, 2, 8, effectOut, 17},
          {132, 0, 1, 12, QStringLiteral("kPatchOutGEQSrc/kGEQIn"), -7},
          {133, 0, 1, 6, d2trOut, 85}}},
        {csOutPatchPopup, {{130, 0, 16, 4, slotOut, -63}, {131, 0, 2, 8, effectOut, -63}, {133, 0, 1, 6, d2trOut, -63}}},
        {csOutPatch2Popup, {{130, 0, 16, 4, slotOut, -63}, {133, 0, 1, 6, d2trOut, -63}}},
        {insertInPopup, {}},
    }};
    for (std::size_t i = 0; i < popups.size(); ++i) {
        auto *search = new NSPatchCommon::CSearchablePopup(this);
        search->setPopup(popups[i].first);
        // Each rule passes, in order: element, first parameter, parameter count, channel count,
        // name pattern and offset.
        for (const Rule &r : popups[i].second)
            search->appendSearchRule(r.element, r.firstParameter, r.parameterCount, r.channelCount, r.name, r.offset);
        m_searchPopups[i] = search;
    }
    // All four lists report creation here, but handle_popupListsCreated trims only the two output
    // patch popups.
    for (CPopup *p : {insertOutInPopup, insertOutOutPopup, csOutPatchPopup, csOutPatch2Popup})
        connect(p, &CPopup::dynamicListCreated, this, &selectedChannel::handle_popupListsCreated);
    connect(csInPatchPopup, &CPopup::dynamicListCreated, this, &selectedChannel::trimInputPatchList);

    for (CPopup *p : {channelSelectPopup, csInPatchPopup, csOutPatchPopup, csOutPatch2Popup, insertInPopup,
                      insertOutOutPopup, insertOutInPopup, faderDirectPopup, insertPosPopup, compKeyInPopup,
                      gateFilterTypePopup, gateSourcePopup}) {
        QFont f = font();
        f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
        f.setPointSize(8);
        p->setFont(f);
    }
}

// Must run after initLogic, because it connects the searchers built there. A second call returns
// at once, since m_channelNotifier is already set.
void selectedChannel::postInitialize(int)
{
    IMemAPI *api = memapi();
    if (!api || m_channelNotifier)
        return;
    m_channelNotifier = new CValueRangeProxy(this, "channelNotifier");
    // The range 0–100 matches the last channel that setMask still maps to a kind.
    m_channelNotifier->setRange(0, 100);
    CSimpleNotifier::Create(*api, this, QStringLiteral("00kBackupKeySelect/kKeySelectSelCh"), 0,
                            SLOT(handle_channelChanged(int)), m_channelNotifier);
    // In locked mode the channel proxy leaves active mode, and the library and cue buttons are
    // disabled.
    if (isLocked()) {
        m_channelNotifier->disableActiveMode();
        for (QWidget *w : std::initializer_list<QWidget *>{csLibraryButton, eqLibraryButton, compLibraryButton,
                                                           gateLibraryButton, gateCue})
            w->setEnabled(false);
    }
    // These two connections bind the channel popup and the notifier in both directions, so a
    // selection from either side reaches the other.
    connect(m_channelNotifier, &CSimpleNotifier::valueChanged, channelSelectPopup, &CPopup::setSelection);
    connect(channelSelectPopup, qOverload<int>(&CPopup::selectionChanged), m_channelNotifier, &CSimpleNotifier::setValue);
    connect(ChannelPrev, &QAbstractButton::pressed, m_channelNotifier, &CValueRangeProxy::decValue);
    connect(ChannelNext, &QAbstractButton::pressed, m_channelNotifier, &CValueRangeProxy::incValue);

    TNameObserver::CreateAndConnect(customname_display,
                                    QStringLiteral("FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;"
                                                   "08FEkNameMatrixModule/kNameShort;04FEkNameStereoOutModule/kNameShort"),
                                    false);

    CSimpleNotifier::Create(*api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEQUpper"), -1, SLOT(upperModeChanged(int)));
    CSimpleNotifier::Create(*api, this,
                            QStringLiteral("FEkInputComp/kCompType;18FEkMixComp/kCompType;08FEkMatrixComp/kCompType;"
                                           "04FEkStereoComp/kCompType"),
                            0, SLOT(compModeChanged(int)));
    CSimpleNotifier::Create(*api, this, kPairAddress, -1, SLOT(handle_pairModeChange(int)));
    // The slot order of m_eqTypeNotifiers matters. Slots 0 and 1 hold the lower types of bands 4
    // and 1, and slots 2 and 3 the upper types of bands 5 and 8. setEightBand picks slots 3 and 2
    // in upper mode, and 0 and 1 otherwise.
    m_eqTypeNotifiers[0] = CSimpleNotifier::Create(*api, this, eqAddress(QStringLiteral("kEQ4Type"), false), 0,
                                                   SLOT(upperEQTypeChanged(int)));
    m_eqTypeNotifiers[1] = CSimpleNotifier::Create(*api, this, eqAddress(QStringLiteral("kEQ1Type"), false), 0,
                                                   SLOT(lowerEQTypeChanged(int)));
    m_eqTypeNotifiers[2] = CSimpleNotifier::Create(*api, this, eqAddress(QStringLiteral("kEQ5Type"), true), 0,
                                                   SLOT(lowerEQTypeChanged(int)));
    m_eqTypeNotifiers[3] = CSimpleNotifier::Create(*api, this, eqAddress(QStringLiteral("kEQ8Type"), true), 0,
                                                   SLOT(upperEQTypeChanged(int)));
    CSimpleNotifier::Create(*api, this, QStringLiteral("00kSceneSurroundMode/kSurroundMode"), -1, SLOT(busModeChanged(int)));
    CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), -1, SLOT(busModeChanged(int)));
    for (int i = 0; i < 24; ++i) {
        // Mix numbers become two-digit upper-case hexadecimal prefixes. For example, i = 10 gives
        // "0A" and i = 23 gives "17".
        const QString code = QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
        // Any mix type change re-runs the send-dial enabling. Any mix or matrix pair change
        // resyncs the pair buttons and send cells.
        CSimpleNotifier::Create(*api, this, code + QStringLiteral("kMixType/kMixTypeFix"), -1, SLOT(busModeChanged(int)));
        CSimpleNotifier::Create(*api, this, code + QStringLiteral("kMixPair/kPair"), -1, SLOT(syncMixPairs()));
    }
    for (int i = 0; i < 8; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
        CSimpleNotifier::Create(*api, this, code + QStringLiteral("kMatrixPair/kPair"), -1, SLOT(syncMixPairs()));
    }
    CSimpleNotifier::Create(*api, this, QStringLiteral("FEkInputGate/kGateOn"), -1, SLOT(handleGateMeterOnOff(int)));
    CSimpleNotifier::Create(*api, this,
                            QStringLiteral("FEkInputComp/kCompOn;18FEkMixComp/kCompOn;08FEkMatrixComp/kCompOn;"
                                           "04FEkStereoComp/kCompOn"),
                            -1, SLOT(handleCompMeterOnOff(int)));
    connectDCA(api);
    connectMute(api);

    for (NSPatchCommon::CSearchablePopup *search : m_searchPopups) {
        search->connectMemAPI(api);
        search->setChannelServer(m_channelNotifier);
    }
    using namespace NSPatchCommon;
    csOutPatchPopup->setUserConfirmAction(new OutPatchIConfirmUserAction(api, this, m_searchPopups[3]));
    csOutPatch2Popup->setUserConfirmAction(new OutPatchIConfirmUserAction(api, this, m_searchPopups[4]));
    csInPatchPopup->setUserConfirmAction(new InPatchIConfirmUserAction(api, this, csInPatchPopup));
    faderDirectPopup->setUserConfirmAction(new DirectOutIConfirmUserAction(api, this, m_searchPopups[0]));
    insertOutInPopup->setUserConfirmAction(new InsertOutIConfirmUserAction(api, this, m_searchPopups[1]));
    insertOutOutPopup->setUserConfirmAction(new InsertOutIConfirmUserAction(api, this, m_searchPopups[2]));
    insertInPopup->setUserConfirmAction(new InsertInIConfirmUserAction(api, this, m_searchPopups[5]));

    // This notifier has no slot. It exists for its valueChanged signal, which rebuilds the channel
    // list when the pair mode changes.
    CSimpleNotifier *listMode = CSimpleNotifier::Create(*api, this, kPairModeAddress, 0, nullptr);
    connect(listMode, &CSimpleNotifier::valueChanged, channelSelectPopup, &CPopup::forceDynamicListRecreation);
    CSimpleNotifier::Create(*api, this, kPairModeAddress, 0, SLOT(pairModeUpdate()));

    // Lays the window out once for the initial channel; the argument is ignored.
    handle_channelChanged(-1);
}

// Coalesces bursts of channel changes. Only the first change since the last perform_channelChange
// posts work. Later ones just raise m_pendingChanges, which perform_channelChange resets to 0. The
// counter is touched only while the API lock is held.
void selectedChannel::handle_channelChanged(int)
{
    IMemAPI *api = memapi();
    if (!api)
        return;
    ApiLock lock(api);
    if (m_pendingChanges++ != 0)
        return;
    // The posted call acts only if its target really is this window class. Otherwise nothing runs.
    auto run = [](QObject *target) {
        if (auto *window = qobject_cast<selectedChannel *>(target))
            window->perform_channelChange();
    };
    // If the marshalling event cannot be posted, a queued invocation through the event loop is
    // used instead.
    if (!TMarshallEvent::post(new TMarshallEvent(this, TMarshallEvent::Call(run))))
        QMetaObject::invokeMethod(this, &selectedChannel::perform_channelChange, Qt::QueuedConnection);
}

void selectedChannel::perform_channelChange()
{
    IMemAPI *api = memapi();
    if (!api || !m_channelNotifier)
        return;
    ApiLock lock(api);
    m_pendingChanges = 0;
    ++m_channelChanges;
    const int c = currentChannel();
    // Open menus still describe the previous channel, so they are cancelled before anything is
    // rebound.
    cancelPopups();
    // The returned pair state of the new channel is needed further down for the balance decision.
    const bool paired = pairModeUpdate();
    const unsigned k = setMask(unsigned(c));
    const bool in = inputSide(k);
    const bool out = outputSide(k);

    // From here on, widgets are shown, hidden or enabled according to the new channel's kind.
    // Effect returns count as input side but lose the gate, direct out, insert, delay and
    // compressor.
    phaseOnOff->setEnabled(in);
    for (QWidget *w : {static_cast<QWidget *>(phaseLabel), static_cast<QWidget *>(hpfGroup),
                       static_cast<QWidget *>(hpfLabel), static_cast<QWidget *>(followPanText),
                       static_cast<QWidget *>(attGroup), m_secondSendGroup, static_cast<QWidget *>(HAGroup),
                       static_cast<QWidget *>(haGainLabel)})
        setShown(w, in);
    faderVari->setEnabled(in);
    faderFixed->setEnabled(in);

    const bool channelInput = k == kInput || k == kStereoInput;
    gateGroup->setVisible(channelInput);
    faderDirect->setEnabled(channelInput);
    faderDirectPopup->setEnabled(channelInput);

    insertGroup->setEnabled(k != kEffectReturn);
    for (QWidget *w : {static_cast<QWidget *>(insertText), static_cast<QWidget *>(delayGroup),
                       static_cast<QWidget *>(compGroup)})
        w->setVisible(k != kEffectReturn);

    // Inputs and mixes route to the stereo bus, so only they keep the to-stereo, centre and pan
    // controls.
    const bool toStereo = in || k == kMix;
    faderToStereo->setEnabled(toStereo);
    toStereoText->setVisible(toStereo);
    faderLCR->setEnabled(toStereo);
    csrEdit->setVisible(toStereo);
    csrText->setVisible(toStereo);
    setPan(toStereo);

    faderPre->setEnabled(k == kMix);
    insertPosPopup->setLabels(in ? QStringLiteral("PRE EQ;POST EQ;PRE DELAY;POST FADER")
                                 : QStringLiteral("PRE EQ;POST EQ;PRE FADER;POST ON"));
    setTextColour(ch_label, in ? QColor(165, 207, 211) : QColor(255, 150, 0));
    setTextColour(customname_display, in ? QColor(0, 255, 0) : QColor(255, 165, 165));

    // Both channels of a pair share the odd number, written as two lower-case hexadecimal digits.
    // For example, mix channels 70 and 71 have offsets 6 and 7, both giving "07"; mix channel 85
    // has offset 21, giving "15".
    const auto balanceCode = [](int offset) { return QStringLiteral("%1").arg(2 * (offset / 2) + 1, 2, 16, QLatin1Char('0')); };
    if (k == kMix)
        faderBalance->setNamedAddress(balanceCode(c - 64) + QStringLiteral("kMixBalance/kBalance"));
    else if (k == kMatrix)
        faderBalance->setNamedAddress(balanceCode(c - 88) + QStringLiteral("kMatrixBalance/kBalance"));
    else if (k == kStereo)
        faderBalance->setNamedAddress(balanceCode(c - 96) + QStringLiteral("kStereoBalance/kBalance"));
    // Balance is always shown for stereo masters, and for mixes and matrices only when paired. For
    // any other kind faderBalance keeps its previous address.
    setBalance(k == kStereo || ((k == kMix || k == kMatrix) && paired));

    eqUpper->setEnabled(k == kMix || k == kStereo);
    eqLower->setEnabled(k == kMix || k == kStereo);
    msdecodeGroup->setVisible(channelInput);
    m_firstSendGroup->setVisible(k != kMatrix);
    // 0 for input side, 1 for mixes, and 2 otherwise. The matrix case is hidden by the next line
    // anyway.
    matrixLabel->setValue(in ? 0 : k == kMix ? 1 : 2);
    matrixLabel->setVisible(k != kMatrix);
    mixPointGroup->setVisible(k == kMix || k == kStereo);

    // Pair buttons and send bindings are refreshed before setMixDialEnabled decides which send
    // pairs may be used.
    syncMixPairs();
    setMixDialEnabled(static_cast<unsigned short>(k));

    for (COnOffButton *dca : {dca_1, dca_2, dca_3, dca_4, dca_5, dca_6})
        dca->setVisible(in);
    stereoFader->setThumbImage(NS_Utilities::loadPixmap(k == kStereo ? QStringLiteral("kalo_slch_skb_red.png")
                                                                    : QStringLiteral("kalo_slch_skb.png")));
    stereoFader->update();
    compLinkGroupOut->setVisible(out);
    compLinkGroup->setVisible(in);
    syncEQBand(k == kMix || k == kStereo);
    // The last searcher (insert in, which has no rules) is skipped here.
    for (std::size_t i = 0; i + 1 < m_searchPopups.size(); ++i)
        m_searchPopups[i]->syncPopup(c);

    // Rebinding the window's own controls to the channel comes after the popup sync. The head-amp
    // state is therefore read afterwards, from the rebound dial.
    api->MAPI_assignServer(this, c);

    haGainEnabledChange(HADial->isEnabled());
    syncIOLabel(in);
    csInPatchPopup->setVisible(in);
    csOutPatchPopup->setVisible(k == kMix);
    csOutPatch2Popup->setVisible(k == kMatrix || k == kStereo);
    syncPrePostPoint(static_cast<unsigned short>(k));

    eqLinkGroupOut->setVisible(out);
    eqLinkGroup->setVisible(in);
    // Mixes and stereo masters show EQ link buttons 1–6 and hide 7 and 8. Matrices show only 7 and
    // 8.
    if (out) {
        const bool sixLinks = k == kMix || k == kStereo;
        for (COnOffButton *b : {elink_1Out, elink_2Out, elink_3Out, elink_4Out, elink_5Out, elink_6Out})
            b->setVisible(sixLinks);
        elink_7Out->setVisible(!sixLinks);
        elink_8Out->setVisible(!sixLinks);
    }
    eqHPF->setVisible(out);

    // The two output patch lists are rebuilt with updates blocked. handle_popupListsCreated then
    // trims them for the new kind.
    for (std::size_t i : {std::size_t(3), std::size_t(4)}) {
        m_searchPopups[i]->blockUpdates(true);
        m_searchPopups[i]->popup()->forceDynamicListRecreation(1);
        m_searchPopups[i]->blockUpdates(false);
    }
    // The gate filter type is read only for input-side channels.
    if (in)
        filterModeChanged(api->MAPI_getIndParam(kGateElement, kGateFilterType, short(c), false));
}

void selectedChannel::cancelPopups()
{
    for (CPopup *p : findChildren<CPopup *>())
        p->cancel();
}

// An existing binding is dropped first. The new address is then bound to the current channel and
// processed at once.
void selectedChannel::setConnection(TMemProxy &proxy, const QString &address)
{
    if (proxy.isConnected())
        proxy.disconnectMemAPI();
    proxy.setNamedAddress(address);
    if (IMemAPI *api = memapi())
        api->MAPI_assignServerChannel(&proxy, currentChannel());
    proxy.process(nullptr, 0, 0);
}

// Builds the labels of a key-source popup: six fixed entries, followed by the channel's own block.
// For example, channel 10 unpaired lists CH9–CH16. Paired, it alternates CH5/CH29 through
// CH8/CH32. Mix 80 lists MIX13–MIX24. Channel 100 gets only the six fixed entries.
void selectedChannel::setSourcePopup(CPopup *popup, unsigned c, bool pairMode)
{
    QString labels = QStringLiteral("SELF PRE EQ;SELF POST EQ;MIX21 OUT;MIX22 OUT;MIX23 OUT;MIX24 OUT");
    const auto add = [&labels](const QString &text) { labels += QLatin1Char(';') + text; };
    if (c < 48 && !pairMode) {
        for (unsigned n = c / 8 * 8 + 1; n <= c / 8 * 8 + 8; ++n)
            add(QStringLiteral("CH%1 POST EQ").arg(n));
    } else if (c < 48) {
        for (unsigned i = 0; i < 4; ++i) {
            add(QStringLiteral("CH%1 POST EQ").arg(4 * (c / 8) + i + 1));
            add(QStringLiteral("CH%1 POST EQ").arg(4 * (c / 8) + i + 25));
        }
    } else if (c < 64) {
        for (int n = 1; n <= 4; ++n) {
            add(QStringLiteral("STIN%1L POST EQ").arg(n));
            add(QStringLiteral("STIN%1R POST EQ").arg(n));
        }
    } else if (c < 88) {
        for (unsigned n = 12 * ((c - 64) / 12) + 1; n <= 12 * ((c - 64) / 12) + 12; ++n)
            add(QStringLiteral("MIX%1 POST EQ").arg(n));
    } else if (c < 100) {
        for (int n = 1; n <= 8; ++n)
            add(QStringLiteral("MTRX%1 POST EQ").arg(n));
        for (const char *st : {"ST AL", "ST AR", "ST BL", "ST BR"})
            add(QStringLiteral("%1 POST EQ").arg(QLatin1String(st)));
    }
    popup->setLabels(labels);
}

void selectedChannel::syncIOLabel(bool in)
{
    io_patchLabel->setValue(in ? 0 : 1);
    insertOutInPopup->setVisible(in);
    insertOutOutPopup->setVisible(!in);
}

void selectedChannel::trimInputPatchList()
{
    // Removal goes by position: the graphic-equaliser outputs are taken out once per built list,
    // not at every channel change (which would take twelve further sources each time).
    csInPatchPopup->removeMenuRange(137, 148);
}

// Input-side channels show the pre/post selector at value 0 and hide prePostOn and postPoint.
// Mixes show it at 1 and hide preEq and pointPreFader. Matrices and stereo masters hide the
// selector.
void selectedChannel::syncPrePostPoint(unsigned short kind)
{
    if (inputSide(kind)) {
        mixPrePostPoint->setVisible(true);
        mixPrePostPoint->setValue(0);
        prePostOn->setVisible(false);
        postPoint->setVisible(false);
    } else if (kind == kMix) {
        mixPrePostPoint->setVisible(true);
        mixPrePostPoint->setValue(1);
        preEq->setVisible(false);
        pointPreFader->setVisible(false);
    } else {
        mixPrePostPoint->setVisible(false);
    }
}

// Removal goes by position, highest range first, so earlier positions stay valid until they are
// removed. Matrices and stereo masters also lose positions 121–136.
void selectedChannel::handle_popupListsCreated(CPopup *p)
{
    if (!m_channelNotifier || (p != csOutPatchPopup && p != csOutPatch2Popup))
        return;
    p->removeMenuRange(155, 158);
    p->removeMenuRange(137, 148);
    const unsigned k = setMask(unsigned(currentChannel()));
    if (k == kMatrix || k == kStereo)
        p->removeMenuRange(121, 136);
    p->removeMenuRange(1, 56);
}

// --- equaliser, dynamics and groups ---

int selectedChannel::upperMode() const
{
    // The upper-band mode counts only for mixes and stereo masters, and it is 1 exactly when the
    // global parameter is nonzero.
    IMemAPI *api = memapi();
    const unsigned k = setMask(unsigned(currentChannel()));
    if (!api || (k != kMix && k != kStereo))
        return 0;
    return api->MAPI_getIndParam(kEqUpperElement, kEqUpperParameter, 0, false) != 0 ? 1 : 0;
}

void selectedChannel::upperModeChanged(int v)
{
    const int c = currentChannel();
    // Acts only for channels 64–87 and 96–99. Other channels keep their current band binding.
    if ((c >= 64 && c <= 87) || (c >= 96 && c <= 99))
        setEightBand(v == 1);
}

void selectedChannel::syncEQBand(bool outputWithUpper)
{
    IMemAPI *api = memapi();
    // Eight-band mode requires an output kind that has upper bands, an API, and a nonzero upper
    // setting. Anything else binds the lower bands.
    setEightBand(outputWithUpper && api && api->MAPI_getIndParam(kEqUpperElement, kEqUpperParameter, 0, false) != 0);
}

void selectedChannel::setEightBand(bool upper)
{
    // For example, in upper mode Q and frequency bind bands 5–8 and gains bind bands 5–7. The
    // fourth gain is bound separately by upperEQTypeChanged, according to its filter type.
    const int first = upper ? 5 : 1;
    const std::array<CDial *, 4> q{eqQ_1, eqQ_2, eqQ_3, eqQ_4};
    const std::array<CDial *, 4> f{eqF_1, eqF_2, eqF_3, eqF_4};
    const std::array<CDial *, 3> g{eqG_1, eqG_2, eqG_3};
    for (int i = 0; i < 4; ++i) {
        setConnection(*q[i], eqAddress(QStringLiteral("kEQ%1Q").arg(first + i), upper));
        setConnection(*f[i], eqAddress(QStringLiteral("kEQ%1F").arg(first + i), upper));
        if (i < 3)
            setConnection(*g[i], eqAddress(QStringLiteral("kEQ%1G").arg(first + i), upper));
    }
    const QString lowType = QStringLiteral("kEQ%1Type").arg(first);
    const QString highType = QStringLiteral("kEQ%1Type").arg(first + 3);
    setConnection(*eqShelfLow, eqAddress(lowType, upper));
    setConnection(*eqShelfHigh, eqAddress(highType, upper));
    // The low-pass and high-pass switches share the type addresses of the highest and lowest band.
    // In lower mode the high-pass address leaves out the input part's parameter.
    setConnection(*eqLPF, eqAddress(highType, upper));
    setConnection(*eqHPF, upper ? eqAddress(lowType, true)
                                : QStringLiteral("FEkInputEQ;18FEkMixEQ/%1;08FEkMatrixEQ/%1;04FEkStereoEQ/%1").arg(lowType));
    CSimpleNotifier *high = m_eqTypeNotifiers[upper ? 3 : 0];
    CSimpleNotifier *low = m_eqTypeNotifiers[upper ? 2 : 1];
    // The type handlers are re-run with the current values, so the first and fourth gain dials
    // follow the newly bound bands.
    if (high && low) {
        upperEQTypeChanged(high->getValue());
        lowerEQTypeChanged(low->getValue());
    }
}

void selectedChannel::upperEQTypeChanged(int type)
{
    const int u = upperMode();
    // Only types 0–2 change anything. Q is enabled only for type 0, and type 2 moves the gain dial
    // to the filter on/off address in alternate mode. Other values keep the binding but still
    // re-emit the value.
    if (type >= 0 && type <= 2) {
        eqQ_4->setEnabled(type == 0);
        eqQ_4Display->setEnabled(type == 0);
        setConnection(*eqG_4, type == 2 ? eqG4LpfAddress(u) : eqG4Address(u));
        eqG_4->changeAltAddressMode(type == 2);
    }
    eqG_4->emitValueChanges(true);
}

void selectedChannel::lowerEQTypeChanged(int type)
{
    const int u = upperMode();
    if (type >= 0 && type <= 2) {
        eqQ_1->setEnabled(type == 0);
        eqQ_1Display->setEnabled(type == 0);
        setConnection(*eqG_1, type == 2 ? kEqG1HpfAddress : eqG1Address(u));
        eqG_1->changeAltAddressMode(type == 2);
    }
    eqG_1->emitValueChanges(true);
}

void selectedChannel::resetEQ()
{
    // The answer is for the channel shown when asking: a channel change while the question is
    // open (the console selects another one) cancels it.
    const int asked = currentChannel();
    // The window may be destroyed while the modal question is open; the guard catches that.
    const QPointer<selectedChannel> self(this);
    const QMessageBox::StandardButton answer = NS_Utilities::userDialogs()->question(
        this, tr("Confirmation"), tr("Reset EQ Gains?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
        QMessageBox::No);
    if (!self || answer != QMessageBox::Yes)
        return;
    IMemAPI *api = memapi();
    KindElements e{};
    if (!api || currentChannel() != asked || !kindElements(setMask(unsigned(asked)), &e))
        return;
    // Writes 1 to parameter 0 of the kind's EQ element at the block index. For example, mix
    // channel 70 writes element 66 at index 6.
    api->MAPI_setIndParam(e.eq, 0, short(asked - e.base), 1, api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
}

void selectedChannel::eqShelfLowEnabled(int v)
{
    // A shelf value of 0 enables the band's Q and displays; any other value disables them.
    for (QWidget *w : {static_cast<QWidget *>(eqQ_1), static_cast<QWidget *>(eqQ_1Display),
                       static_cast<QWidget *>(eqF_1Display)})
        w->setEnabled(v == 0);
}

void selectedChannel::eqShelfHighEnabled(int v)
{
    for (QWidget *w : {static_cast<QWidget *>(eqQ_4), static_cast<QWidget *>(eqQ_4Display),
                       static_cast<QWidget *>(eqF_4Display)})
        w->setEnabled(v == 0);
}

void selectedChannel::filterModeChanged(int mode)
{
    // The gate filter Q is shown only for filter mode 2.
    gateFIlterQ->setVisible(mode == 2);
    gateFilterQDisplay->setVisible(mode == 2);
}

void selectedChannel::compModeChanged(int type)
{
    // Compressor types 2 and 3 switch both dials to the other value tables and change the knee
    // display.
    const bool expander = type == 2 || type == 3;
    compGain->setTableId(expander ? 7 : 1000);
    compKnee->setTableId(expander ? 1001 : 8);
    kneeWidthDisplay->setValue(expander ? 1 : 0);
}

void selectedChannel::handleGateMeterOnOff(int v) { gateGRMeter->setEnabled(v != 0); }

void selectedChannel::handleCompMeterOnOff(int v) { compGRMeter->setEnabled(v != 0); }

void selectedChannel::haGainEnabledChange(bool enabled)
{
    HADisplay->setEnabled(enabled);
    QPalette palette = HADialBG->palette();
    // Background 0 is used while the head amp is enabled, and background 1 while it is disabled.
    palette.setBrush(QPalette::Window, m_headAmpBackgrounds[enabled ? 0 : 1]);
    HADialBG->setPalette(palette);
}

void selectedChannel::connectDCA(IMemAPI *api)
{
    for (COnOffButton *b : {dca_1, dca_2, dca_3, dca_4, dca_5, dca_6, dca_7, dca_8})
        connect(b, &QAbstractButton::clicked, this, &selectedChannel::syncDCAGroup);
    // Without an API the buttons are still connected, but m_dcaNotifier stays unset. syncGroup
    // then skips the undo save.
    if (api)
        m_dcaNotifier = CSimpleNotifier::Create(
            *api, this,
            QStringLiteral("FEkInputDCA/kDCAAssign;18FEkMixDCA/kDCAAssign;08FEkMatrixDCA/kDCAAssign;04FEkStereoDCA/kDCAAssign"),
            0, SLOT(DCAMuteGroupChanged(int)));
}

void selectedChannel::connectMute(IMemAPI *api)
{
    for (COnOffButton *b : {mute_1, mute_2, mute_3, mute_4, mute_5, mute_6, mute_7, mute_8})
        connect(b, &QAbstractButton::clicked, this, &selectedChannel::syncMuteGroup);
    if (api)
        m_muteNotifier = CSimpleNotifier::Create(
            *api, this,
            QStringLiteral("FEkInputMute/kMuteAssign;18FEkMixGroup/kMuteAssign;08FEkMatrixGroup/kMuteAssign;"
                           "04FEkStereoGroup/kMuteAssign"),
            0, SLOT(MuteGroupChanged(int)));
}

// Bit n of the mask checks button n + 1. For example, mask 5 checks buttons 1 and 3 and clears the
// rest.
void selectedChannel::DCAMuteGroupChanged(int mask)
{
    const std::array<COnOffButton *, 8> buttons{dca_1, dca_2, dca_3, dca_4, dca_5, dca_6, dca_7, dca_8};
    for (int n = 0; n < 8; ++n)
        buttons[n]->setChecked((mask >> n) & 1);
}

void selectedChannel::MuteGroupChanged(int mask)
{
    const std::array<COnOffButton *, 8> buttons{mute_1, mute_2, mute_3, mute_4, mute_5, mute_6, mute_7, mute_8};
    for (int n = 0; n < 8; ++n)
        buttons[n]->setChecked((mask >> n) & 1);
}

void selectedChannel::syncDCAGroup() { syncGroup({dca_1, dca_2, dca_3, dca_4, dca_5, dca_6, dca_7, dca_8}, m_dcaNotifier, true); }

void selectedChannel::syncMuteGroup()
{
    syncGroup({mute_1, mute_2, mute_3, mute_4, mute_5, mute_6, mute_7, mute_8}, m_muteNotifier, false);
}

// Builds the mask back from the buttons, the reverse of the changed handlers. For example, buttons
// 2 and 8 checked give 2 + 128 = 130. For a channel with kind 0 nothing is written.
void selectedChannel::syncGroup(const std::array<COnOffButton *, 8> &buttons, CSimpleNotifier *notifier, bool dca)
{
    int mask = 0;
    for (int n = 0; n < 8; ++n)
        if (buttons[n]->isChecked())
            mask |= 1 << n;
    IMemAPI *api = memapi();
    const int c = currentChannel();
    KindElements e{};
    if (!api || !kindElements(setMask(unsigned(c)), &e))
        return;
    // The old value is saved for undo before the write.
    if (notifier)
        api->MAPI_save4undo(notifier);
    api->MAPI_setIndParam(dca ? e.dca : e.mute, 0, short(c - e.base), mask, api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
}

// --- pairing and send cells ---

QWidget *selectedChannel::channel2pairButton(int n) const
{
    // Two channels share one pair button. For example, n = 5 gives button index 2. Non-button
    // entries yield null.
    const int i = n / 2;
    if (n < 0 || i >= m_pairButtons.size())
        return nullptr;
    return qobject_cast<COnOffButton *>(m_pairButtons.at(i));
}

// Returns the odd channel number of the button's pair, so button index 2 gives 5. -1 means null or
// an unknown object.
int selectedChannel::pairButton2Channel(const QObject *o) const
{
    for (int i = 0; o && i < m_pairButtons.size(); ++i)
        if (m_pairButtons.at(i) == o)
            return 2 * i + 1;
    return -1;
}

void selectedChannel::handle_pairModeChange(int v)
{
    pair_button->setChecked(v == 1);
    if (!memapi())
        return;
    const unsigned k = setMask(unsigned(currentChannel()));
    // Same balance rule as in perform_channelChange, using the new value instead of a fresh read.
    setBalance(k == kStereo || ((k == kMix || k == kMatrix) && v != 0));
}

bool selectedChannel::pairModeUpdate()
{
    IMemAPI *api = memapi();
    if (!api)
        return false;
    const int c = currentChannel();
    // The pair mode is one global setting, read at channel 0. The paired flag below is read per
    // channel.
    const bool pairMode = readAt(kPairModeAddress, 0) != 0;
    QString label;
    api->MAPI_getDisplayStringForValue(0, 23, &label, nullptr, c, pairMode ? 1 : 0, 0, 0);
    label = NS_Widgets::displayText(label);
    // The label is fitted to the label's current width, starting from the font saved in initLogic.
    ch_label->setFont(NS_Widgets::fittedFont(m_channelLabelFont, label, ch_label->contentsRect().width()));
    ch_label->setText(label);
    const bool paired = readAt(kPairAddress, c) == 1;
    pair_button->setChecked(paired);
    // Rebuilding the labels changes the popup's text, so the current selection's text is
    // re-applied afterwards.
    for (CPopup *p : {gateSourcePopup, compKeyInPopup}) {
        setSourcePopup(p, unsigned(c), pairMode);
        p->setSelectText(p->currentSelection(), false);
    }
    return paired;
}

void selectedChannel::setPan(bool show) { stereoGroup->setVisible(show); }

void selectedChannel::setBalance(bool show)
{
    balanceGroup->setVisible(show);
    // Emits the balance value again so dependent displays refresh.
    faderBalance->triggerEmitValueChanged(false);
    balanceText->setVisible(show);
}

void selectedChannel::syncMixPairs()
{
    const unsigned k = setMask(unsigned(currentChannel()));
    QString address;
    int pairs = 1;
    // Input-side channels show 12 mix pairs, and mixes and stereo masters show 4 matrix pairs.
    // Matrices get an empty address and one pass, which clears the first button and cell.
    if (inputSide(k)) {
        address = QStringLiteral("FEkMixPair/kPair");
        pairs = 12;
    } else if (k == kMix || k == kStereo) {
        address = QStringLiteral("FEkMatrixPair/kPair");
        pairs = 4;
    }
    for (int i = 0; i < pairs; ++i) {
        // Each pair uses the first of its two cells, and reads the pair flag at that channel
        // index. For example, pair i = 1 uses cell 2.
        const int j = 2 * i;
        const bool paired = !address.isEmpty() && readAt(address, j) == 1;
        if (i < m_pairButtons.size())
            if (auto *button = qobject_cast<COnOffButton *>(m_pairButtons.at(i)))
                button->setChecked(paired);
        if (j >= m_sendCells.size())
            continue;
        QWidget *cell = m_sendCells.at(j);
        const QList<CDial *> dials = cell->findChildren<CDial *>();
        const QList<CLabelDisplay *> displays = cell->findChildren<CLabelDisplay *>();
        // Only a cell with exactly one dial and one display is rebound. A paired cell drives the
        // pair's pan address on table 2, and its display is made read-only. For example, pair 1
        // binds kMix0304Pan instead of kMix3Level.
        if (dials.size() == 1 && displays.size() == 1) {
            CDial *dial = dials.first();
            setConnection(*dial, paired ? mixPanAddress(i) : mixSendAddress(i));
            dial->setTableId(paired ? 2 : 3);
            dial->emitValueChanges(true);
            dial->setCombinedImage(NS_Utilities::loadPixmap(paired ? QStringLiteral("kalo_slch_knb_center_eq_71plusdisabled.png")
                                                                   : QStringLiteral("kalo_slch_knb_mix_left.png")));
            displays.first()->setEditable(!paired);
        }
        if (auto *state = cell->findChild<StateDisplayWidget *>())
            state->setValue(paired ? 1 : 0);
    }
}

void selectedChannel::setMixPairEnabled(const QList<QWidget *> &cells, unsigned char j, bool on)
{
    // Needs both cells of the pair. For example, j = 2 affects cells 2 and 3 and their buttons
    // preButton_3 and preButton_4.
    if (j + 1 >= cells.size())
        return;
    for (int cell = j; cell <= j + 1; ++cell) {
        if (auto *state = cells.at(cell)->findChild<StateDisplayWidget *>())
            state->setVisible(on);
        if (auto *pre = cells.at(cell)->findChild<QWidget *>(QStringLiteral("preButton_%1").arg(cell + 1)))
            pre->setEnabled(on);
    }
}

void selectedChannel::setMixDialEnabled(unsigned short kind)
{
    // Output-side kinds always enable every send pair. Input-side kinds disable a pair whose bus
    // type is 1 or 2.
    for (int j = 0; j < m_sendCells.size(); j += 2) {
        bool on = true;
        if (inputSide(kind)) {
            const int type = getMixBusType(static_cast<unsigned char>(j));
            on = type != 1 && type != 2;
        }
        setMixPairEnabled(m_sendCells, static_cast<unsigned char>(j), on);
    }
}

int selectedChannel::getMixBusType(unsigned char mix, unsigned char *surroundMode)
{
    IMemAPI *api = memapi();
    if (!api)
        return 0;
    // Surround modes 1, 2 and 3 reserve 4, 6 and 7 buses, starting at bus 0 or 8. For example,
    // mode 2 with a nonzero group makes buses 8–13 return 2. Other buses fall through to their
    // stored type.
    const int s = api->MAPI_getIndParam(kSurroundModeElement, 0, 0, false);
    if (s >= 1 && s <= 3) {
        if (surroundMode)
            *surroundMode = static_cast<unsigned char>(s);
        const int buses = s == 1 ? 4 : s == 2 ? 6 : 7;
        const int first = api->MAPI_getIndParam(kSurroundBusGroupElement, 0, 0, false) == 0 ? 0 : 8;
        if (mix >= first && mix < first + buses)
            return 2;
    } else if (s == 0) {
        if (surroundMode)
            *surroundMode = 0;
    } else {
        // A surround mode outside 0–3 returns 0 and leaves surroundMode unwritten.
        return 0;
    }
    return api->MAPI_getIndParam(kMixTypeElement, 0, mix, false);
}

// The argument is ignored: any surround or mix type change recomputes the send enabling from the
// current channel's kind.
void selectedChannel::busModeChanged(int) { setMixDialEnabled(static_cast<unsigned short>(setMask(unsigned(currentChannel())))); }

} // namespace NSSelectedChannel
