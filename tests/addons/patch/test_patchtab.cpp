// The patch tab window in a connected editor shell: its six menu entries share one window whose pages are
// the page add-ons' editors, filled on first show; the tab veto, the saved tab and the form.
#include "common/testpaths.h"
#include "addons/common/tabwindowsession.h"

#include "../sync/syncfixture.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

namespace {

using shelltest::pumpUntil;

const QUuid kPatchTab = QUuid::fromString(QStringLiteral("{E0F7CBE2-78CC-405C-AE96-6734DA916E08}"));
const QString kTitles = QStringLiteral(
    "INPUT PATCH;OUTPUT PATCH;INPUT INSERT PATCH;OUTPUT INSERT PATCH;DIRECT OUT PATCH;PATCH LIST");

// The patch add-on and its page add-ons from the build's plug-in folder, all but the patch list's:
// the PATCH LIST page is one whose editor cannot be opened.
class PatchTabWindow : public addontest::TabWindowSession
{
protected:
    PatchTabWindow() : TabWindowSession("Patch Editor", "Patch Editor") {}
    QStringList addOnPaths() const override
    {
        return builtAddOns(kalotest::qpath("KALO_PLUGIN_DIR"), {"patch", "inputpatch", "outputpatch", "directoutpatch",
                                                             "inputinsertpatch", "outputinsertpatch"});
    }
    static QWidget *page(QWidget *w, int n) { return w->findChild<QWidget *>(QStringLiteral("page%1").arg(n)); }
    // The editors page `n` holds (one once it is filled).
    static QList<QWidget *> hosted(QWidget *w, int n)
    {
        return page(w, n)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    }
    std::vector<int> filledPages(QWidget *w) const
    {
        std::vector<int> out;
        for (int n = 0; n < 6; ++n)
            if (!hosted(w, n).isEmpty())
                out.push_back(n);
        return out;
    }
};

} // namespace

TEST_F(PatchTabWindow, EntriesShareOneWindowWhosePagesAreFilledOnFirstShow)
{
    choose("Input");
    QWidget *patch = windowOnTab(0);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->windowTitle(), QStringLiteral("Patch Editor"));
    EXPECT_EQ(tabs(patch)->titleString(), kTitles);
    EXPECT_EQ(tabs(patch)->tabBar()->count(), 6);
    EXPECT_EQ(filledPages(patch), std::vector<int>{0});
    QPointer<QWidget> input = hosted(patch, 0).value(0);

    choose("Output");
    ASSERT_EQ(windowOnTab(1), patch);
    EXPECT_EQ(filledPages(patch), (std::vector<int>{0, 1}));
    EXPECT_EQ(hosted(patch, 0).value(0), input.data());
    EXPECT_TRUE(hosted(patch, 1).first()->isVisible());
    EXPECT_FALSE(hosted(patch, 1).first()->isWindow()) << "a page editor is drawn inside its page";
    EXPECT_EQ(patch->findChild<QStackedWidget *>(QStringLiteral("pageStack"))->currentWidget(), page(patch, 1));
    // The page editors left the window area: one frame, the patch tab window's.
    EXPECT_TRUE(pumpUntil([&] { return area->findChildren<QMdiSubWindow *>().size() == 1; }));
}

// The first request (page 0) fills the input page; the second selects the patch list's tab,
// whose editor cannot be opened: the tab shows an empty page, tried again on its next show.
TEST_F(PatchTabWindow, APageWithoutEditorStaysEmptyAndTheTabStillChanges)
{
    choose("Patch List");
    QWidget *patch = windowOnTab(5);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(filledPages(patch), std::vector<int>{0});
    EXPECT_TRUE(page(patch, 5)->isVisible());
    clickTab(patch, 1);
    ASSERT_EQ(windowOnTab(1), patch);
    clickTab(patch, 5);
    ASSERT_EQ(windowOnTab(5), patch);
    EXPECT_EQ(filledPages(patch), (std::vector<int>{0, 1}));
}

// Requests made before any is delivered open a page's editor once; a page whose editor went is
// filled anew on its next show.
TEST_F(PatchTabWindow, RequestsFillAPageOnceAndAPageThatWentIsFilledAgain)
{
    choose("Input");
    QWidget *patch = windowOnTab(0);
    ASSERT_NE(patch, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(patch, "showPage", Q_ARG(int, 1)));
    EXPECT_TRUE(hosted(patch, 1).isEmpty()) << "a request is carried out later";
    ASSERT_EQ(windowOnTab(1), patch);
    ASSERT_EQ(hosted(patch, 1).size(), 1);

    delete hosted(patch, 1).first();
    clickTab(patch, 0);
    ASSERT_EQ(windowOnTab(0), patch);
    clickTab(patch, 1);
    ASSERT_EQ(windowOnTab(1), patch);
    ASSERT_EQ(hosted(patch, 1).size(), 1);
    EXPECT_TRUE(hosted(patch, 1).first()->isVisible());
    // Page numbers the window has not: nothing.
    QMetaObject::invokeMethod(patch, "showPage", Q_ARG(int, 6));
    QMetaObject::invokeMethod(patch, "showPage", Q_ARG(int, -7));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tabs(patch)->tabId(), 1);
    // A negative number carries out the request for page ~k at once.
    QMetaObject::invokeMethod(patch, "showPage", Q_ARG(int, -1));
    EXPECT_EQ(tabs(patch)->tabId(), 0);
}

// A receiver of aboutToShow that clears bChangeAllowed keeps the tab, the page and its emptiness.
TEST_F(PatchTabWindow, AVetoedTabChangeFillsNoPage)
{
    choose("Input");
    QWidget *patch = windowOnTab(0);
    ASSERT_NE(patch, nullptr);
    CVQTabWidget *row = tabs(patch);
    QObject::connect(row, &CVQTabWidget::aboutToShow, row, [row] { row->bChangeAllowed = false; });
    clickTab(patch, 3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(row->tabId(), 0);
    EXPECT_EQ(patch->findChild<QStackedWidget *>(QStringLiteral("pageStack"))->currentWidget(), page(patch, 0));
    EXPECT_EQ(filledPages(patch), std::vector<int>{0});
}

TEST_F(PatchTabWindow, PrivateDataIsTheSelectedTab)
{
    choose("Input");
    QWidget *patch = windowOnTab(0);
    ASSERT_NE(patch, nullptr);
    auto *extension = dynamic_cast<IEditorExtensions *>(patch);
    ASSERT_NE(extension, nullptr);
    clickTab(patch, 4);
    ASSERT_EQ(windowOnTab(4), patch);
    QVariant saved;
    EXPECT_EQ(extension->ppd_save(&saved), S_OK);
    EXPECT_EQ(saved, QVariant(4));
    const QVariant one(1);
    EXPECT_EQ(extension->ppd_load(&one), S_OK);
    ASSERT_EQ(windowOnTab(1), patch);
    EXPECT_EQ(hosted(patch, 1).size(), 1);
    for (const QVariant &outside : {QVariant(6), QVariant(-1), QVariant(400)}) {
        EXPECT_EQ(extension->ppd_load(&outside), S_OK);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(tabs(patch)->tabId(), 1) << outside.toString().toStdString();
    }
    const QVariant none;
    EXPECT_EQ(extension->ppd_load(&none), S_OK);
    EXPECT_EQ(windowOnTab(0), patch);
    EXPECT_EQ(extension->ppd_save(nullptr), E_FAIL);
    EXPECT_EQ(extension->ppd_load(nullptr), E_FAIL);
    EXPECT_EQ(extension->EX_execute(), E_NOTIMPL);
    IGenericEditorPluginInterface *module = nullptr;
    EXPECT_EQ(extension->EX_module(&module), S_OK);
    EXPECT_EQ(module, addOn(kPatchTab));
}

// Saving the window layout keeps the selected tab; the reopened window comes back on it with its page filled.
TEST_F(PatchTabWindow, TheDocumentReopensTheWindowOnItsTab)
{
    choose("Output Insert");
    ASSERT_NE(windowOnTab(3), nullptr);
    clickTab(tabWindows().first(), 1);
    ASSERT_NE(windowOnTab(1), nullptr);
    QByteArray layout;
    ASSERT_EQ(saveLayout(layout), S_OK);
    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return tabWindows().isEmpty(); }));
    ASSERT_EQ(loadLayout(layout), S_OK);
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
    QWidget *patch = windowOnTab(1);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(hosted(patch, 1).size(), 1);
}

// The add-on makes a window for entries 1 to 6 only and selects pages of its own windows only; a
// window that goes before its requests are carried out leaves them nothing to do.
TEST_F(PatchTabWindow, AddOnMakesAndSelectsItsOwnWindowsOnly)
{
    IGenericEditorPluginInterface *object = addOn(kPatchTab);
    ASSERT_NE(object, nullptr);
    for (int n : {0, 7, -1}) {
        HRes status = S_OK;
        EXPECT_EQ(object->GP_create(n, &status), nullptr) << n;
        EXPECT_EQ(status, E_FAIL) << n;
    }
    HRes status = E_FAIL;
    std::unique_ptr<QWidget> made(object->GP_create(6, &status));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(made->objectName(), QStringLiteral("Patch Editor"));
    EXPECT_TRUE(made->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_NE(object->GP_extension(made.get(), &status), nullptr);
    QWidget foreign;
    status = E_FAIL;
    EXPECT_EQ(object->GP_extension(&foreign, &status), nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(object->GP_selectSubId(&foreign, 2), E_FAIL);
    EXPECT_EQ(object->GP_selectSubId(nullptr, 2), E_FAIL);
    EXPECT_EQ(object->GP_selectSubId(made.get(), 0), E_FAIL);
    EXPECT_EQ(object->GP_selectSubId(made.get(), 2), S_OK);
    // Requests still posted when their window goes are delivered harmlessly and open nothing.
    made.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// The window's tree, size limits and tab row; screenshots at ratio 1 and 2 for a reader.
TEST_F(PatchTabWindow, FormAndScreenshots)
{
    choose("Input");
    QWidget *patch = windowOnTab(0);
    ASSERT_NE(patch, nullptr);
    EXPECT_STREQ(patch->metaObject()->className(), "NSPatchAddOn::PatchIEditorExtensions");
    struct Row
    {
        const char *name;
        const char *className;
        const char *parent;
    };
    const Row rows[] = {{"TabWidget", "CVQTabWidget", "Patch Editor"},
                        {"pageStack", "QStackedWidget", "TabWidget"},
                        {"page0", "QWidget", "pageStack"},
                        {"page5", "QWidget", "pageStack"}};
    for (const Row &row : rows) {
        QWidget *w = patch->findChild<QWidget *>(QLatin1String(row.name));
        ASSERT_NE(w, nullptr) << row.name;
        EXPECT_STREQ(w->metaObject()->className(), row.className) << row.name;
        EXPECT_EQ(w->parent()->objectName(), QLatin1String(row.parent)) << row.name;
    }
    EXPECT_EQ(patch->layout()->objectName(), QStringLiteral("MeterWindowLayout"));
    EXPECT_EQ(patch->minimumSize(), QSize(785, 592));
    EXPECT_EQ(tabs(patch)->tabWidth(), 116);
    EXPECT_EQ(tabs(patch)->enblFontColor(), QColor(255, 255, 255));
    EXPECT_EQ(tabs(patch)->disablFontColor(), QColor(170, 170, 170));
    EXPECT_EQ(patch->font().family(), QFont(QStringLiteral("Orvanta Dot Font 1")).family());
    area->subWindowList().first()->resize(300, 200);
    EXPECT_EQ(patch->size().expandedTo(QSize(785, 592)), patch->size());

    area->subWindowList().first()->resize(1000, 700);
    ASSERT_TRUE(pumpUntil([&] { return hosted(patch, 0).first()->isVisible(); }));
    synctest::screenshot(patch, QStringLiteral("patchtab"));
    patch->resize(patch->minimumSize());
    clickTab(patch, 1);
    ASSERT_EQ(windowOnTab(1), patch);
    ASSERT_TRUE(pumpUntil([&] { return hosted(patch, 1).first()->isVisible(); }));
    synctest::screenshot(patch, QStringLiteral("patchtab-output-smallest"));
}
