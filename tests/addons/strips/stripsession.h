// StripSession: a connected editor shell whose plug-in folder holds the built strip add-ons and a stand-in selected-channel add-on, with a main window holding the editors.
#pragma once

#include "common/testpaths.h"
#include "shell/addonsession.h"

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

using shelltest::pumpUntil;

// The strip widgets of a window in creation order: the children named "ChannelStrip<n>".
inline QList<QWidget *> stripsOf(QWidget *window)
{
    QList<QWidget *> strips;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->objectName().startsWith(QLatin1String("ChannelStrip")))
            strips.append(w);
    return strips;
}

// The strip add-ons and the stand-in selected-channel add-on in the plug-in tree.
class StripSession : public shelltest::AddOnSession
{
protected:
    StripSession() { windowSize = {1000, 900}; }
    QStringList addOnPaths() const override
    {
        return {kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_editor_mainLayer_addon.so"),
                kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_stereo_addon.so"),
                kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_masterDCA_addon.so"),
                kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_mixer_addon.so"),
                kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_fxrtn_addon.so"),
                kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_matrix_addon.so"),
                kalotest::qpath("KALO_STRIPS_PLUGIN_DIR") + QStringLiteral("/libkalo_editor_MainStereo_addon.so"),
                kalotest::qpath("KALO_STRIPS_STANDIN")};
    }
    QWidget *open(const QUuid &kind, int number)
    {
        QWidget *widget = nullptr;
        EXPECT_EQ(server->CS_openEditor(kind, number, &widget, nullptr, true), S_OK);
        return widget;
    }
    // Saves the shell's window layout, closes `w` (its frame in the window area with it), loads the
    // layout and answers the reopened window `number` of `kind`.
    QWidget *reopenThroughASavedSession(QWidget *w, const QUuid &kind, int number)
    {
        QByteArray layout;
        EXPECT_EQ(saveLayout(layout), S_OK);
        delete w->parentWidget();
        EXPECT_TRUE(pumpUntil([&] { return area->subWindowList().isEmpty(); }));
        EXPECT_EQ(loadLayout(layout), S_OK);
        EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
        QWidget *again = nullptr;
        EXPECT_EQ(server->CS_isEditorOpened(kind, number, &again), S_OK);
        return again;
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
};

} // namespace stripstest
