// NSSelectedChannelAddOn: the add-on object, its editor records, and the editor widget with its library buttons and pairing dialogs.
#include "selectedchanneladdon.h"

#include "selectedchannel/common/libhelper.h"

#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"

#include <QtCore/QVariant>

#include <new>

namespace NSSelectedChannelAddOn {

namespace {

// Publishes a selected-channel editor in two views and wires each window to library helpers and to
// the pairing editor of another add-on. Index 1 is the main view and index 2 the additional view,
// and GP_create builds a selectedChannelIEditorExtensions for either, locking the additional one
// and connecting its four library buttons and its pair buttons. A locked window saves and restores
// its channel in the window layout. The channel is read and written through channelNotifier, which
// gives 0 and drops writes while it is absent. showLib switches the channel and EQ helpers between
// input and output kinds by the current channel's set mask, and the pairing slots open the pairing
// editor through the client services, set its properties and run it.
constexpr int kEditorCount = 2;
constexpr int kMainView = 1;
constexpr int kAdditionalView = 2;

// Every status out-parameter may be null.
void setStatus(HRes *status, HRes value)
{
    if (status)
        *status = value;
}

} // namespace

// --- the add-on object ---

selectedChannelAddOn::selectedChannelAddOn() = default;
selectedChannelAddOn::~selectedChannelAddOn() = default;

HRes selectedChannelAddOn::GP_initialize(IMemAPI *, IClientServices *services)
{
    NSSelectedChannel::registerImages();
    // Kept for GP_create's library helpers and for opening the pairing editor.
    m_services = services;
    return S_OK;
}

int selectedChannelAddOn::GP_editorCount(HRes *status)
{
    setStatus(status, S_OK);
    return kEditorCount;
}

TGP_Information *selectedChannelAddOn::GP_inforamtion(int n, HRes *status)
{
    if (n != kMainView && n != kAdditionalView) {
        setStatus(status, E_FAIL);
        return nullptr;
    }
    // With nothrow, a failed allocation gives null and E_FAIL instead of throwing.
    auto *info = new (std::nothrow) TGP_Information;
    if (!info) {
        setStatus(status, E_FAIL);
        return nullptr;
    }
    info->classId = kSelectedChannelId.toUuid();
    info->title = new QString(QStringLiteral("Selected Channel"));
    info->sortKey1 = 300;
    // All flags start clear, and each view then sets only its own.
    info->flagBits = 0;
    if (n == kMainView) {
        info->accelerator = new QKeySequence(QStringLiteral("Ctrl+3"));
        info->menuPath = new QString(QStringLiteral("&Windows[/]Selected Channel[/]Main View"));
        // The second sort keys 300 and 301 keep the main view before the additional one.
        info->sortKey2 = 300;
        info->setFlag(TGP_Information::singleWindow, true);
        info->setFlag(TGP_Information::hideOnClose, true);
        info->setWindowControlId("SEL_CH__");
    } else {
        info->menuPath = new QString(QStringLiteral("&Windows[/]Selected Channel[/]Additional View"));
        info->sortKey2 = 301;
        info->setFlag(TGP_Information::separatorBefore, true);
    }
    setStatus(status, S_OK);
    return info;
}

QWidget *selectedChannelAddOn::GP_create(int n, HRes *status)
{
    // An editor number the add-on does not have makes no window, and that is no failure.
    setStatus(status, S_OK);
    if (n != kMainView && n != kAdditionalView)
        return nullptr;
    // Editor 2 makes the locked window.
    auto *w = new selectedChannelIEditorExtensions(n == kAdditionalView, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    using NSLibraryCommon::libHelper;
    // Only the channel and EQ helpers are kept, because showLib changes their kind; the gate and
    // compressor helpers keep their kind.
    w->setChLibHelper(libHelper::createAndConnect(w, m_services, w->csLibraryButton, NSLibraryCommon::kInputChannelLib));
    libHelper::createAndConnect(w, m_services, w->gateLibraryButton, NSLibraryCommon::kGateLib);
    libHelper::createAndConnect(w, m_services, w->compLibraryButton, NSLibraryCommon::kCompLib);
    w->setEqLibHelper(libHelper::createAndConnect(w, m_services, w->eqLibraryButton, NSLibraryCommon::kInputEqLib));
    QObject::connect(w->pair_button, &QAbstractButton::clicked, w, &selectedChannelIEditorExtensions::invokePairingDialog);
    // The odd numbers from 1 to 23 give up to 12 pair buttons; qobject_cast turns a missing or
    // non-button object into null, and that number is skipped.
    for (int k = 1; k <= 23; k += 2)
        if (auto *button = qobject_cast<QAbstractButton *>(w->channel2pairButton(k)))
            QObject::connect(button, &QAbstractButton::clicked, w,
                             &selectedChannelIEditorExtensions::invokeNumberedPairingDialog);
    return w;
}

IEditorExtensions *selectedChannelAddOn::GP_extension(QWidget *widget, HRes *status)
{
    setStatus(status, S_OK);
    // Unlike GP_create, this reports S_OK even when the widget yields no extension.
    return dynamic_cast<IEditorExtensions *>(widget);
}

// --- the editor widget ---

selectedChannelIEditorExtensions::selectedChannelIEditorExtensions(bool additional, IGenericEditorPluginInterface *addOn,
                                                                   QWidget *parent, const char *name,
                                                                   Qt::WindowFlags flags)
    : selectedChannel(parent, name, flags), m_addOn(addOn), m_locked(additional)
{
    // A title "X" becomes "X [Locked]".
    if (m_locked)
        setWindowTitle(QStringLiteral("%1 [Locked]").arg(windowTitle()));
}

selectedChannelIEditorExtensions::~selectedChannelIEditorExtensions() = default;

HRes selectedChannelIEditorExtensions::ppd_save(QVariant *data)
{
    // An unlocked window leaves data as it was and still reports S_OK.
    if (m_locked && data)
        *data = channel();
    return S_OK;
}

HRes selectedChannelIEditorExtensions::ppd_load(const QVariant *data)
{
    if (!m_locked || !data)
        return S_OK;
    // toInt gives 0 for a value that is not a number, so that value selects channel 0; negative
    // values are ignored.
    const int c = data->toInt();
    if (c >= 0)
        setchannel(c);
    return S_OK;
}

HRes selectedChannelIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    if (api == m_api)
        return S_OK;
    m_api = api;
    // Unlike the scene window, a null API stores nothing further and skips postInitialize.
    if (m_api) {
        m_api->MAPI_assignServer(this, 0);
        postInitialize(0);
    }
    return S_OK;
}

HRes selectedChannelIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    if (!addOn || !m_addOn)
        return E_FAIL;
    *addOn = m_addOn;
    return S_OK;
}

int selectedChannelIEditorExtensions::channel() const
{
    return channelNotifier() ? channelNotifier()->cachedValue() : 0;
}

void selectedChannelIEditorExtensions::setchannel(int c)
{
    if (channelNotifier())
        channelNotifier()->setValue(c);
}

void selectedChannelIEditorExtensions::setChLibHelper(NSLibraryCommon::libHelper *helper)
{
    m_chLibHelper = helper;
    // Both kept helpers report through showLib, which tells them apart by the object it is passed.
    if (helper)
        connect(helper, &NSLibraryCommon::libHelper::aboutToShowPage, this, &selectedChannelIEditorExtensions::showLib);
}

void selectedChannelIEditorExtensions::setEqLibHelper(NSLibraryCommon::libHelper *helper)
{
    m_eqLibHelper = helper;
    if (helper)
        connect(helper, &NSLibraryCommon::libHelper::aboutToShowPage, this, &selectedChannelIEditorExtensions::showLib);
}

void selectedChannelIEditorExtensions::showLib(QObject *object)
{
    auto *helper = qobject_cast<NSLibraryCommon::libHelper *>(object);
    if (!helper || !channelNotifier())
        return;
    // Mask values 1, 2 and 4 count as the input side; any other value selects the output kind.
    const unsigned k = setMask(unsigned(channel()));
    const bool inputSide = k == 1 || k == 2 || k == 4;
    // Any other helper keeps its kind.
    if (helper == m_chLibHelper)
        helper->setKind(inputSide ? NSLibraryCommon::kInputChannelLib : NSLibraryCommon::kOutputChannelLib);
    else if (helper == m_eqLibHelper)
        helper->setKind(inputSide ? NSLibraryCommon::kInputEqLib : NSLibraryCommon::kOutputEqLib);
}

QWidget *selectedChannelIEditorExtensions::openPairingEditor()
{
    auto *addOn = dynamic_cast<selectedChannelAddOn *>(m_addOn);
    if (!addOn || !addOn->clientServices())
        return nullptr;
    QWidget *editor = nullptr;
    // Any result but S_OK, or an add-on without client services, gives null and no dialog.
    if (addOn->clientServices()->CS_openEditor(kPairingEditorId.toUuid(), kPairingSubId, &editor, nullptr, false) != S_OK)
        return nullptr;
    return editor;
}

void selectedChannelIEditorExtensions::runPairing(QWidget *editor)
{
    if (auto *extension = dynamic_cast<IEditorExtensions *>(editor))
        extension->EX_execute();
}

void selectedChannelIEditorExtensions::invokePairingDialog()
{
    // Inverting the checked state again cancels the click's own toggle, so the click leaves the
    // button as it was.
    pair_button->setChecked(!pair_button->isChecked());
    const int c = channel();
    const unsigned k = setMask(unsigned(c));
    // Only masks 1, 8 and 16 open the dialog.
    if (k != 1 && k != 8 && k != 16)
        return;
    const QPointer<QWidget> editor = openPairingEditor();
    if (!editor)
        return;
    editor->setProperty("pairAddress", QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;"
                                                      "04FEkStereoPair/kPair"));
    editor->setProperty("channel", c);
    // EX_execute's result is not used, and an editor without IEditorExtensions is not run.
    runPairing(editor);
}

void selectedChannelIEditorExtensions::invokeNumberedPairingDialog()
{
    // The button's state is restored before n is checked, so a click that maps to no channel still
    // leaves it unchanged.
    auto *button = qobject_cast<QAbstractButton *>(sender());
    const int n = pairButton2Channel(sender());
    if (button)
        button->setChecked(!button->isChecked());
    if (n < 0)
        return;
    const QPointer<QWidget> editor = openPairingEditor();
    if (!editor)
        return;
    const unsigned k = setMask(unsigned(channel()));
    // Masks 1, 2 and 4 use offset 64 with the mix address, and 8 or 32 use 88 with the matrix
    // address; any other mask sets neither, but the channel is still set and the editor run.
    if (k == 1 || k == 2 || k == 4) {
        editor->setProperty("chNameTableOffs", 64);
        editor->setProperty("pairAddress", QStringLiteral("FEkMixPair/kPair"));
    } else if (k == 8 || k == 32) {
        editor->setProperty("chNameTableOffs", 88);
        editor->setProperty("pairAddress", QStringLiteral("FEkMatrixPair/kPair"));
    }
    editor->setProperty("channel", n);
    runPairing(editor);
}

} // namespace NSSelectedChannelAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    // Each call returns a new add-on object.
    return new NSSelectedChannelAddOn::selectedChannelAddOn;
}
