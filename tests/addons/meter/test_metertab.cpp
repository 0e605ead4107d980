// The meter tab window in a connected editor shell: four "Meter" entries sharing one window whose pages are the meter pages' editors.
#include "common/testpaths.h"
#include "addons/common/tabwindowsession.h"

#include "../sync/syncfixture.h"
#include "meterfixture.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

namespace {

using shelltest::pumpUntil;
using metertest::kMeterTab;

// The meter tab add-on and the meter pages built so far, from the build's plug-in folder.
class MeterTabWindow : public addontest::TabWindowSession
{
protected:
    MeterTabWindow() : TabWindowSession("Meter", "Meter") {}
    QStringList addOnPaths() const override
    {
        return builtAddOns(kalotest::qpath("KALO_PLUGIN_DIR"), {"meter", "inputMeter", "inputGRMeter"});
    }
    static QWidget *hosted(QWidget *w, int n)
    {
        QWidget *page = w->findChild<QWidget *>(QStringLiteral("page%1").arg(n));
        return page ? page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
};

} // namespace

TEST_F(MeterTabWindow, MenuEntriesAndRecords)
{
    QMenu *menu = tabMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"INPUT METER", "OUTPUT METER", "INPUT GR", "OUTPUT GR"}));
    EXPECT_EQ(menu->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
    IGenericEditorPluginInterface *object = addOn(kMeterTab);
    ASSERT_NE(object, nullptr);
    const char *const kinds[] = {"INPUT METER", "OUTPUT METER", "INPUT GR", "OUTPUT GR"};
    for (int n = 1; n <= 4; ++n) {
        HRes status = 1;
        TGP_Information *info = object->GP_inforamtion(n, &status);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(*info->title, QStringLiteral("Patch Editor -") + QLatin1String(kinds[n - 1]));
        EXPECT_EQ(*info->menuPath, QStringLiteral("&Windows[/]Meter[/]") + QLatin1String(kinds[n - 1]));
        EXPECT_EQ(info->sortKey1, 300);
        EXPECT_EQ(info->sortKey2, 900 + n);
        EXPECT_STREQ(info->windowControlId, "METER___");
        EXPECT_EQ(info->instance, 1);
        EXPECT_EQ(std::uint32_t(info->flagBits) << 16, TGP_Information::singleWindow);
        object->GP_releaseInformation(info);
    }
    for (int n : {0, 5}) {
        HRes status = S_OK;
        EXPECT_EQ(object->GP_inforamtion(n, &status), nullptr);
        EXPECT_EQ(status, E_FAIL);
        EXPECT_EQ(object->GP_create(n, &status), nullptr);
    }
    HRes status = 1;
    EXPECT_EQ(object->GP_editorCount(&status), 4);
    EXPECT_EQ(object->GP_uiEvent(0), E_NOTIMPL);
}

// A first opening by "INPUT GR" makes the input meter page's editor first and ends on page 2; a
// second entry re-uses the window. Pages whose add-on is not there stay empty.
TEST_F(MeterTabWindow, EntriesShareOneWindowWhosePagesAreFilledOnFirstShow)
{
    choose("INPUT GR");
    QWidget *meter = windowOnTab(2);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->windowTitle(), QStringLiteral("Meter"));
    EXPECT_EQ(meter->size(), QSize(763, 663));
    EXPECT_EQ(tabs(meter)->titleString(), QStringLiteral("INPUT METER;OUTPUT METER;INPUT GR;OUTPUT GR"));
    ASSERT_NE(hosted(meter, 0), nullptr);
    EXPECT_EQ(hosted(meter, 0)->objectName(), QStringLiteral("InputMeter"));
    ASSERT_NE(hosted(meter, 2), nullptr);
    EXPECT_EQ(hosted(meter, 2)->objectName(), QStringLiteral("InputGRMeter"));
    EXPECT_EQ(hosted(meter, 1), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return hosted(meter, 2)->isVisible(); }));
    // The page editors are bound by the shell: the GR page starts on gate reduction.
    auto *gate = hosted(meter, 2)->findChild<QAbstractButton *>(QStringLiteral("onoff_gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->isChecked());
    synctest::screenshot(meter, QStringLiteral("metertab-inputgr"));

    choose("INPUT METER");
    ASSERT_EQ(windowOnTab(0), meter);
    EXPECT_TRUE(pumpUntil([&] { return hosted(meter, 0)->isVisible(); }));
    synctest::screenshot(meter, QStringLiteral("metertab-input"));
    choose("OUTPUT GR");
    ASSERT_EQ(windowOnTab(3), meter);
    EXPECT_EQ(tabWindows().size(), 1);

    IGenericEditorPluginInterface *object = addOn(kMeterTab);
    QWidget foreign;
    EXPECT_EQ(object->GP_selectSubId(&foreign, 2), E_FAIL);
    EXPECT_EQ(object->GP_selectSubId(nullptr, 2), E_FAIL);
    EXPECT_EQ(object->GP_selectSubId(meter, 0), E_FAIL);
    EXPECT_EQ(tabs(meter)->tabId(), 3);
}

// The private data is the selected tab; loading a tab answers success and selects it.
TEST_F(MeterTabWindow, PrivateDataIsTheSelectedTab)
{
    choose("INPUT METER");
    QWidget *meter = windowOnTab(0);
    ASSERT_NE(meter, nullptr);
    auto *extension = dynamic_cast<IEditorExtensions *>(meter);
    ASSERT_NE(extension, nullptr);
    clickTab(meter, 1);
    ASSERT_EQ(windowOnTab(1), meter);
    QVariant saved;
    EXPECT_EQ(extension->ppd_save(&saved), S_OK);
    EXPECT_EQ(saved, QVariant(1));
    const QVariant two(2);
    EXPECT_EQ(extension->ppd_load(&two), S_OK);
    ASSERT_EQ(windowOnTab(2), meter);
    EXPECT_NE(hosted(meter, 2), nullptr);
    EXPECT_EQ(extension->ppd_save(nullptr), E_FAIL);
    EXPECT_EQ(extension->ppd_load(nullptr), E_FAIL);
    EXPECT_EQ(extension->EX_execute(), E_NOTIMPL);
    IGenericEditorPluginInterface *module = nullptr;
    EXPECT_EQ(extension->EX_module(&module), S_OK);
    EXPECT_EQ(module, addOn(kMeterTab));

    // The document keeps the tab: the reopened window comes back on "OUTPUT METER".
    clickTab(meter, 1);
    ASSERT_EQ(windowOnTab(1), meter);
    QByteArray layout;
    ASSERT_EQ(saveLayout(layout), S_OK);
    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return tabWindows().isEmpty(); }));
    ASSERT_EQ(loadLayout(layout), S_OK);
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
    EXPECT_NE(windowOnTab(1), nullptr);
}
