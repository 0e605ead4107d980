// StripSession: a connected editor shell whose plug-in folder holds the built strip add-ons and a stand-in selected-channel add-on, with a main window holding the editors.
#pragma once

#include "../../shell/fakehost.h"

#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/genericeditorfactory.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/modulelocation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace stripstest {

inline const QUuid kLayer = QUuid::fromString(QStringLiteral("{26A83D06-6359-4AEE-BD8E-1E48D9A5BE6B}"));
inline const QUuid kStereo = QUuid::fromString(QStringLiteral("{957F37B6-DC40-499B-8D9F-069D930BF602}"));
inline const QUuid kDCA = QUuid::fromString(QStringLiteral("{BA017FF8-2A53-42CA-B39C-E56EA927E017}"));
inline const QUuid kMix = QUuid::fromString(QStringLiteral("{625E5D9D-92B3-403F-95A6-B115EEE0C540}"));
inline const QUuid kFxRtn = QUuid::fromString(QStringLiteral("{1BB3DDF0-1986-4972-9DAA-71C28E495D42}"));
inline const QUuid kMatrix = QUuid::fromString(QStringLiteral("{A10B8F09-8960-4E7F-998D-EC4BE8E35FC5}"));
inline const QUuid kMainStereo = QUuid::fromString(QStringLiteral("{65CCF5BB-C352-4318-B528-591848CA8354}"));
inline const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));

// A window kind's name in test names.
inline std::string kindName(const QUuid &id)
{
    return id == kLayer ? "Layer" : id == kStereo ? "Stereo" : id == kDCA ? "DCA" : id == kMix ? "Mix" : id == kFxRtn ? "FxRtn" : id == kMatrix ? "Matrix" : id == kMainStereo ? "MainStereo" : "Other";
}

// Runs the GUI thread's events until `done` or the deadline (a guard against a hang).
template <typename Pred>
bool pumpUntil(Pred done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Per test: own settings, a plug-in tree with the strip add-ons and the stand-in, a connected
// component over the console memory API, and a main window whose window area holds the editors.
class StripSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_config.isValid() && m_root.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        for (const char *file : {KALO_STRIPS_PLUGIN_DIR "/libkalo_editor_mainLayer_addon.so",
                                 KALO_STRIPS_PLUGIN_DIR "/libkalo_stereo_addon.so",
                                 KALO_STRIPS_PLUGIN_DIR "/libkalo_masterDCA_addon.so",
                                 KALO_STRIPS_PLUGIN_DIR "/libkalo_mixer_addon.so",
                                 KALO_STRIPS_PLUGIN_DIR "/libkalo_fxrtn_addon.so",
                                 KALO_STRIPS_PLUGIN_DIR "/libkalo_matrix_addon.so",
                                 KALO_STRIPS_PLUGIN_DIR "/libkalo_editor_MainStereo_addon.so", KALO_STRIPS_STANDIN})
            ASSERT_TRUE(QFile::copy(QString::fromLatin1(file),
                                    plugins + QLatin1Char('/') + QFileInfo(QString::fromLatin1(file)).fileName()))
                << file;
        qputenv(NS_Utilities::kResourceDirVariable, QFile::encodeName(m_root.filePath(QStringLiteral("Resources"))));
        component = static_cast<CompIMPInitialise *>(
            static_cast<IMPInitialise *>(MyFactoryFunction(nullptr, &IID_IMPInitialise)));
        ASSERT_NE(component, nullptr);
        std::uint32_t flags = 0x40;
        ASSERT_EQ(component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags), S_OK);
        api = component->memAPI();
        ASSERT_NE(api, nullptr);
        server = component->userInterfaceServer();
        window = std::make_unique<QMainWindow>();
        area = server->workspace(window.get());
        window->setCentralWidget(area);
        window->resize(1000, 900);
        window->show();
        server->UI_assignContext(window->menuBar(), area);
        server->createUIElements();
    }
    void TearDown() override
    {
        window.reset(); // the editors go while the memory API they are bound to lives
        if (component) {
            component->MPDisconnect();
            const std::shared_ptr<const TComponentSync> sync = component->teardownState();
            EXPECT_EQ(component->Release(), 0u);
            EXPECT_TRUE(pumpUntil([&] {
                std::lock_guard lock(sync->waitMutex);
                return sync->disposed;
            }));
        }
        qunsetenv(NS_Utilities::kResourceDirVariable);
    }

    IGenericEditorPluginInterface *addOn(const QUuid &id) const
    {
        TAddOnDescriptor *d = component->modules()->findById(id);
        return d ? d->addOn : nullptr;
    }
    QWidget *open(const QUuid &kind, int number)
    {
        QWidget *widget = nullptr;
        EXPECT_EQ(server->CS_openEditor(kind, number, &widget, nullptr, true), S_OK);
        return widget;
    }
    // Element and parameter of a symbolic name "kElement/kParam".
    IMemAPI::TSymbolQuery symbol(const char *name) const
    {
        IMemAPI::TSymbolQuery query[2] = {{name, -1, -1}, {nullptr, -1, -1}};
        EXPECT_EQ(api->MAPI_translateSymbolicNames(query), S_OK);
        return query[0];
    }
    void setParam(const char *name, int channel, int value)
    {
        const IMemAPI::TSymbolQuery s = symbol(name);
        api->MAPI_lock(true);
        EXPECT_EQ(api->MAPI_setIndParam(s.element, s.param, short(channel), value, api->MAPI_dirtyAllFlags(),
                                        IMemAPI::kPostNone),
                  S_OK)
            << name;
        api->MAPI_lock(false);
    }

    QTemporaryDir m_config;
    QTemporaryDir m_root;
    shelltest::FakeHost host;
    shelltest::FakeOutput output;
    CompIMPInitialise *component = nullptr;
    IMemAPI *api = nullptr;
    CUserInterfaceServer *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
};

} // namespace stripstest
