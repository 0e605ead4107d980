// Window control from the console, the effect editor shortcut and forced refreshes of memory-bound widgets.
#include "apifixture.h"

#include "memapi/tmemproxy.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/syncutil.h"

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <vector>

using namespace apitest;
namespace Lib = NS_LibMap;

namespace {

// Client services that open editor windows as sub-windows of the workspace, one per (editor, index).
class OpeningServices : public FakeServices
{
public:
    HRes CS_openEditor(const QUuid &editor, int index, QWidget **window, const QRect *, bool flag) override
    {
        ++openCalls;
        opened.append({editor, index, flag});
        // Only the low 14 bits of the index go into the key, so an index with higher flag bits set
        // reuses the same sub-window instead of opening a second one.
        const QString key = editor.toString() + QString::number(index & 0x3FFF);
        QMdiSubWindow *&sub = windows[key];
        if (!sub) {
            sub = area->addSubWindow(new QWidget);
            // Keeping the sub-window alive on close leaves the map pointer valid, so a test can
            // close a window, check `isVisible()` and have it reopened by the next call.
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        // Shown on every call, so reopening a closed or minimized window brings it back.
        sub->showNormal();
        if (window)
            *window = sub;
        return S_OK;
    }
    struct Opened
    {
        QUuid editor;
        int index;
        bool flag;
    };
    QMdiArea *area = nullptr;
    QList<Opened> opened;
    QMap<QString, QMdiSubWindow *> windows;
};

// A control bound to one parameter that counts its refreshes.
class RefreshProxy : public QWidget, public TMemProxy
{
public:
    RefreshProxy(IMemAPI *api, QWidget *parent, short channel) : QWidget(parent)
    {
        setMemAPI(api);
        setMemAPIaddress(NS_LibMap::kInputFader, 0, channel);
        setConnected(true);
    }
    void connectMemAPI() override {}
    void process(const quint8 *, int kind, quint32) override
    {
        // Only refresh calls are counted; ordinary value updates for the bound fader leave the
        // count alone.
        if (kind == kRefresh)
            ++refreshes;
    }
    int refreshes = 0;
};

class WindowControl : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        m_area.resize(800, 600);
        m_area.show();
        m_opening.area = &m_area;
        // Passing `m_opening` as the services makes every editor-opening request from the api land
        // in `CS_openEditor` above; ASSERT stops the test if the association fails.
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, &m_opening), S_OK);
        api().MAPI_setWorkspace(&m_area);
    }
    void TearDown() override
    {
        // The workspace is cleared before the base teardown so the api does not keep a pointer to
        // `m_area` past the test.
        api().MAPI_setWorkspace(nullptr);
        ApiFixture::TearDown();
    }
    // The bytes after the command name: window name, window number, F7.
    static std::vector<std::uint8_t> command(const char *name, int number, std::uint8_t end = 0xF7)
    {
        // Exactly eight name bytes are copied with no terminator, so `name` must have at least
        // eight readable characters; `resize` zero-fills the three added bytes. Example:
        // `("PATCHWIN", 2)` gives 8 name bytes, 2 number bytes at offsets 8-9 and the end byte at
        // 10, 11 bytes in all.
        std::vector<std::uint8_t> bytes(name, name + 8);
        bytes.resize(11);
        NS_SyncUtil::write16(bytes.data() + 8, number);
        bytes[10] = end;
        return bytes;
    }

    QMdiArea m_area;
    OpeningServices m_opening;
    const QUuid m_editor{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
};

} // namespace

TEST_F(WindowControl, NamesMustHaveEightCharacters)
{
    // Only names of exactly eight characters are accepted; seven, nine and null all fail.
    EXPECT_EQ(api().MAPI_registerWindowControl("SHORT__", m_editor, 0), E_FAIL);
    EXPECT_EQ(api().MAPI_registerWindowControl("TOOLONG__", m_editor, 0), E_FAIL);
    EXPECT_EQ(api().MAPI_registerWindowControl(nullptr, m_editor, 0), E_FAIL);
    EXPECT_EQ(api().MAPI_registerWindowControl("PATCHWIN", m_editor, 0), S_OK);
    EXPECT_EQ(api().MAPI_sendWindowControl("PATCHWIN", 1), E_NOTIMPL);
}

TEST_F(WindowControl, ACommandOpensTheRegisteredWindowAndAskedAgainClosesIt)
{
    ASSERT_EQ(api().MAPI_registerWindowControl("PATCHWIN", m_editor, 0), S_OK);
    const auto cmd = command("PATCHWIN", 2);
    // A return of 1 means the command was taken; the editor opens later, hence the wait below.
    EXPECT_EQ(console().windowCtrlMsg(cmd.data(), int(cmd.size())), 1);
    ASSERT_TRUE(waitFor([&] { return m_opening.opened.size() == 1; }));
    EXPECT_EQ(m_opening.opened[0].editor, m_editor);
    // Window number 2 in the command arrives as editor index 3, one higher.
    EXPECT_EQ(m_opening.opened[0].index, 3);
    EXPECT_TRUE(m_opening.opened[0].flag);
    QMdiSubWindow *window = m_opening.windows.first();
    // With the window active, the same command still calls the services a second time but ends
    // with the window hidden.
    m_area.setActiveSubWindow(window);
    ASSERT_EQ(m_area.activeSubWindow(), window);
    EXPECT_EQ(console().windowCtrlMsg(cmd.data(), int(cmd.size())), 1);
    ASSERT_TRUE(waitFor([&] { return m_opening.opened.size() == 2; }));
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

TEST_F(WindowControl, MalformedOrUnknownCommandsOpenNothing)
{
    ASSERT_EQ(api().MAPI_registerWindowControl("PATCHWIN", m_editor, 0), S_OK);
    const auto noEnd = command("PATCHWIN", 2, 0x00);
    // Without the F7 end byte the command is refused (0); an unknown name is still taken (1) but
    // opens nothing.
    EXPECT_EQ(console().windowCtrlMsg(noEnd.data(), int(noEnd.size())), 0);
    const auto unknown = command("NOSUCHWN", 2);
    EXPECT_EQ(console().windowCtrlMsg(unknown.data(), int(unknown.size())), 1);
    const auto good = command("PATCHWIN", 2);
    // One byte short of the 11-byte command, or a null buffer, is refused.
    EXPECT_EQ(console().windowCtrlMsg(good.data(), 10), 0);
    EXPECT_EQ(console().windowCtrlMsg(nullptr, 11), 0);
    // Two event-loop passes let any queued opening run before checking that none happened.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_opening.opened.isEmpty());
}

TEST_F(WindowControl, AnEffectRecallOpensThatUnitsEditorForced)
{
    CallbackParams p;
    p.event = 1;
    p.mixer = console().mixer();
    p.word2 = 10;
    p.channel = 4;
    MirelIMemAPI::kalo_callback(p);
    // The callback opens the editor at once, so no wait is needed: channel 4 gives index 5, one
    // higher, with the force-show bits added and the flag false.
    ASSERT_EQ(m_opening.opened.size(), 1);
    EXPECT_EQ(m_opening.opened[0].editor, MirelIMemAPI::kEffectEditor);
    EXPECT_EQ(m_opening.opened[0].index, 5 | MirelIMemAPI::kForceShow);
    EXPECT_FALSE(m_opening.opened[0].flag);
    // A negative unit means the selected one; units are clamped to 0-7.
    console().activateEffectUnitEditor(true, 12);
    // Unit 12 is clamped to 7, giving index 8.
    EXPECT_EQ(m_opening.opened.last().index, 8 | MirelIMemAPI::kForceShow);
    console().activateEffectUnitEditor(true, -1);
    EXPECT_EQ(m_opening.opened.last().index, (api().MAPI_xtndInterface()->MAPI_selectedEffectUnit() + 1)
                                                 | MirelIMemAPI::kForceShow);
}

TEST_F(WindowControl, RefreshRequestsCollectIntoOneRefreshOfEveryWidgetAskedFor)
{
    QWidget first;
    QWidget second;
    auto *a = new RefreshProxy(m_api, &first, 0);
    auto *b = new RefreshProxy(m_api, &second, 1);
    // Refreshes counted during construction are subtracted so only those caused by the requests
    // below remain.
    const int before = a->refreshes + b->refreshes;
    api().MAPI_forceRecursiveUpdate(&first);
    api().MAPI_forceRecursiveUpdate(&second);
    // Three requests, `first` twice, must give exactly two refreshes: the repeated request for the
    // same widget is merged.
    api().MAPI_forceRecursiveUpdate(&first);
    ASSERT_TRUE(waitFor([&] { return a->refreshes > 0 && b->refreshes > 0; }));
    // One more pass lets any extra queued refresh arrive before the total is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(a->refreshes + b->refreshes - before, 2);
}
