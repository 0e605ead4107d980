// NSScene::Scene: the window frame, its tab changes and the hosting of the other add-ons' editors.
#include "scene/scene/scene.h"

#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>

// Builds the scene window: a background-filled frame holding a tab widget over a four-page stack,
// with the fourth page built in place and the first three left empty until an editor is hosted in
// them. A tab change first switches the stack page and then, through slotTabChanged and
// goSetupPageLib, opens and hosts the matching editor the first time its tab is taken over,
// keeping it in a guarded pointer. The plain window's startWidget fails, so only a subclass that
// opens editors fills those pages. Leaving SCENE MEMORY or closing the window goes through
// checkForClose, which asks only the hosted scene list. Q_INIT_RESOURCE sits in this file-scope
// function because the macro cannot be used inside a namespace.
static void initSceneImages() { Q_INIT_RESOURCE(kalo_scene_images); }

namespace NSScene {

// Any number of calls register the images once, so both the window constructor and the add-on
// initialisation can call it.
void registerImages()
{
    // The comma expression runs the registration and then yields true; a function-local static is
    // initialised only on the first call, and that initialisation is thread-safe.
    static const bool registered = (initSceneImages(), true);
    Q_UNUSED(registered);
}

namespace {

// The library list add-on (scene list, event list) and the recall-safe add-on.
const QUuid kLibraryListEditor{0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35};
const QUuid kRecallSafeEditor{0x6DB05177, 0x93B1, 0x4D19, 0xB4, 0xB0, 0x8D, 0x8B, 0x12, 0x60, 0xAC, 0x5E};
const QColor kBackground(67, 68, 78);

// Setting the Window colour alone does not paint a child widget, so autoFillBackground is switched
// on as well.
void paintBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kBackground);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The calls insert ids 0 to 3 in order, so each page's stack index equals its tab index and
// tabChanged can drive setCurrentIndex directly.
QWidget *page(QStackedWidget *stack, const char *name, int id)
{
    auto *w = new QWidget(stack);
    w->setObjectName(QString::fromLatin1(name));
    stack->insertWidget(id, w);
    return w;
}

} // namespace

Scene::Scene(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : "Scene"));
    setMinimumSize(870, 600);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    paintBackground(this);
    QFont f = font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(f);

    SceneLayout = new QGridLayout(this);
    SceneLayout->setObjectName(QStringLiteral("SceneLayout"));
    SceneLayout->setContentsMargins(11, 11, 11, 11);
    SceneLayout->setSpacing(6);

    SceneTab = new CVQTabWidget(this, "SceneTab");
    paintBackground(SceneTab);
    SceneTab->setEnblFontColor(Qt::white);
    SceneTab->setDisablFontColor(QColor(170, 170, 170));
    SceneTab->setAnchor(true);
    SceneTab->setWidgetStackAnchor(true);
    SceneTab->setWidgetStackMarginBottom(10);

    widgetStack = new QStackedWidget(SceneTab);
    widgetStack->setObjectName(QStringLiteral("widgetStack"));
    widgetStack->setGeometry(26, 26, 812, 550);
    widgetStack->setMinimumSize(0, 0);
    widgetStack->setFrameShape(QFrame::NoFrame);
    widgetStack->setLineWidth(0);
    page_SceneMemory = page(widgetStack, "page_SceneMemory", 0);
    page_EventList = page(widgetStack, "page_EventList", 1);
    page_RecallSafe = page(widgetStack, "page_RecallSafe", 2);
    page_FadeTime = page(widgetStack, "page_FadeTime", kFadeTimeTab);
    buildFadeTimePage();
    SceneLayout->addWidget(SceneTab, 0, 0);

    // These virtual calls, and init at the end, run Scene's own versions even for a subclass,
    // because a constructor does not dispatch to overrides.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(870, 608)));

    // The four buttons are members that start null, so these connects must come after
    // buildFadeTimePage above.
    connect(setAll_Input, &QAbstractButton::clicked, this, &Scene::setAllInput);
    connect(clearAll_Input, &QAbstractButton::clicked, this, &Scene::clearAllInput);
    connect(setAll_Output, &QAbstractButton::clicked, this, &Scene::setAllOutput);
    connect(clearAll_Output, &QAbstractButton::clicked, this, &Scene::clearAllOutput);
    // Qt calls slots in the order they were connected, so the stack shows the page before
    // slotTabChanged hosts an editor in it.
    connect(SceneTab, &CVQTabWidget::tabChanged, widgetStack, &QStackedWidget::setCurrentIndex);
    // The window's own tabChanged drives the tab widget, whose tabChanged then comes back through
    // the two connections around this one.
    connect(this, &Scene::tabChanged, SceneTab, &CVQTabWidget::changeTab);
    connect(SceneTab, &CVQTabWidget::tabChanged, this, &Scene::slotTabChanged);
    connect(SceneTab, &CVQTabWidget::aboutToShow, this, &Scene::slotAboutToShow);
    // Resets the current tab to -1, so the first tab change always counts as new.
    init();
}

Scene::~Scene() = default;

void Scene::init()
{
    m_currentTab = -1;
    sceneMemoryEditor = nullptr;
    eventListEditor = nullptr;
    recallSafeEditor = nullptr;
}

void Scene::languageChange()
{
    setWindowTitle(tr("Scene"));
    SceneTab->setTitleString(tr("SCENE MEMORY;EVENT LIST;RECALL SAFE;FADE TIME"));
    fadeTimeLanguageChange();
}

// Because this fails, goSetupPageLib hosts nothing in a plain Scene.
HRes Scene::startWidget(const QUuid &, int, QWidget **) { return E_FAIL; }

// Changing a widget's parent hides it, so show is needed; Qt::Widget keeps the page a child rather
// than a window.
bool Scene::hostWidget(QWidget *page, QWidget *holder)
{
    page->setParent(holder, Qt::Widget);
    page->move(0, 0);
    page->show();
    return true;
}

// With the base start page of -1, the tab widget is asked to change to no tab.
void Scene::postInitialize() { emit tabChanged(getStartPage()); }

bool Scene::checkForClose(bool closing)
{
    // Tab 0 without a live editor, and every other tab, may always be left.
    if (m_currentTab != 0 || !sceneMemoryEditor)
        return true;
    // The scene list's answer to "H_READY_FOR_CLOSE", asked by name; an editor without it may be left.
    bool ready = true;
    // The method is looked up by its normalized signature; if it is missing, ready stays true. The
    // flag goes as 0 or 1, for example 1 from closeEvent.
    if (sceneMemoryEditor->metaObject()->indexOfMethod("setReadyForClose(QVariant)") >= 0)
        QMetaObject::invokeMethod(sceneMemoryEditor, "setReadyForClose", Q_RETURN_ARG(bool, ready),
                                  Q_ARG(QVariant, QVariant(int(closing))));
    return ready;
}

void Scene::slotAboutToShow(int)
{
    if (!checkForClose(false))
        SceneTab->bChangeAllowed = false;
}

void Scene::slotTabChanged(int t)
{
    // Reselecting the current tab neither reopens nor rehosts an editor.
    if (t == m_currentTab)
        return;
    switch (t) {
    // Both lists come from the same editor, with sub-id 1 for the scene list and 13 for the event
    // list.
    case 0: goSetupPageLib(kLibraryListEditor, 1, page_SceneMemory, &sceneMemoryEditor); break;
    case 1: goSetupPageLib(kLibraryListEditor, 13, page_EventList, &eventListEditor); break;
    case 2: goSetupPageLib(kRecallSafeEditor, 1, page_RecallSafe, &recallSafeEditor); break;
    // The fade-time page needs no hosting because the constructor builds it.
    default: break;
    }
    // This is set even when hosting failed, so an editor is retried only after another tab has
    // been current.
    m_currentTab = t;
}

void Scene::goSetupPageLib(const QUuid &uuid, int iLib, QWidget *pParent, QPointer<QWidget> *pWidget)
{
    // A deleted editor reads as null in its guarded pointer, so its tab opens a new one.
    if (*pWidget || iLib == -1 || !pParent)
        return;
    QWidget *widget = nullptr;
    // On any failure *pWidget stays null and a later showing tries again.
    if (startWidget(uuid, iLib, &widget) != S_OK || !widget || !hostWidget(widget, pParent))
        return;
    // A holder whose editor went keeps its layout: the new editor takes the same cell.
    auto *layout = pParent->findChild<QGridLayout *>(QString(), Qt::FindDirectChildrenOnly);
    if (!layout) {
        layout = new QGridLayout(pParent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Cell 0,0 of a zero-margin grid makes the editor fill its holder.
    layout->addWidget(widget, 0, 0);
    *pWidget = widget;
}

// An ignored press goes on to the parent widget.
void Scene::mousePressEvent(QMouseEvent *e) { e->ignore(); }

void Scene::closeEvent(QCloseEvent *e)
{
    if (checkForClose(true))
        e->accept();
    else
        e->ignore();
}

} // namespace NSScene
