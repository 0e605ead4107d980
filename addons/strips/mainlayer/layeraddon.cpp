// NSMainLayer::LayerIEditorExtensions and LayerAddOn: binding, pairing and the add-on's editor records.
#include "strips/mainlayer/layeraddon.h"

#include "memapi/csimplenotifier.h"
#include "selectedchannel/common/patchconfirmation.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cpopup.h"

namespace NSMainLayer {

using namespace NSStrips;

// Each call of the lambda walks the strip group as it is at that moment and returns every strip's
// sends grid in group order.
LayerIEditorExtensions::LayerIEditorExtensions(IGenericEditorPluginInterface *owner, int count, const QString &caption,
                                               int first)
    : TStripWindow<CLayerChannel>(owner, count, caption, first)
{
    m_surround = new CSurroundWatch(this, [this] {
        QList<CCompositeAux *> sends;
        for (CLayerChannel *strip : stripsOf<CLayerChannel>(stripGroup()))
            sends.append(strip->sends());
        return sends;
    });
}

// m_pairing stays null until bindWindow runs, and deleting a null pointer does nothing.
LayerIEditorExtensions::~LayerIEditorExtensions()
{
    delete m_pairing;
    delete m_surround;
}

void LayerIEditorExtensions::bindWindow(IMemAPI &api)
{
    // Binding is zero-based: the window that starts at 1 binds from channel 0, and the one that
    // starts at 25 binds from channel 24.
    EX_postInitializeHelper<CLayerChannel>(this, &api, std::int16_t(firstNumber() - 1), 1);
    for (CLayerChannel *strip : stripsOf<CLayerChannel>(stripGroup())) {
        strip->sourcePopup()->setUserConfirmAction(
            new NSPatchCommon::InPatchIConfirmUserAction(&api, this, strip->sourcePopup()));
        QFont dot = font();
        dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
        dot.setPointSize(8);
        strip->numberLabel()->setFont(dot);
    }
    // The notifier is created only once, so binding again does not add a second pairing
    // subscription.
    if (!m_pairing)
        m_pairing = CSimpleNotifier::Create(api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                            SLOT(handle_pairingModeChange(int)));
    m_surround->bind(api);
}

// With no API bound, or an unchanged mode, nothing happens, so a first notification of 0 is
// ignored. Mode 1 binds every second channel: window 1 gives 0, 2, …, 46, and window 25 restarts
// at 1, giving 1, 3, …, 47. Any other mode binds consecutive channels from firstNumber() - 1.
void LayerIEditorExtensions::handle_pairingModeChange(int mode)
{
    if (!memapi() || mode == m_pairingMode)
        return;
    m_pairingMode = mode;
    int channel = firstNumber() - 1;
    int step = 1;
    if (mode == 1) {
        step = 2;
        if (channel > 23)
            channel = 1;
    }
    for (CLayerChannel *strip : stripsOf<CLayerChannel>(stripGroup())) {
        memapi()->MAPI_assignServer(strip, channel);
        channel = std::int16_t(channel + step);
    }
}

namespace {

using F = TGP_Information;
// GP_create looks up record n - 1, so editor numbers 1 and 2 map to these two rows. Only the first
// carries defaultWindow.
const EditorKind kKinds[] = {
    {"CH 1-24", "Ctrl+2", "&Windows[/]INPUT CH[/]CH 1-24", 101, F::singleWindow | F::hideOnClose | F::defaultWindow,
     "LAYER___"},
    {"CH25-48", "Ctrl+Alt+2", "&Windows[/]INPUT CH[/]CH25-48", 102, F::singleWindow | F::hideOnClose, "LAYER___"},
};

} // namespace

const QUuid LayerAddOn::guid = QUuid::fromString(QStringLiteral("{26A83D06-6359-4AEE-BD8E-1E48D9A5BE6B}"));

LayerAddOn::LayerAddOn() : CStripAddOn(guid, kKinds, int(std::size(kKinds))) {}

QWidget *LayerAddOn::GP_create(int n, HRes *status)
{
    // Only the two editors exist: any other number would make a window numbered past channel 48.
    if (!validEditor(n)) {
        if (status)
            *status = HRes(0x80000008);
        return nullptr;
    }
    registerImages();
    // For n = 1 the strips are numbered from 1, and for n = 2 from 24·2 − 23 = 25.
    auto *window = new LayerIEditorExtensions(this, 24, QString::fromLatin1(kKinds[n - 1].title), 24 * n - 23);
    if (status)
        *status = S_OK;
    return window;
}

IEditorExtensions *LayerAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    // The result is null for a widget that is not one of this add-on's windows, yet the status
    // still reports S_OK.
    return dynamic_cast<LayerIEditorExtensions *>(widget);
}

} // namespace NSMainLayer

// This is the exported entry point. Each call returns a new add-on object.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSMainLayer::LayerAddOn; }
