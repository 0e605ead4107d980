// The sync window.
#include "sync.h"

#include "surroundaddon.h"

#include "shell/taddonobject.h"
#include "widgets/controls/conoffbutton.h"
#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace NSSurroundAddOn {

namespace {

// Library number and parameter indices read by handleSceneChange. The notifier addresses in
// EX_postInitialize name the same library and parameters as text.
constexpr short kBackupLibrary = 285; // kBackupLibrary
constexpr short kLibLast = 1;
constexpr short kLibEditFlag = 2;

} // namespace

Sync::Sync(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    setObjectName(QString::fromLatin1("Sync"));
    // The fixed size matches the container's fixed size, so the background image is never
    // stretched or cropped by the layout.
    setFixedSize(136, 57);

    SyncLayout = new QHBoxLayout(this);
    SyncLayout->setObjectName(QString::fromLatin1("SyncLayout"));
    SyncLayout->setContentsMargins(0, 0, 0, 0);
    SyncLayout->setSpacing(0);
    SyncLayout->setSizeConstraint(QLayout::SetMinimumSize);

    container = new QFrame(this);
    container->setObjectName(QString::fromLatin1("container"));
    container->setMinimumSize(136, 57);
    container->setMaximumSize(136, 57);
    container->setFrameShape(QFrame::NoFrame);
    container->setFrameShadow(QFrame::Plain);
    container->setLineWidth(0);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, Qt::black);
    // If the image does not load, the black window colour set just above stays as the background.
    const QPixmap background = NS_Utilities::loadPixmap(QString::fromLatin1("kalo_sync_bak.png"));
    if (!background.isNull())
        palette.setBrush(QPalette::Window, QBrush(background));
    container->setPalette(palette);
    container->setAutoFillBackground(true);
    SyncLayout->addWidget(container);

    online_offline_button = new COnOffButton(container, "online_offline_button");
    online_offline_button->setGeometry(3, 2, 64, 15);
    online_offline_button->setnSubImages(3);
    online_offline_button->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1("kalo_sync_psw_on_offline.png")));
    online_offline_button->setFocusPolicy(Qt::NoFocus);

    resync_button = new COnOffButton(container, "resync_button");
    resync_button->setGeometry(69, 2, 64, 15);
    // The re-sync button is not checkable, so each click is a plain press that reaches doReSync
    // without a checked state to undo.
    resync_button->setCheckable(false);
    resync_button->setnSubImages(2);
    resync_button->setimagesSwapped(true);
    resync_button->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1("kalo_sync_psw_re_sync.png")));
    resync_button->setFocusPolicy(Qt::NoFocus);

    scene_label = new QLabel(container);
    scene_label->setObjectName(QString::fromLatin1("scene_label"));
    scene_label->setGeometry(39, 24, 53, 28);
    scene_label->setFixedSize(53, 28);
    QPalette labelPalette = scene_label->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(255, 85, 0));
    labelPalette.setColor(QPalette::Window, Qt::black);
    scene_label->setPalette(labelPalette);
    scene_label->setAutoFillBackground(true);
    QFont labelFont = scene_label->font();
    labelFont.setFamily(QString::fromLatin1("Orvanta Big Font"));
    labelFont.setPointSize(13);
    scene_label->setFont(labelFont);
    scene_label->setAlignment(Qt::AlignCenter);

    languageChange();
    resize(QSize(136, 57).expandedTo(minimumSizeHint()));
    connect(online_offline_button, &QAbstractButton::clicked, this, &Sync::doOnline);
    // The filter lets eventFilter refresh the tooltip text just before Qt shows it, instead of
    // keeping a copy that can go stale.
    online_offline_button->installEventFilter(this);
    connect(resync_button, &QAbstractButton::clicked, this, &Sync::doReSync);
}

void Sync::languageChange()
{
    setWindowTitle(tr("Sync"));
    online_offline_button->setText(QString());
    resync_button->setText(QString());
    // This text stays until the first scene notification reaches handleSceneChange, which
    // overwrites it.
    scene_label->setText(tr("456."));
}

void Sync::postInitialize(int)
{
    // The form's own memapi() returns null, so only a subclass that has set its API before calling
    // this gets the connection.
    if (IMemAPI *api = memapi())
        api->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(handle_onlineChanged(bool)), true);
    showLinkState();
}

void Sync::showLinkText()
{
    IMemAPI *api = memapi();
    IClientServices *services = api ? api->MAPI_cs() : nullptr;
    QString text;
    if (services && services->CS_linkState(nullptr, &text) == S_OK)
        online_offline_button->setToolTip(text);
}

bool Sync::eventFilter(QObject *watched, QEvent *event)
{
    // The switch's tooltip is the link as it stands when asked for.
    if (watched == online_offline_button && event->type() == QEvent::ToolTip)
        showLinkText();
    return QWidget::eventFilter(watched, event);
}

void Sync::showLinkState()
{
    IMemAPI *api = memapi();
    // For example, word 3 turns the switch on, while word 1 or 2 leaves it off.
    online_offline_button->setChecked(api && (api->MAPI_online() & 3u) == 3u);
    showLinkText();
}

void Sync::handle_onlineChanged(bool online)
{
    IMemAPI *api = memapi();
    if (!api)
        return;
    // Both the signal's argument and the word read now must agree; otherwise the switch goes off.
    online_offline_button->setChecked(online && (api->MAPI_online() & 3u) == 3u);
    // Later, outside the memory API's lock that the notification holds (the shell's lock comes second).
    QMetaObject::invokeMethod(this, &Sync::showLinkText, Qt::QueuedConnection);
}

void Sync::doOnline()
{
    IMemAPI *api = memapi();
    // With no API the click's toggle is undone, so the switch never shows on without a link behind
    // it.
    if (!api) {
        online_offline_button->setChecked(false);
        return;
    }
    // Bit 1 clear means the console does not answer, so the toggle is reverted and the online word
    // is not touched.
    if (api->MAPI_online() & 2u) {
        // Bit 0 follows the switch; bit 1 stays the console link's, changed in the same step.
        const bool on = online_offline_button->isChecked();
        api->MAPI_updateOnline(~1u, on ? 1u : 0u);
    } else {
        online_offline_button->setChecked(false);
    }
}

SyncIEditorExtensions::SyncIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                             Qt::WindowFlags flags)
    : Sync(parent, flags), m_addOn(addOn)
{
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
}

HRes SyncIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // A second call, or a call with a null API, changes nothing and still reports success.
    if (m_api || !api)
        return S_OK;
    // m_api must be set before postInitialize, because postInitialize and showLinkState reach the
    // API through memapi().
    m_api = api;
    // The addresses cover kLibLast on channel 00 and kLibEditFlag on channels 00, 01, 02 and 0B.
    // These are the channels 0, 1, 2 and 11 that handleSceneChange reads.
    for (const char *address : {"00kBackupLibrary/kLibLast", "00kBackupLibrary/kLibEditFlag",
                                "01kBackupLibrary/kLibEditFlag", "02kBackupLibrary/kLibEditFlag",
                                "0BkBackupLibrary/kLibEditFlag"})
        CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), -1, SLOT(handleSceneChange(int)));
    postInitialize(0);
    api->MAPI_assignServer(this, 0);
    return S_OK;
}

HRes SyncIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    return NSAddOnObject::handOutAddOn(m_addOn, addOn);
}

void SyncIEditorExtensions::handleSceneChange(int)
{
    if (!m_api)
        return;
    bool edited = false;
    // The short-circuit stops querying once a channel reports an edit. If channel 1 is edited, for
    // example, channels 2 and 11 are not read.
    for (short channel : {0, 1, 2, 11})
        edited = edited || m_api->MAPI_getIndParam(kBackupLibrary, kLibEditFlag, channel, false) != 0;
    const int last = m_api->MAPI_getIndParam(kBackupLibrary, kLibLast, 0, false);
    QString text;
    // For example, last 7 with an edit shows " 007.", and last -1 without an edit shows " Ud ".
    if (last < 0)
        text = QString::asprintf(edited ? " %s." : " %s ", "Ud");
    else
        text = QString::asprintf(edited ? " %03d." : " %03d ", last);
    scene_label->setText(text);
}

void SyncIEditorExtensions::doReSync()
{
    // If the add-on is not a SurroundAddOn, or it has no services, the click does nothing.
    auto *addOn = dynamic_cast<SurroundAddOn *>(m_addOn);
    IClientServices *services = addOn ? addOn->services() : nullptr;
    if (!services)
        return;
    QWidget *widget = nullptr;
    const HRes result = services->CS_openEditor(SurroundAddOn::guid.toUuid(), SurroundAddOn::kReSync, &widget,
                                                nullptr, false);
    QPointer<QWidget> guard(widget);
    // A failing status or a missing widget ends the click with nothing executed.
    if (result != S_OK || !guard)
        return;
    // A widget that does not implement IEditorExtensions stays open but is not run.
    if (auto *extensions = dynamic_cast<IEditorExtensions *>(widget))
        extensions->EX_execute();
}

} // namespace NSSurroundAddOn
