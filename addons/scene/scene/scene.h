// NSScene::Scene: the scene window, four tabs over a page stack; three pages hosted from other
// add-ons, the fourth the window's own fade-time page.
#pragma once

#include "utilities/hresult.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <array>
#include <initializer_list>
#include <vector>

class COnOffButton;
class CVQTabWidget;
class IMemAPI;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QStackedWidget;

namespace NSScene {

// Registers the window's image collection with the process (idempotent).
void registerImages();

// The window builds its whole tree in the constructor. Tabs 0-2 host the editor of another add-on,
// opened through startWidget the first time the tab becomes current (again on a later showing
// while it does not exist); the hosted editors are held by guarded pointers, so an editor that went
// away is neither used nor asked, and is built again on its next showing. While SCENE MEMORY is
// current, leaving it or closing the window first asks the hosted scene list. The fade-time
// controls are bound by named addresses once the window is assigned to a memory API. GUI thread
// only.
class Scene : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTab)

public:
    static constexpr int kTabs = 4;
    static constexpr int kFadeTimeTab = 3;

    explicit Scene(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Scene() override;

    virtual void init();
    // The tab shown first; the form's own is -1 (no tab).
    virtual int getStartPage() const { return -1; }
    virtual IMemAPI *memapi() const { return nullptr; }
    // Opens editor `uuid` at sub-id `sub` without showing it: 0 and the widget in *out, or
    // 0x80000008. The form itself opens nothing.
    virtual HRes startWidget(const QUuid &uuid, int sub, QWidget **out);
    // Moves `page` into `holder`; false leaves it where it is.
    virtual bool hostWidget(QWidget *page, QWidget *holder);
    // True when the current tab may be left (`closing`: the window goes). Only the hosted scene
    // list of SCENE MEMORY is asked.
    virtual bool checkForClose(bool closing);

    // The tab whose page was last taken over, -1 before the first.
    int currentTab() const { return m_currentTab; }
    CVQTabWidget *tabWidget() const { return SceneTab; }

signals:
    void tabChanged(int tab);

public slots:
    virtual void postInitialize();
    // Relabels the 48 input fade buttons for pair mode `v` (0: 1 to 48; else 1, 25, 2, 26 ...).
    virtual void handle_VerticalChange(int v);
    virtual void slotAboutToShow(int iSlotToShow);
    virtual void slotTabChanged(int t);
    // Switch the fade of every strip of one side on or off as one undo step: the input side is
    // the inputs, stereo inputs, effect returns and DCA groups (64), the output side the mixes,
    // matrices and stereo masters (34). Without a memory API no undo step is pushed.
    virtual void setAllInput();
    virtual void clearAllInput();
    virtual void setAllOutput();
    virtual void clearAllOutput();
    virtual void languageChange();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    // Hosts editor `uuid`/`iLib` in `pParent` once; `*pWidget` keeps it.
    void goSetupPageLib(const QUuid &uuid, int iLib, QWidget *pParent, QPointer<QWidget> *pWidget);

    QGridLayout *SceneLayout = nullptr;
    CVQTabWidget *SceneTab = nullptr;
    QStackedWidget *widgetStack = nullptr;
    QWidget *page_SceneMemory = nullptr;
    QWidget *page_EventList = nullptr;
    QWidget *page_RecallSafe = nullptr;
    QWidget *page_FadeTime = nullptr;
    QGridLayout *page_FadeTimeLayout = nullptr;
    QFrame *frame48 = nullptr;
    COnOffButton *fading_Button = nullptr, *panning_Button = nullptr, *allinput_Button = nullptr,
                 *allinput_Button_2 = nullptr, *setAll_Input = nullptr, *clearAll_Input = nullptr,
                 *setAll_Output = nullptr, *clearAll_Output = nullptr;

private:
    // One strip group of the fade-time page: its frame and the button group of its fade buttons.
    struct FadeGroup
    {
        QFrame *frame = nullptr;
        QButtonGroup *buttons = nullptr;
    };
    enum Group { kInput, kStin, kFxrtn, kMix, kMatrix, kStereo, kDca, kGroups };

    static constexpr std::size_t kSingleButtons = 8;

    void buildFadeTimePage();
    // The page's single buttons in the form's order.
    std::array<COnOffButton **, kSingleButtons> singleButtons();
    void fadeTimeLanguageChange();
    void setAllFade(std::initializer_list<Group> groups, bool on);

    int m_currentTab = -1;
    QPointer<QWidget> sceneMemoryEditor, eventListEditor, recallSafeEditor;
    std::array<FadeGroup, kGroups> m_groups;
};

} // namespace NSScene
