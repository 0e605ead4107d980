// NSMixer::MixerIEditorExtensions and MixerAddOn: the bus-type and surround labels, binding and the add-on's editor record.
#include "strips/mixer/mixeraddon.h"

#include "memapi/csimplenotifier.h"

#include <QtCore/QTimer>

namespace NSMixer {

using namespace NSStrips;

MixerIEditorExtensions::MixerIEditorExtensions(IGenericEditorPluginInterface *owner, int count,
                                               const QString &caption, int first)
    : TStripWindow<MixerChannelStrip>(owner, count, caption, first)
{
}

MixerIEditorExtensions::~MixerIEditorExtensions() = default;

// The symbol is translated through a null-terminated two-entry query. The result is -1 when there
// is no memapi, when translation fails or finds no element, or when the read reports an error.
int MixerIEditorExtensions::read(const char *symbol, int channel) const
{
    IMemAPI *api = memapi();
    if (!api)
        return -1;
    IMemAPI::TSymbolQuery query[2] = {{symbol, -1, -1}, {nullptr, -1, -1}};
    if (api->MAPI_translateSymbolicNames(query) != S_OK || query[0].element < 0)
        return -1;
    HRes err = S_OK;
    const int value = api->MAPI_getIndParam(query[0].element, query[0].param, short(channel), false, &err);
    return err == S_OK ? value : -1;
}

// The surround mode is written to *mode before any checks. A failed read of -1 arrives as 255 and
// takes the "return 0" path. Mode 0 returns the bus's own type. Modes 1–3 return 2 for buses
// inside the surround run; a run with first 8 and count 6 covers buses 8–13.
int MixerIEditorExtensions::getMixBusType(unsigned char bus, unsigned char *mode) const
{
    const int surround = read("kSceneSurroundMode/kSurroundMode", 0);
    if (mode)
        *mode = (unsigned char)surround;
    const int type = read("kMixType/kMixTypeFix", bus);
    if (surround == 0)
        return type;
    if (surround < 1 || surround > 3)
        return 0;
    const SurroundRun run = surroundRun(surround, read("kSetupSurrBusGroup/kSurrBusGroup", 0));
    return bus >= run.first && bus < run.first + run.count ? 2 : type;
}

// Rows are modes 1–3 and columns are channels 0–6, so mode 2 with channel 3 shows "Rs". A null
// strip, or a mode or channel out of range, leaves the label untouched.
void MixerIEditorExtensions::setSurroundText(MixerChannelStrip *strip, unsigned char mode, unsigned char channel)
{
    static const char *const kTexts[3][7] = {{"L", "R", "C", "S", "C", "Bs", "LFE"},
                                             {"L", "R", "Ls", "Rs", "C", "LFE", "LFE"},
                                             {"L", "R", "Ls", "Rs", "C", "Bs", "LFE"}};
    if (!strip || mode < 1 || mode > 3 || channel > 6)
        return;
    strip->setVariText(tr(kTexts[mode - 1][channel]), QColor(255, 128, 0));
}

// Calls from other threads are dropped. Only the call that raises m_pending from 0 starts the 50
// ms timer; the rest of the burst just add to the count.
void MixerIEditorExtensions::surrModeChanged(int)
{
    if (QThread::currentThread() != thread())
        return;
    if (m_pending++ == 0)
        QTimer::singleShot(50, this, &MixerIEditorExtensions::handle_surrModeChanged);
}

// m_pending is cleared before the refresh, so a notification arriving afterwards starts a new
// timer. The bus number follows strip order, so strip k is read as bus k.
void MixerIEditorExtensions::handle_surrModeChanged()
{
    if (QThread::currentThread() != thread())
        return;
    m_pending = 0;
    ++m_refreshes;
    static const char *const kAssign[] = {"kSetupSurrBusAssign/kSurr31BusAssign",
                                          "kSetupSurrBusAssign/kSurr51BusAssign",
                                          "kSetupSurrBusAssign/kSurr61BusAssign"};
    const QColor white(255, 255, 255);
    int bus = 0;
    for (MixerChannelStrip *strip : stripsOf<MixerChannelStrip>(stripGroup())) {
        unsigned char mode = 0;
        switch (getMixBusType((unsigned char)bus, &mode)) {
        case 0:
            strip->setVariText(tr("VARI"), white);
            break;
        case 1:
            strip->setVariText(tr("FIXED"), white);
            break;
        case 2:
            if (mode >= 1 && mode <= 3) {
                // Assignments are stored per position 0–7. Bus 10 reads position 2, for example. A
                // failed read of -1 becomes 255, and setSurroundText ignores it.
                const int position = bus < 8 ? bus : bus - 8;
                setSurroundText(strip, mode, (unsigned char)read(kAssign[mode - 1], position));
            }
            break;
        default:
            break;
        }
        ++bus;
    }
}

// Every notifier calls surrModeChanged, so any of these changes sets off the coalesced refresh.
// The strips are bound only after the notifiers are created.
void MixerIEditorExtensions::bindWindow(IMemAPI &api)
{
    const char *const slot = SLOT(surrModeChanged(int));
    CSimpleNotifier::Create(api, this, QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0, slot);
    CSimpleNotifier::Create(api, this, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0, slot);
    for (int bus = 0; bus < 24; ++bus)
        CSimpleNotifier::Create(api, this, QStringLiteral("FEkMixType/kMixTypeFix"), bus, slot);
    // Each assignment address is prefixed with the position as two uppercase hex digits, in the
    // same form as the "00" prefixes above. Position 5 becomes
    // "05kSetupSurrBusAssign/kSurr31BusAssign".
    for (const char *parameter : {"kSetupSurrBusAssign/kSurr31BusAssign", "kSetupSurrBusAssign/kSurr51BusAssign",
                                  "kSetupSurrBusAssign/kSurr61BusAssign"})
        for (int position = 0; position < 8; ++position)
            CSimpleNotifier::Create(api, this,
                                    QStringLiteral("%1").arg(position, 2, 16, QLatin1Char('0')).toUpper()
                                        + QLatin1String(parameter),
                                    0, slot);
    EX_postInitializeHelper<MixerChannelStrip>(this, &api, 0, 1);
}

namespace {

using F = TGP_Information;
const EditorKind kKinds[] = {
    {"MIX", nullptr, "&Windows[/]MIX", 206, F::singleWindow | F::hideOnClose, "MIX_____"},
};

} // namespace

const QUuid MixerAddOn::guid = QUuid::fromString(QStringLiteral("{625E5D9D-92B3-403F-95A6-B115EEE0C540}"));

MixerAddOn::MixerAddOn() : CStripAddOn(guid, kKinds, 1) {}

// This is the only add-on here that checks the index. An invalid n returns nullptr with an error
// status, and no window or images are made.
QWidget *MixerAddOn::GP_create(int n, HRes *status)
{
    if (!validEditor(n)) {
        if (status)
            *status = HRes(0x80000008);
        return nullptr;
    }
    registerImages();
    auto *window = new MixerIEditorExtensions(this, 24, QStringLiteral("MIX"), 1);
    if (status)
        *status = S_OK;
    return window;
}

// The result is null when the widget is not a MixerIEditorExtensions, while status still reads
// S_OK.
IEditorExtensions *MixerAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<MixerIEditorExtensions *>(widget);
}

} // namespace NSMixer

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSMixer::MixerAddOn; }
