// The property page as the host drives it: main window in the host's container, menus, editors shown and reopened, and a document saved and loaded with its windows.
#include "common/testpaths.h"
#include "windowsfixture.h"

#include "appbridge/cforeignwindowwrapper.h"
#include "shell/compipropertypage.h"
#include "shell/genericeditorfactory.h"

#include <QtCore/QDir>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <algorithm>
#include <atomic>
#include <list>
#include <cstring>
#include <thread>

using namespace shelltest;

namespace {

// The host's stream in memory.
class TMemoryStream : public IStream
{
public:
    // Read serves bytes from data starting at pos, while Write only appends to written, so a
    // stream never reads back what it wrote; a test copies written into a new stream to load it.
    explicit TMemoryStream(QByteArray bytes = {}) : data(std::move(bytes)) {}
    // Only IID_IUnknown is answered; any other iid leaves *out null and gives E_NOINTERFACE.
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        *out = iid == IID_IUnknown ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed and nothing is ever deleted: each stream lives on a test's stack, so
    // these only satisfy the interface.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRes Read(void *buffer, std::uint32_t count, std::uint32_t *read) override
    {
        // Clamps the copy to the bytes left: with 10 bytes in data, pos 8 and count 4, n is 2 and
        // pos ends at 10.
        const auto n = std::uint32_t(std::min<qsizetype>(qsizetype(count), data.size() - pos));
        std::memcpy(buffer, data.constData() + pos, n);
        pos += n;
        *read = n;
        // A short read answers 1 instead of S_OK, so the reader can tell the stream ran out before
        // count bytes.
        return n < count ? 1 : S_OK;
    }
    HRes Write(const void *buffer, std::uint32_t count, std::uint32_t *done) override
    {
        // Appends only; data and pos are untouched, so writing never moves the read position.
        written.append(static_cast<const char *>(buffer), qsizetype(count));
        *done = count;
        return S_OK;
    }
    QByteArray data;
    qsizetype pos = 0;
    QByteArray written;
};

// One editing session as the host runs it: a connected component, its page activated in a
// container of the host's window.
struct THostSession
{
    // Comes from connectedComponent() and is given back by disconnectAndRelease in Page::end.
    CompIMPInitialise *component = nullptr;
    CompIPropertyPage *page = nullptr;
    // Obtained through the component's QueryInterface, so it carries a use that end() releases.
    IPersistStream *persist = nullptr;
    // Always the fixture's host window; its address is what Activate receives as the native
    // handle.
    QWidget *container = nullptr;

    CUserInterfaceServer *server() const { return component->userInterfaceServer(); }
    // Null whenever the page has no main window, before Activate or after Deactivate.
    QMdiArea *area() const { return page->mainWindow() ? page->mainWindow()->findChild<QMdiArea *>() : nullptr; }
    QWidget *editor(const QUuid &kind, int number) const
    {
        // Starts null so that, whatever CS_isEditorOpened leaves in it, a kind and number with no
        // window yields null.
        QWidget *window = nullptr;
        server()->CS_isEditorOpened(kind, number, &window);
        return window;
    }
};

class Page : public EditorAddOns
{
protected:
    void SetUp() override
    {
        EditorAddOns::SetUp();
        // The host window is sized and shown so the main window placed in it can report itself
        // visible.
        hostWindow = std::make_unique<QWidget>();
        hostWindow->resize(1000, 720);
        hostWindow->show();
    }
    void TearDown() override
    {
        // Every session is ended while the host window still exists, since each page's main window
        // sits in that container.
        for (THostSession &s : sessions)
            end(s);
        hostWindow.reset();
        ShellFixture::TearDown();
    }
    THostSession &begin()
    {
        THostSession s;
        s.component = connectedComponent();
        // The factory result is cast through IPropertyPage first so the pointer is adjusted from
        // that base to the concrete page.
        s.page = static_cast<CompIPropertyPage *>(
            static_cast<IPropertyPage *>(MyFactoryFunction(nullptr, &IID_IPropertyPage)));
        void *out = nullptr;
        EXPECT_EQ(s.component->QueryInterface(IID_IPersistStream, &out), S_OK);
        s.persist = static_cast<IPersistStream *>(out);
        // The component is handed over as the IUnknown of its IMPInitialise base, the form
        // SetObjects is given in every test here.
        IUnknown *objects[] = {static_cast<IMPInitialise *>(s.component)};
        EXPECT_EQ(s.page->SetObjects(1, objects), S_OK);
        s.container = hostWindow.get();
        // A std::list keeps the reference returned below valid when a later begin() adds another
        // session; a vector could move it.
        sessions.push_back(s);
        return sessions.back();
    }
    HRes activate(THostSession &s, const tagRECT &place = {0, 0, 996, 716})
    {
        // The handle is passed by the address of a local, so the page must take the handle's value
        // during the call.
        void *native = s.container;
        return s.page->Activate(&native, &place, false);
    }
    void end(THostSession &s)
    {
        // A null page marks a session already ended, so end() called by a test and again by
        // TearDown runs its steps once.
        if (!s.page)
            return;
        // Deactivate and the empty SetObjects come before the releases, so the page gives up the
        // component before the component is disconnected.
        s.page->Deactivate();
        s.page->SetObjects(0, nullptr);
        s.page->Release();
        s.persist->Release();
        disconnectAndRelease(s.component);
        s.page = nullptr;
    }
    static QStringList shownEditors(const THostSession &s)
    {
        QStringList names;
        if (QMdiArea *area = s.area())
            for (QMdiSubWindow *frame : area->subWindowList(QMdiArea::CreationOrder))
                if (frame->widget() && frame->isVisible())
                    names << frame->widget()->objectName();
        names.sort();
        return names;
    }
    static QStringList menuBarTexts(const THostSession &s)
    {
        QStringList texts;
        for (const QAction *action : s.page->mainWindow()->menuBar()->actions())
            texts << action->text();
        return texts;
    }

    std::unique_ptr<QWidget> hostWindow;
    std::list<THostSession> sessions;
};

TEST_F(Page, ActivateMakesTheMainWindowInTheHostsContainerWithTheMenus)
{
    THostSession &s = begin();
    ASSERT_EQ(activate(s, {10, 20, 910, 620}), S_OK);
    CForeignWindowWrapper *main = s.page->mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->nativeWindow(), hostWindow.get());
    // The rectangle {10, 20, 910, 620} gives width 910 - 10 = 900 and height 620 - 20 = 600.
    EXPECT_EQ(main->geometry(), QRect(10, 20, 900, 600));
    EXPECT_TRUE(main->isVisible());
    ASSERT_NE(s.area(), nullptr);
    EXPECT_EQ(main->centralWidget(), s.area());
    EXPECT_EQ(menuBarTexts(s), (QStringList{"&Windows", "&Tools"}));
    EXPECT_TRUE(shownEditors(s).isEmpty()) << "the editors come with Show";
    EXPECT_EQ(activate(s), S_OK) << "a second Activate does nothing";
    EXPECT_EQ(s.page->mainWindow(), main);
}

// The host's handle variable may change or go once Activate has answered; the posted call keeps
// the handle it was given.
TEST_F(Page, AnActivateFromAHostThreadKeepsTheHandleItWasGiven)
{
    THostSession &s = begin();
    void *native = s.container;
    const tagRECT place{0, 0, 500, 400};
    HRes answer = E_UNEXPECTED;
    // The thread is joined before anything else, so the answer is known before the GUI thread
    // serves any event.
    std::thread([&] { answer = s.page->Activate(&native, &place, false); }).join();
    EXPECT_EQ(answer, S_OK);
    // Cleared after Activate answered but before the posted call runs; the later check shows the
    // call used the value it was given.
    native = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return s.page->mainWindow() != nullptr; }));
    EXPECT_EQ(s.page->mainWindow()->nativeWindow(), hostWindow.get());
}

TEST_F(Page, ShowFiveOpensTheDefaultEditorsTheFirstTimeOnly)
{
    THostSession &s = begin();
    EXPECT_EQ(s.page->Show(5), E_UNEXPECTED) << "before Activate";
    ASSERT_EQ(activate(s), S_OK);
    EXPECT_EQ(s.page->Show(5), S_OK);
    // By the names here, kSceneB 1 shows as "kilo:1", kSceneA 1 as "lima:1", and kMeter 3 as
    // "kilo:3".
    EXPECT_EQ(shownEditors(s), (QStringList{"kilo:1", "lima:1"}));

    // A null editor closes every window; closing finishes only as events are served, hence the
    // pump.
    s.server()->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s).isEmpty(); }));
    // The defaults open only on the first Show(5), so this one leaves the area empty.
    EXPECT_EQ(s.page->Show(5), S_OK);
    EXPECT_TRUE(shownEditors(s).isEmpty());
    EXPECT_EQ(s.page->Show(7), E_INVALIDARG);
}

TEST_F(Page, ShowZeroHidesTheMainWindowAndKeepsTheEditors)
{
    THostSession &s = begin();
    ASSERT_EQ(activate(s), S_OK);
    ASSERT_EQ(s.page->Show(5), S_OK);
    // A QPointer turns null if the widget is deleted, which lets the checks below prove Show(0)
    // kept the editor.
    QPointer<QWidget> scene = s.editor(kSceneB, 1);
    ASSERT_TRUE(scene);
    EXPECT_EQ(s.page->Show(0), S_OK);
    EXPECT_FALSE(s.page->mainWindow()->isVisible());
    EXPECT_TRUE(scene);
    EXPECT_FALSE(scene->isHidden());
    EXPECT_EQ(s.page->Show(1), S_OK);
    EXPECT_TRUE(scene->isVisible());
    EXPECT_EQ(shownEditors(s), (QStringList{"kilo:1", "lima:1"}));
}

TEST_F(Page, DeactivateThenActivateReopensTheSameWindowsAtTheSamePlaces)
{
    THostSession &s = begin();
    ASSERT_EQ(activate(s), S_OK);
    ASSERT_EQ(s.page->Show(5), S_OK);
    QWidget *meter = nullptr;
    ASSERT_EQ(s.server()->CS_openEditor(kMeter, 3, &meter, nullptr, true), S_OK);
    // The frame, not the editor widget, is moved; its position is compared again after the page is
    // reopened.
    frameOf(meter)->move(120, 90);
    s.server()->CS_closeEditor(s.editor(kSceneA, 1));
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s) == QStringList{"kilo:1", "kilo:3"}; }));

    ASSERT_EQ(s.page->Deactivate(), S_OK);
    EXPECT_EQ(s.page->mainWindow(), nullptr);
    EXPECT_EQ(s.page->component(), nullptr) << "forgotten, its use given back";
    // The subwindows go only once the GUI thread has served the closing, so the test pumps until
    // the workspace is empty.
    ASSERT_TRUE(pumpUntil([&] { return s.server()->workspace(nullptr)->subWindowList().isEmpty(); }));

    IUnknown *objects[] = {static_cast<IMPInitialise *>(s.component)};
    // Deactivate forgot the component, so SetObjects must be called again before the page can
    // activate.
    ASSERT_EQ(s.page->SetObjects(1, objects), S_OK);
    ASSERT_EQ(activate(s), S_OK);
    // Show(1) rather than 5: the windows come back from the layout kept at Deactivate, not from
    // the defaults.
    ASSERT_EQ(s.page->Show(1), S_OK);
    EXPECT_EQ(shownEditors(s), (QStringList{"kilo:1", "kilo:3"}));
    ASSERT_NE(s.editor(kMeter, 3), nullptr);
    EXPECT_EQ(frameOf(s.editor(kMeter, 3))->pos(), QPoint(120, 90));
    EXPECT_EQ(menuBarTexts(s), (QStringList{"&Windows", "&Tools"})) << "menus built again";
}

TEST_F(Page, PageInfoFollowsMove)
{
    THostSession &s = begin();
    tagPROPPAGEINFO info;
    ASSERT_EQ(s.page->GetPageInfo(&info), S_OK);
    // Before any Activate the page reports 996 x 716, the same size as activate()'s default place.
    EXPECT_EQ(info.size.cx, 996);
    EXPECT_EQ(info.size.cy, 716);
    // The title is allocated for the caller, who frees it with std::free after each GetPageInfo.
    std::free(info.pszTitle);
    ASSERT_EQ(activate(s), S_OK);
    const tagRECT moved{0, 0, 1200, 800};
    ASSERT_EQ(s.page->Move(&moved), S_OK);
    ASSERT_EQ(s.page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.size.cx, 1200);
    EXPECT_EQ(info.size.cy, 800);
    EXPECT_EQ(QString::fromUtf16(info.pszTitle), QStringLiteral("KALO"));
    std::free(info.pszTitle);
    EXPECT_EQ(s.page->mainWindow()->size(), QSize(1200, 800));
    EXPECT_EQ(s.page->GetPageInfo(nullptr), E_INVALIDARG);
}

TEST_F(Page, SetObjectsTakesOnlyThisShellsComponent)
{
    THostSession &s = begin();
    FakeHost stranger;
    IUnknown *objects[] = {&stranger};
    EXPECT_EQ(s.page->SetObjects(1, objects), E_INVALIDARG);
    // A rejected SetObjects leaves the earlier component in place.
    EXPECT_EQ(s.page->component(), s.component) << "the component stays";
    IUnknown *none[] = {nullptr};
    EXPECT_EQ(s.page->SetObjects(1, none), E_INVALIDARG);
}

// The host's Save through the real shell writes the windows with the session; a Load into a
// new session, then its page, brings them back where they were.
TEST_F(Page, SaveThenLoadRestoresTheWindowsAndTheirPlaces)
{
    // Declared outside the block so the saved bytes outlive the first session.
    QByteArray document;
    {
        THostSession &s = begin();
        ASSERT_EQ(activate(s), S_OK);
        ASSERT_EQ(s.page->Show(5), S_OK);
        QWidget *meter = nullptr;
        // A QRect of x, y, width, height: after reloading, the frame sits at 260, 140 and the
        // editor is 230 by 170.
        const QRect place(260, 140, 230, 170);
        ASSERT_EQ(s.server()->CS_openEditor(kMeter, 3, &meter, &place, true), S_OK);
        // A property set on the editor is expected back after the load.
        meter->setProperty("privateData", QStringLiteral("peak hold"));
        frameOf(s.editor(kSceneB, 1))->move(15, 25);
        s.server()->CS_closeEditor(s.editor(kSceneA, 1));
        ASSERT_TRUE(pumpUntil([&] { return shownEditors(s) == QStringList{"kilo:1", "kilo:3"}; }));

        TMemoryStream stream;
        ASSERT_EQ(s.persist->Save(&stream, true), S_OK);
        document = stream.written;
        ASSERT_GT(document.size(), 4);
        // The first four bytes hold, big-endian, the length of the rest: a 100-byte document
        // starts with 96.
        EXPECT_EQ(qFromBigEndian<std::uint32_t>(document.constData()), std::uint32_t(document.size() - 4));
        // Ended here so the next session starts from a new component; TearDown then skips this one
        // because its page is null.
        end(s);
    }

    THostSession &again = begin();
    TMemoryStream stream(document);
    ASSERT_EQ(again.persist->Load(&stream), S_OK);
    ASSERT_EQ(activate(again), S_OK);
    ASSERT_EQ(again.page->Show(5), S_OK);
    EXPECT_EQ(shownEditors(again), (QStringList{"kilo:1", "kilo:3"})) << "the saved windows, not the defaults";
    QWidget *meter = again.editor(kMeter, 3);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(frameOf(meter)->pos(), QPoint(260, 140));
    EXPECT_EQ(meter->size(), QSize(230, 170));
    EXPECT_EQ(meter->property("privateData"), QVariant(QStringLiteral("peak hold")));
    ASSERT_NE(again.editor(kSceneB, 1), nullptr);
    EXPECT_EQ(frameOf(again.editor(kSceneB, 1))->pos(), QPoint(15, 25));

    // An artefact for a reader, not an assertion: the host's window with the editor open.
    const QString out = kalotest::qpath("KALO_TEST_OUTPUT_DIR");
    QDir().mkpath(out);
    // grab() renders the host window as it now stands, with the reopened editors inside.
    hostWindow->grab().save(out + QStringLiteral("/mainwindow.png"));
}

// The layout kept at the last Deactivate belongs to the windows of before: a document loaded
// afterwards brings its own windows at the next Show.
TEST_F(Page, ADocumentLoadedWhileThePageIsDownBringsItsOwnWindows)
{
    THostSession &s = begin();
    ASSERT_EQ(activate(s), S_OK);
    ASSERT_EQ(s.page->Show(5), S_OK);
    QWidget *meter = nullptr;
    const QRect place(300, 60, 200, 150);
    ASSERT_EQ(s.server()->CS_openEditor(kMeter, 3, &meter, &place, true), S_OK);
    s.server()->CS_closeEditor(s.editor(kSceneA, 1));
    s.server()->CS_closeEditor(s.editor(kSceneB, 1));
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s) == QStringList{"kilo:3"}; }));
    TMemoryStream document;
    // The document saved here holds only the meter at 300, 60.
    ASSERT_EQ(s.persist->Save(&document, true), S_OK);

    s.server()->CS_closeEditor(meter);
    ASSERT_EQ(s.server()->CS_openEditor(kSceneB, 1, &meter, nullptr, true), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s) == QStringList{"kilo:1"}; }));
    // After this the page keeps "kilo:1", which the load below must override.
    ASSERT_EQ(s.page->Deactivate(), S_OK); // keeps "kilo:1" in memory

    TMemoryStream stream(document.written);
    ASSERT_EQ(s.persist->Load(&stream), S_OK);
    IUnknown *objects[] = {static_cast<IMPInitialise *>(s.component)};
    ASSERT_EQ(s.page->SetObjects(1, objects), S_OK);
    ASSERT_EQ(activate(s), S_OK);
    ASSERT_EQ(s.page->Show(1), S_OK);
    // The loaded document wins over the layout kept at Deactivate: only the meter returns.
    EXPECT_EQ(shownEditors(s), (QStringList{"kilo:3"}));
    ASSERT_NE(s.editor(kMeter, 3), nullptr);
    EXPECT_EQ(frameOf(s.editor(kMeter, 3))->pos(), QPoint(300, 60));
}

// A Save on a host thread has the GUI thread collect the windows; a Load there while the page is
// shown replaces the windows with the document's.
TEST_F(Page, SaveAndLoadOnAHostThreadCarryTheWindows)
{
    THostSession &s = begin();
    ASSERT_EQ(activate(s), S_OK);
    ASSERT_EQ(s.page->Show(5), S_OK);
    QWidget *meter = nullptr;
    const QRect place(200, 100, 210, 160);
    ASSERT_EQ(s.server()->CS_openEditor(kMeter, 3, &meter, &place, true), S_OK);

    TMemoryStream saved;
    HRes answer = E_UNEXPECTED;
    std::atomic<bool> done{false};
    std::thread saver([&] {
        answer = s.persist->Save(&saved, true);
        done = true;
    });
    // The GUI thread serves the saver's request for the windows meanwhile.
    const bool finished = pumpUntil([&] { return done.load(); });
    // Joined before the ASSERTs, so a failed check cannot leave a joinable thread to be destroyed.
    saver.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(answer, S_OK);

    s.server()->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s).isEmpty(); }));
    TMemoryStream stream(saved.written);
    std::thread loader([&] { answer = s.persist->Load(&stream); });
    // Joined before any pumping: Load answers without the GUI thread, and its windows appear only
    // as events are served.
    loader.join();
    ASSERT_EQ(answer, S_OK);
    // The saved set comes back whole: both defaults plus the meter, all closed just before.
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s) == QStringList{"kilo:1", "kilo:3", "lima:1"}; }));
    EXPECT_EQ(frameOf(s.editor(kMeter, 3))->pos(), QPoint(200, 100));
}

// A document whose window layout is damaged: refused, and the windows open stay as they were.
TEST_F(Page, ADocumentWithADamagedLayoutKeepsTheWindows)
{
    THostSession &s = begin();
    ASSERT_EQ(activate(s), S_OK);
    ASSERT_EQ(s.page->Show(5), S_OK);
    s.server()->CS_closeEditor(s.editor(kSceneA, 1));
    ASSERT_TRUE(pumpUntil([&] { return shownEditors(s) == QStringList{"kilo:1"}; }));
    TMemoryStream stream;
    ASSERT_EQ(s.persist->Save(&stream, true), S_OK);

    // The layout is the end of the session: one window, then the 32-byte terminator. Its last
    // value (the window state) becomes a list that claims 4 billion items.
    QByteArray bad = stream.written.chopped(32 + 8) + QByteArray::fromHex("00000002FFFFFFFF")
                     + QByteArray::fromHex("00000000FFFFFFFF").repeated(4);
    // The length prefix is written again from the new size, keeping it consistent with the bytes
    // that follow.
    qToBigEndian(std::uint32_t(bad.size() - 4), bad.data());
    TMemoryStream badStream(bad);
    EXPECT_EQ(s.persist->Load(&badStream), E_FAIL);
    // Any work the failed Load may have posted gets its chance to run before the windows are
    // checked.
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(shownEditors(s), (QStringList{"kilo:1"}));
    // The refused document leaves no saved layout behind.
    EXPECT_TRUE(s.server()->savedLayout().isEmpty());
}

} // namespace
