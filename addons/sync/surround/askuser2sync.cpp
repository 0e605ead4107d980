// The re-synchronise dialog.
#include "askuser2sync.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "memapi/iprefsquery.h"
#include "memapi/irecalloutcome.h"
#include "memapi/iunknown.h"
#include "shell/taddonobject.h"
#include "utilities/iuserdialogs.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace NSSurroundAddOn {

namespace {

// Preference items that keep the user's last choice.
constexpr int kPrefFastSyncAllowed = 14;
// Items 15 to 17 are read in EX_postInitialize and written back by EX_execute once a run starts.
// Item 14 is only read.
constexpr int kPrefFastSyncChecked = 15;
constexpr int kPrefAllLibsChecked = 16;
constexpr int kPrefUpload = 17;

// The optional fast transfer provider; no add-on answers it, so "Fast Sync" stays disabled.
const QUuid kFastSyncProvider = QUuid::fromString(QString::fromLatin1("{A66A9A88-F9E5-4454-8930-CEB67809D75D}"));
// Any code other than this one, together with a nonzero item 14, enables Fast Sync.
constexpr std::uint32_t kNone = 0x4E4F4E45; // "NONE"

// The provider's one operation after those of IUnknown.
class IFastSyncProvider : public IUnknown
{
public:
    // Writes the provider's code into out. A result other than S_OK makes EX_postInitialize treat
    // the code as kNone.
    virtual HRes code(std::uint32_t *out) = 0;
};

// CustomizeWindowHint drops Qt's default frame hints, so only a title is shown; the subclass adds
// the system menu hint.
constexpr Qt::WindowFlags kDialogFlags = Qt::CustomizeWindowHint | Qt::Dialog | Qt::WindowTitleHint;

} // namespace

// Builds the modal form: the two check boxes and the direction box in one row, with OK and Cancel
// below. Defaults are All Libs on, Fast Sync off and Console -> PC chosen; EX_postInitialize may
// overwrite these from preferences.
askUser2Sync::askUser2Sync(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1("askUser2Sync"));
    setModal(true);

    askUser2SyncLayout = new QGridLayout(this);
    askUser2SyncLayout->setObjectName(QString::fromLatin1("askUser2SyncLayout"));
    askUser2SyncLayout->setContentsMargins(11, 11, 11, 11);
    askUser2SyncLayout->setSpacing(6);

    frame4 = new QFrame(this);
    frame4->setObjectName(QString::fromLatin1("frame4"));
    frame4->setFrameShape(QFrame::NoFrame);
    frame4->setFrameShadow(QFrame::Raised);
    frame4Layout = new QHBoxLayout(frame4);
    frame4Layout->setObjectName(QString::fromLatin1("frame4Layout"));
    frame4Layout->setContentsMargins(0, 0, 0, 0);
    frame4Layout->setSpacing(0);

    frame8 = new QFrame(frame4);
    frame8->setObjectName(QString::fromLatin1("frame8"));
    frame8->setFrameShape(QFrame::NoFrame);
    frame8->setFrameShadow(QFrame::Plain);
    frame8->setLineWidth(0);
    frame8Layout = new QVBoxLayout(frame8);
    frame8Layout->setObjectName(QString::fromLatin1("frame8Layout"));
    frame8Layout->setContentsMargins(0, 0, 0, 0);
    frame8Layout->setSpacing(6);
    allLibs_item = new QCheckBox(frame8);
    allLibs_item->setObjectName(QString::fromLatin1("allLibs_item"));
    allLibs_item->setChecked(true);
    frame8Layout->addWidget(allLibs_item);
    fastsync_item = new QCheckBox(frame8);
    fastsync_item->setObjectName(QString::fromLatin1("fastsync_item"));
    frame8Layout->addWidget(fastsync_item);
    frame4Layout->addWidget(frame8);

    direction_item = new QGroupBox(frame4);
    direction_item->setObjectName(QString::fromLatin1("direction_item"));
    auto *directionLayout = new QVBoxLayout(direction_item);
    directionLayout->setContentsMargins(11, 11, 11, 11);
    directionLayout->setSpacing(6);
    directionLayout->setAlignment(Qt::AlignTop);
    direction_group = new QButtonGroup(direction_item);
    direction_group->setObjectName(QString::fromLatin1("direction_item"));
    console2pc_item = new QRadioButton(direction_item);
    console2pc_item->setObjectName(QString::fromLatin1("console2pc_item"));
    console2pc_item->setChecked(true);
    pc2console_item = new QRadioButton(direction_item);
    pc2console_item->setObjectName(QString::fromLatin1("pc2console_item"));
    // EX_execute reads id 1 as upload, so these ids must stay 0 and 1.
    direction_group->addButton(console2pc_item, 0);
    direction_group->addButton(pc2console_item, 1);
    directionLayout->addWidget(console2pc_item);
    directionLayout->addWidget(pc2console_item);
    frame4Layout->addWidget(direction_item);
    askUser2SyncLayout->addWidget(frame4, 0, 0, 1, 2);

    ok_item = new QPushButton(this);
    ok_item->setObjectName(QString::fromLatin1("ok_item"));
    ok_item->setDefault(true);
    askUser2SyncLayout->addWidget(ok_item, 1, 0);
    cancel_item = new QPushButton(this);
    cancel_item->setObjectName(QString::fromLatin1("cancel_item"));
    askUser2SyncLayout->addWidget(cancel_item, 1, 1);

    // Texts are set before the fixed size is taken, so minimumSizeHint measures the real labels.
    languageChange();
    // The size is at least 313×105, and larger if the laid-out content needs more.
    setFixedSize(QSize(313, 105).expandedTo(minimumSizeHint()));
    connect(ok_item, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_item, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel_item, &QPushButton::clicked, this, &QWidget::close);
    setTabOrder(allLibs_item, console2pc_item);
    setTabOrder(console2pc_item, cancel_item);
    setTabOrder(cancel_item, ok_item);
}

void askUser2Sync::languageChange()
{
    setWindowTitle(tr("Synchronize"));
    allLibs_item->setText(tr("All Libs"));
    fastsync_item->setText(tr("Fast Sync"));
    direction_item->setTitle(tr("Direction"));
    console2pc_item->setText(tr("Console -> PC"));
    pc2console_item->setText(tr("PC -> Console"));
    ok_item->setText(tr("OK"));
    cancel_item->setText(tr("Cancel"));
}

AskUser2SyncIEditorExtensions::AskUser2SyncIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                             Qt::WindowFlags flags)
    : askUser2Sync(parent, flags | kDialogFlags | Qt::WindowSystemMenuHint), m_addOn(addOn)
{
    // With delete-on-close off, closing only hides the dialog; finish queues the deletion instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

AskUser2SyncIEditorExtensions::~AskUser2SyncIEditorExtensions()
{
    // The same mutex as MPProgress, so that call never sees m_progress half torn down. The
    // disconnect comes first so that the progress dialog's destroyed signal cannot reach
    // stopSynchronization on this dying object.
    QMutexLocker locker(&m_mutex);
    if (QProgressDialog *progress = m_progress) {
        progress->disconnect(this);
        m_progress = nullptr;
        progress->hide();
        progress->deleteLater();
    }
}

// The API is taken once: a second call returns E_FAIL and keeps the first. A null api is stored as
// null and returns S_OK with the form's defaults, so a later call may still set the API.
HRes AskUser2SyncIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    if (m_api)
        return E_FAIL;
    m_api = api;
    if (!api)
        return S_OK;
    bool allowed = false;
    bool fastChecked = false;
    if (IPrefsQuery *prefs = api->MAPI_prefs()) {
        // An item never stored reads as its default.
        const auto item = [prefs](int id, int fallback) {
            const QVariant value = prefs->getProperty(id);
            return value.isValid() ? value.toInt() : fallback;
        };
        allowed = item(kPrefFastSyncAllowed, 0) != 0;
        // An unset item 15 reads 1, so Fast Sync starts checked even when it ends up disabled.
        fastChecked = item(kPrefFastSyncChecked, 1) != 0;
        allLibs_item->setChecked(item(kPrefAllLibsChecked, 1) != 0);
        // A nonzero item 17 means PC -> Console, matching what EX_execute writes back.
        const bool upload = item(kPrefUpload, 0) != 0;
        console2pc_item->setChecked(!upload);
        pc2console_item->setChecked(upload);
    }
    std::uint32_t code = kNone;
    if (IClientServices *services = api->MAPI_cs()) {
        // The provider is asked once, and Release follows right after that one call.
        if (auto *provider = static_cast<IFastSyncProvider *>(services->CS_queryInterface(kFastSyncProvider))) {
            if (provider->code(&code) != S_OK)
                code = kNone;
            provider->Release();
        }
    }
    // For example, item 14 set but no provider found leaves code at kNone, so the box stays
    // disabled while still showing its stored check state.
    fastsync_item->setEnabled(allowed && code != kNone);
    fastsync_item->setChecked(fastChecked);
    return S_OK;
}

HRes AskUser2SyncIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    return NSAddOnObject::handOutAddOn(m_addOn, addOn);
}

// Picks the reason by status: -666 and -665 give the console-busy text, ERROR_BUSY the
// running-sync text, a status equal to result the incomplete-transfer text, and anything else the
// cable text. The tests run in that order, so ERROR_BUSY equal to result still gets the
// running-sync text.
QString AskUser2SyncIEditorExtensions::failureText(HRes status, HRes result, const QString &codeText)
{
    QString reason;
    if (status == -666 || status == -665)
        reason = tr("Console is busy. Please try again later.");
    else if (status == ERROR_BUSY)
        reason = tr("Another synchronization is running. Please wait until it has finished.");
    else if (status == result)
        reason = tr("Some data transfer was not complete.");
    else
        reason = tr("Please ensure that your cables are connected.");
    // The reason comes first, then the translated code in brackets.
    return tr("Synchronization failed.\n\n%1\n[ %2 ]").arg(reason, codeText);
}

// Only the parts set in parts are listed, and each goes to sent or missing by its bit in
// completed. For example, parts holding current data and library entries, with only current data
// completed, gives "The console holds in full: current data." then "Not sent in full: library
// entries."
QString AskUser2SyncIEditorExtensions::consoleHoldsText(std::uint32_t parts, std::uint32_t completed)
{
    const std::pair<std::uint32_t, QString> names[] = {
        {IRecallOutcome::kCurrentData, tr("current data")},
        {IRecallOutcome::kLibraryEntries, tr("library entries")},
        {IRecallOutcome::kEpilogue, tr("epilogue")},
    };
    QStringList sent;
    QStringList missing;
    for (const auto &[part, name] : names) {
        if (parts & part)
            (completed & part ? sent : missing) << name;
    }
    QStringList lines;
    lines << tr("The console holds in full: %1.").arg(sent.isEmpty() ? tr("nothing of this synchronization")
                                                                      : sent.join(QStringLiteral(", ")));
    if (!missing.isEmpty())
        lines << tr("Not sent in full: %1.").arg(missing.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

void AskUser2SyncIEditorExtensions::reportUnfinished(IMemAPI *api, HRes status, HRes result, bool upload)
{
    QString text;
    // An aborted run gets a fixed text; any other status is translated by the API and passed to
    // failureText.
    if (NS_Utilities::aborted(status)) {
        text = tr("Synchronization stopped.\n\nSome data transfer was not complete.");
    } else {
        QString codeText;
        api->MAPI_translateErrorCode(status, &codeText);
        text = failureText(status, result, codeText);
    }
    void *out = nullptr;
    IRecallOutcome *outcome = api->QueryInterface(IID_IRecallOutcome, &out) == S_OK
                                  ? static_cast<IRecallOutcome *>(out)
                                  : nullptr;
    // The guard releases the outcome on every return, including the early warning below.
    const auto release = qScopeGuard([outcome] {
        if (outcome)
            outcome->Release();
    });
    // Only uploads add the list of what the console holds, and only when RO_parts reports at least
    // one part.
    if (outcome && upload) {
        std::uint32_t completed = 0;
        if (const std::uint32_t parts = outcome->RO_parts(&completed))
            text += QStringLiteral("\n\n") + consoleHoldsText(parts, completed);
    }
    // A recall refused as busy never started: the memory kept, if any, is another receive's.
    if (!outcome || upload || status == ERROR_BUSY || !outcome->RO_canPutBack()) {
        NS_Utilities::userDialogs()->warning(this, windowTitle(), text);
        return;
    }
    text += tr("\n\nKeep the data received so far?\n(No puts back the data you had before the synchronization.)");
    const QMessageBox::StandardButton answer = NS_Utilities::userDialogs()->question(
        this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    // Any answer other than Yes puts the earlier data back.
    if (answer == QMessageBox::Yes)
        outcome->RO_keep();
    else
        outcome->RO_putBack();
}

HRes AskUser2SyncIEditorExtensions::EX_execute()
{
    // exec and processEvents run the event loop, which may delete this object. self then turns
    // null, and each later step checks it.
    QPointer<AskUser2SyncIEditorExtensions> self(this);
    // Off the main thread or without an API, nothing runs and the method goes straight to finish.
    if (NS_Utilities::mainThreadRunning() && m_api) {
        bool go = true;
        bool upload = recall_upload;
        // recall_selective 0 is a full run chosen in the dialog; any other value skips the dialog
        // and uses recall_upload.
        if (recall_selective == 0) {
            // Cancel, deletion during exec, or no direction checked all end the run here.
            go = exec() == QDialog::Accepted && self && direction_group->checkedId() >= 0;
            if (go)
                upload = direction_group->checkedId() == 1;
        }
        // A progress dialog that is already present means a run is in progress, so no second run
        // starts.
        if (go && self && !m_progress) {
            // A selective value is passed on as the selection pointer, except
            // kPartialWithoutSelection, which passes null.
            void *selection = recall_selective == kPartialWithoutSelection
                                  ? nullptr
                                  : reinterpret_cast<void *>(recall_selective);
            // A run with a real selection always takes all libraries; otherwise the check box
            // decides. true is passed as 0 and false as 1.
            const bool allLibs = (recall_selective != 0 && recall_selective != kPartialWithoutSelection)
                                 || allLibs_item->isChecked();
            // While the status word is nonzero, MPProgress drops calls, so none arrive while the
            // dialog is being built; it is reset to 0 just before the transfer.
            statusWord().store(kPreparing);
            auto *progress = new QProgressDialog(QString(), tr("Stop"), 0, 100, nullptr,
                                                 Qt::CustomizeWindowHint | Qt::Dialog | Qt::WindowTitleHint);
            progress->setObjectName(QString());
            progress->setModal(true);
            progress->setWindowTitle(tr("KALO - %1Synchronization (%2)")
                                         .arg(recall_selective != 0 ? tr("Partial ") : QString(),
                                              upload ? tr("pc->console") : tr("console->pc")));
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setFixedWidth(432);
            progress->setFixedHeight(progress->sizeHint().height());
            {
                QMutexLocker locker(&m_mutex);
                m_progress = progress;
            }
            connect(progress, &QProgressDialog::canceled, this, &AskUser2SyncIEditorExtensions::stopSynchronization);
            // Deleting the progress dialog, by anyone, stops the run the same way as pressing
            // Stop.
            connect(progress, &QObject::destroyed, this, &AskUser2SyncIEditorExtensions::stopSynchronization);
            statusWord().store(0);
            if (IPrefsQuery *prefs = m_api->MAPI_prefs()) {
                prefs->setProperty(kPrefFastSyncChecked, fastsync_item->isChecked() ? 1 : 0);
                prefs->setProperty(kPrefAllLibsChecked, allLibs_item->isChecked() ? 1 : 0);
                prefs->setProperty(kPrefUpload, console2pc_item->isChecked() ? 0 : 1);
            }
            progress->show(); // at once: a transfer takes a while
            IMemAPI *api = m_api;
            // Blocks until the transfer returns, with this object receiving progress and abort
            // calls.
            const HRes result = api->MAPI_totalRecall(selection, upload, allLibs ? 0 : 1, this, &m_status);
            // Queued progress and abort events are delivered before the outcome is read; user
            // input is left out so no new click lands in between.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (self) {
                HRes expected = 0;
                // The first nonzero value wins: an abort recorded during the run stays even when
                // result is 0, and only a status still at 0 takes result. Status 0 with result 0
                // reports nothing.
                statusWord().compare_exchange_strong(expected, result);
                const HRes status = statusWord().load();
                if (status != 0)
                    reportUnfinished(api, status, result, upload);
            }
        }
    }
    // Runs even when nothing was started, so every call ends by hiding and queuing deletion.
    if (self)
        finish();
    return S_OK;
}

void AskUser2SyncIEditorExtensions::finish()
{
    QPointer<AskUser2SyncIEditorExtensions> self(this);
    // With kFinished set, late MPProgress calls are dropped before pending events are handled.
    statusWord().store(kFinished);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return;
    // The progress dialog itself is freed only by the destructor; here only its signals are cut
    // off.
    if (m_progress)
        m_progress->disconnect(this);
    // A zero timer defers the deletion until control returns to the event loop, after this call
    // chain ends.
    QTimer::singleShot(0, this, &QObject::deleteLater);
    hide();
}

HRes AskUser2SyncIEditorExtensions::MPProgress(IUnknown *, int done, int total, const char16_t *text)
{
    // Stores only the latest label, value and total. Just the call that takes the counter from 0
    // to 1 posts an event; later calls only update the values. Three calls before the GUI runs
    // therefore give one update that shows the third call's values.
    QMutexLocker locker(&m_mutex);
    if (statusWord().load() != 0 || !m_progress)
        return S_OK;
    // A null text becomes an empty label, and the length comes from wideStrLen.
    m_labelText = text ? QString::fromUtf16(text, NS_Utilities::wideStrLen(text)) : QString();
    m_value = done;
    m_totalSteps = total;
    if (++m_pendingUpdates == 1)
        TMarshallEvent::post(new TMarshallEvent(this, &AskUser2SyncIEditorExtensions::handle_MPProgress_bridge));
    return S_OK;
}

HRes AskUser2SyncIEditorExtensions::MPAbort(IUnknown *, HRes error)
{
    QMutexLocker locker(&m_mutex);
    // A later call overwrites the error. EX_execute keeps whatever is stored here in preference to
    // the transfer's result.
    statusWord().store(error);
    return S_OK;
}

void AskUser2SyncIEditorExtensions::stopSynchronization()
{
    // Reached from Stop and from the progress dialog's destruction.
    MPAbort(nullptr, ERROR_CANCELLED);
}

void AskUser2SyncIEditorExtensions::handle_MPProgress_bridge(QObject *target)
{
    // The 50 ms timer belongs to the dialog: if the dialog is deleted first, the update never
    // runs. Calls made in the meantime only refresh the stored values.
    if (auto *dialog = qobject_cast<AskUser2SyncIEditorExtensions *>(target))
        QTimer::singleShot(50, dialog, &AskUser2SyncIEditorExtensions::handle_MPProgress);
}

void AskUser2SyncIEditorExtensions::handle_MPProgress()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    QPointer<AskUser2SyncIEditorExtensions> self(this);
    QString text;
    int value = 0;
    int total = 0;
    {
        QMutexLocker locker(&m_mutex);
        // The label is copied out under the mutex, so the widget is updated without holding the
        // lock.
        text = QString(m_labelText.constData(), m_labelText.size());
        value = m_value;
        total = m_totalSteps;
    }
    if (m_progress && !m_progress->wasCanceled()) {
        m_progress->setLabelText(text);
        // self and m_progress are checked again after the label is set, before the maximum and
        // value are applied.
        if (self && m_progress) {
            m_progress->setMaximum(total);
            m_progress->setValue(value);
        }
    }
    // The counter is reset last. A call that lands between the copy and the reset stores its
    // values but posts nothing, so they appear with the next call.
    if (self) {
        QMutexLocker locker(&m_mutex);
        m_pendingUpdates = 0;
    }
}

} // namespace NSSurroundAddOn
