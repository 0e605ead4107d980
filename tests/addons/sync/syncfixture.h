// Fixture of the sync group's tests: the group's add-ons loaded from the build's plug-in folder through the shell's add-on loader, over a console memory API.
#pragma once

#include "common/testpaths.h"
#include "../../console/memapi/apifixture.h"

#include "addons/common/formtable.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/iuserdialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>

namespace synctest {

inline const QUuid kSurround = QUuid::fromString(QStringLiteral("{86188FFD-1AD8-4BC1-92B0-B39A689EBFC7}"));
inline const QUuid kMute = QUuid::fromString(QStringLiteral("{ECBC421C-A96B-47A8-860F-C6DB13313140}"));
inline const QUuid kDca = QUuid::fromString(QStringLiteral("{A0C5F605-06AE-42A5-BC95-36F4EFB7D563}"));
inline const QUuid kDcaMute = QUuid::fromString(QStringLiteral("{5CF11C6F-513E-4B18-BAEF-743A90DE9DDB}"));

// Saves `widget` at device-pixel ratio 1 and 2 below the build's screenshot folder, for a reader.
inline void screenshot(QWidget *widget, const QString &name)
{
    widget->ensurePolished();
    addontest::saveScreenshots(widget, kalotest::qpath("KALO_SYNC_SCREENSHOT_DIR"), name, Qt::transparent);
}

// Message boxes answered without a screen; every warning's caption and text are kept.
class RecordingDialogs : public NS_Utilities::IUserDialogs
{
public:
    QMessageBox::StandardButton question(QWidget *, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                         QMessageBox::StandardButton) override
    {
        questions << caption + QLatin1Char('|') + text;
        if (onQuestion)
            onQuestion();
        return answer;
    }
    void critical(QWidget *, const QString &, const QString &text) override { warnings << text; }
    void information(QWidget *, const QString &, const QString &text) override { warnings << text; }
    void warning(QWidget *, const QString &caption, const QString &text) override
    {
        captions << caption;
        warnings << text;
        if (onWarning)
            onWarning();
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override { return {}; }
    bool openUrl(const QUrl &) override { return false; }

    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QStringList captions;
    QStringList warnings;
    std::function<void()> onWarning;
    // Runs while a question is open, before it is answered (a message box's own event loop).
    std::function<void()> onQuestion;
};

// The shell's side as far as these windows need it: editors opened by class and number as the
// shell opens them (a dialog editor handed to a caller that asks, else run and deleted), menus by name.
class SyncServices : public FakeServices
{
public:
    // The link as the shell describes it; none while empty.
    QString linkText;
    HRes CS_linkState(std::int32_t *state, QString *text) override
    {
        if (state)
            *state = 0;
        if (text)
            *text = linkText;
        return linkText.isEmpty() ? E_FAIL : S_OK;
    }
    HRes CS_openEditor(const QUuid &kind, int number, QWidget **out, const QRect *, bool) override
    {
        ++openCalls;
        lastOpened = {kind, number};
        if (out)
            *out = nullptr;
        IGenericEditorPluginInterface *addOn = find ? find(kind) : nullptr;
        if (!addOn)
            return E_FAIL;
        TGP_Information *info = addOn->GP_inforamtion(number, nullptr);
        if (!info)
            return E_FAIL;
        const bool dialog = info->hasFlag(TGP_Information::noWindow);
        const bool handOver = dialog && info->hasFlag(TGP_Information::keepWhenRequested) && out;
        addOn->GP_releaseInformation(info);
        QWidget *widget = addOn->GP_create(number, nullptr);
        if (!widget)
            return E_FAIL;
        if (IEditorExtensions *extensions = addOn->GP_extension(widget, nullptr))
            extensions->EX_postInitialize(api);
        if (dialog && !handOver) {
            QPointer<QWidget> guard(widget);
            if (IEditorExtensions *extensions = addOn->GP_extension(widget, nullptr))
                extensions->EX_execute();
            delete guard.data();
            return E_FAIL;
        }
        if (out)
            *out = widget;
        return out ? S_OK : E_FAIL;
    }
    HRes CS_menuObject(const QString &name, QMenu **menu) override
    {
        if (!menu)
            return E_FAIL;
        std::unique_ptr<QMenu> &made = menus[name];
        if (!made)
            made = std::make_unique<QMenu>(name);
        *menu = made.get();
        return S_OK;
    }

    IMemAPI *api = nullptr;
    // The class and number of the last editor asked for.
    std::pair<QUuid, int> lastOpened;
    std::function<IGenericEditorPluginInterface *(const QUuid &)> find;
    std::map<QString, std::unique_ptr<QMenu>> menus;
};

// Runs `act` on the first modal dialog of class T that shows up while the caller runs a modal loop.
template <typename T>
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(T *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
                m_timer.stop();
                ++answered;
                m_act(dialog);
            }
        });
        m_timer.start(5);
    }
    int answered = 0;

private:
    std::function<void(T *)> m_act;
    QTimer m_timer;
};

// The group's add-ons loaded from the plug-in folder through the shell's loader, over the memory
// API of the fixture `Base`, with SyncServices as the API's client services.
template <class Base>
class SyncAddOnsOver : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        m_previousDialogs = NS_Utilities::setUserDialogs(&dialogs);
        services.api = this->m_api;
        services.find = [this](const QUuid &id) { return addOn(id); };
        ASSERT_GE(m_addOns.discover(kalotest::qpath("KALO_PLUGIN_DIR")), 4);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_previousDialogs)
            NS_Utilities::setUserDialogs(m_previousDialogs);
        Base::TearDown();
    }
    IClientServices *clientServices() { return &services; }
    // Associates the API with `port`, the fixture's preferences and SyncServices, then initialises
    // the add-ons.
    void bind(TMIDIProxyInOut *port)
    {
        ASSERT_EQ(this->api().MAPI_associate(port, &this->m_prefs, 0, &services), S_OK);
        initializeAddOns();
    }
    void initializeAddOns() { m_addOns.initialize(this->m_api, &services); }
    // The loaded add-on whose first record names `id`.
    IGenericEditorPluginInterface *addOn(const QUuid &id)
    {
        for (int i = 0; i < m_addOns.count(); ++i) {
            IGenericEditorPluginInterface *candidate = m_addOns.at(i)->addOn;
            TGP_Information *info = candidate->GP_inforamtion(1, nullptr);
            const bool match = info && info->classId == id;
            candidate->GP_releaseInformation(info);
            if (match)
                return candidate;
        }
        return nullptr;
    }
    // Editor `number` of the surround add-on, created and bound as the shell does.
    template <typename T = QWidget>
    T *openSurround(int number)
    {
        QWidget *widget = nullptr;
        services.CS_openEditor(kSurround, number, &widget, nullptr, false);
        return dynamic_cast<T *>(widget);
    }

    RecordingDialogs dialogs;
    SyncServices services;

private:
    TAddOnList m_addOns;
    NS_Utilities::IUserDialogs *m_previousDialogs = nullptr;
};

using SyncAddOns = SyncAddOnsOver<apitest::ApiFixture>;

} // namespace synctest
