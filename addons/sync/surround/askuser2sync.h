// The re-synchronise dialog: asks direction and scope, runs a total recall with progress and stop, reports a failure.
#pragma once

#include "memapi/ieditorextensions.h"
#include "memapi/impclientprogresshandler.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QProgressDialog>

#include <atomic>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace NSSurroundAddOn {

// The form. GUI thread only.
class askUser2Sync : public QDialog
{
    Q_OBJECT
public:
    explicit askUser2Sync(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // recall_selective: 0 asks the user; kPartialWithoutSelection runs a partial recall without a
    // selection; any other value is the memory API's selection object, handed back unchanged.
    static constexpr quintptr kPartialWithoutSelection = 42;

public slots:
    virtual void languageChange();
    virtual void handle_MPProgress() {}

protected:
    bool recall_upload = false;     // true: editor to console
    quintptr recall_selective = 0;  // pointer-sized: it may carry the API's selection object

    QGridLayout *askUser2SyncLayout;
    QFrame *frame4;
    QHBoxLayout *frame4Layout;
    QFrame *frame8;
    QVBoxLayout *frame8Layout;
    QCheckBox *allLibs_item;
    QCheckBox *fastsync_item;
    QGroupBox *direction_item;
    QButtonGroup *direction_group;
    QRadioButton *console2pc_item;
    QRadioButton *pc2console_item;
    QPushButton *ok_item;
    QPushButton *cancel_item;
};

// Editor 5 of the surround add-on. EX_execute runs on the GUI thread; MPProgress and MPAbort may
// come from any thread.
class AskUser2SyncIEditorExtensions : public askUser2Sync, public IEditorExtensions, public IMPClientProgressHandler
{
    Q_OBJECT
    Q_PROPERTY(bool recall_upload READ recallUpload WRITE setrecall_upload)
    // The selection travels as a pointer-sized value (QVariant of quintptr or void*).
    Q_PROPERTY(quintptr recall_selective READ recallSelective WRITE setrecall_selective)
public:
    // The status word while the progress dialog is being prepared, and once the dialog has finished.
    static constexpr HRes kPreparing = HRes(0x80000008u);
    static constexpr HRes kFinished = -1;

    explicit AskUser2SyncIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                           Qt::WindowFlags flags = {});
    ~AskUser2SyncIEditorExtensions() override;

    HRes ppd_save(QVariant *) override { return E_FAIL; }
    HRes ppd_load(const QVariant *) override { return E_FAIL; }
    // Keeps the API and loads the last choices from the preferences; E_FAIL when already bound.
    HRes EX_postInitialize(IMemAPI *api) override;
    // Asks (unless a selection was given), runs the recall, reports a failure, then deletes the
    // dialog later; always 0.
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;
    virtual IMemAPI *memapi() const { return m_api; }

    HRes MPProgress(IUnknown *client, int done, int total, const char16_t *text) override;
    HRes MPAbort(IUnknown *client, HRes error) override;

    bool recallUpload() const { return recall_upload; }
    quintptr recallSelective() const { return recall_selective; }
    // The progress dialog while a recall runs (null otherwise).
    QProgressDialog *progressDialog() const { return m_progress; }
    HRes status() const { return std::atomic_ref<HRes>(const_cast<HRes &>(m_status)).load(); }

    // The failure text for a final status `status` of a recall that returned `result`.
    static QString failureText(HRes status, HRes result, const QString &codeText);
    // What a send left at the console: the parts (IRecallOutcome::Part bits) sent in full and
    // those not sent in full, of the parts it set out to send.
    static QString consoleHoldsText(std::uint32_t parts, std::uint32_t completed);

public slots:
    void handle_MPProgress() override;
    void stopSynchronization();
    void setrecall_upload(bool upload) { recall_upload = upload; }
    void setrecall_selective(quintptr selection) { recall_selective = selection; }

private:
    static void handle_MPProgress_bridge(QObject *target);
    void finish();
    // A recall that ended with `status` (non-zero: failed or stopped) is never left unsaid: the
    // failure or the stop is shown with what the console holds after a send; after a receive
    // that changed the memory the user keeps what arrived or goes back to what was there before.
    void reportUnfinished(IMemAPI *api, HRes status, HRes result, bool upload);

    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_addOn;
    QPointer<QProgressDialog> m_progress;
    std::atomic_ref<HRes> statusWord() { return std::atomic_ref<HRes>(m_status); }

    // The status word: written by MPAbort on any thread and read by MAPI_totalRecall's loop
    // without the mutex, so every access is atomic (statusWord()).
    alignas(std::atomic_ref<HRes>::required_alignment) HRes m_status = 0;
    QRecursiveMutex m_mutex; // guards the four members below
    int m_value = 0;
    int m_totalSteps = 0;
    QString m_labelText;
    int m_pendingUpdates = 0;
};

} // namespace NSSurroundAddOn
