// The DCA/mute group window and its add-on object: two menu entries that share one window, a page each.
#include "addonbase.h"

#include "tabcommon/ctabdialog.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>

namespace NSDcaMuteAddOn {

namespace {

void setBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(58, 58, 71));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// The form of the two-tab window: a tab widget over a stack of two empty pages. GUI thread.
class DCA_MUTE_Group_Assign : public QWidget
{
    Q_OBJECT
public:
    DCA_MUTE_Group_Assign(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
    {
        setObjectName(QString::fromLatin1(name ? name : "DCA_MUTE_Group_Assign"));
        setMinimumSize(578, 598);
        setMaximumSize(1160, 598);
        setBackground(this);
        QFont dotFont = font();
        dotFont.setFamily(QString::fromLatin1("Orvanta Dot Font 1"));
        setFont(dotFont);
        auto *layout = new QGridLayout(this);
        layout->setObjectName(QString::fromLatin1("DCA_MUTE_Group_AssignLayout"));
        layout->setContentsMargins(11, 11, 11, 11);
        layout->setSpacing(6);
        m_tabs = new CVQTabWidget(this);
        m_tabs->setObjectName(QString::fromLatin1("cMirelDcaMuteTabWidget"));
        m_tabs->setTabWidth(130);
        m_tabs->setEnblFontColor(QColor(255, 255, 255));
        m_tabs->setDisablFontColor(QColor(170, 170, 170));
        m_tabs->setAnchor(true);
        m_tabs->setAnchorMarginBottom(15);
        m_tabs->setWidgetStackAnchor(true);
        m_tabs->setTabBGColour(QColor(58, 58, 71));
        m_stack = new QStackedWidget(m_tabs);
        m_stack->setObjectName(QString::fromLatin1("widgetStack1"));
        m_stack->setGeometry(10, 30, 624, 536);
        m_stack->setLineWidth(1);
        m_stack->setMidLineWidth(0);
        setBackground(m_stack);
        for (const char *pageName : {"page1", "page2"}) {
            auto *page = new QWidget(m_stack);
            page->setObjectName(QString::fromLatin1(pageName));
            m_stack->addWidget(page);
        }
        layout->addWidget(m_tabs, 0, 0);
        languageChange();
        resize(QSize(666, 598).expandedTo(minimumSizeHint()));
    }

protected slots:
    virtual void languageChange()
    {
        setWindowTitle(tr("DCA/Mute Group"));
        m_tabs->setTitleString(tr("DCA GROUP ASSIGN;MUTE GROUP ASSIGN"));
    }

protected:
    CVQTabWidget *m_tabs;
    QStackedWidget *m_stack;
};

// The two-tab window: each tab's page is the editor of another add-on, opened through the shell the
// first time the tab is shown and moved into the page, as in the tab window frame but at once.
// Texts are made on the heap (see surroundaddon.h). GUI thread.
class DcaMuteIEditorExtensions final : public DCA_MUTE_Group_Assign, public IEditorExtensions
{
    Q_OBJECT
public:
    DcaMuteIEditorExtensions(IGenericEditorPluginInterface *addOn, IClientServices *services, QWidget *parent,
                             const char *name, Qt::WindowFlags flags)
        : DCA_MUTE_Group_Assign(parent, name, flags), m_addOn(addOn), m_services(services)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        connect(m_tabs, &CVQTabWidget::tabChanged, this, &DcaMuteIEditorExtensions::raisePage);
        m_pages[0] = {{0xA0C5F605, 0x06AE, 0x42A5, 0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63},
                      m_stack->widget(0), nullptr};
        m_pages[1] = {{0xECBC421C, 0xA96B, 0x47A8, 0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40},
                      m_stack->widget(1), nullptr};
    }

    CVQTabWidget *tabWidget() const { return m_tabs; }

    HRes ppd_save(QVariant *out) override { return NSTabCommon::saveTab(m_tabs, out); }
    HRes ppd_load(const QVariant *in) override { return NSTabCommon::loadTab(m_tabs, in); }
    HRes EX_postInitialize(IMemAPI *api) override
    {
        m_api = api;
        return S_OK;
    }
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **out) override { return NSAddOnObject::handOutAddOn(m_addOn, out); }

public slots:
    // Fills page `ipage` on its first show (a page the shell could not fill stays empty and is tried
    // again next time; the page editor keeps its own background), then asks the tab widget for that
    // tab, also for an index outside.
    void showPage(int ipage)
    {
        if (ipage >= 0 && ipage < 2)
            NSTabCommon::hostPage(m_services, m_pages[ipage]);
        m_tabs->changeTab(ipage);
    }

private slots:
    void raisePage(int index)
    {
        if (index >= 0 && index < m_stack->count())
            m_stack->setCurrentIndex(index);
        showPage(index);
    }

private:
    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_addOn; // not reference-counted
    IClientServices *m_services;            // not reference-counted
    NSTabCommon::tabDialogInfo m_pages[2];
};

using F = TGP_Information;

class DcaMuteAddOn final : public NSSyncCommon::AddOnBase
{
public:
    static const H_GUID guid;

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        m_services = services;
        return S_OK;
    }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 2;
    }
    // Both entries carry instance number 1: the shell keys one window for both and selects the
    // entry's page with GP_selectSubId.
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        static const char *const words[] = {"DCA Group Assign", "Mute Group Assign"};
        TGP_Information *info = nullptr;
        if (n >= 1 && n <= GP_editorCount(nullptr)) {
            const QByteArray title = QString::fromLatin1("DCA/Mute Group -%1").arg(QLatin1String(words[n - 1])).toUtf8();
            const QByteArray menu =
                QString::fromLatin1("&Windows[/]DCA/Mute Group[/]%2").arg(QLatin1String(words[n - 1])).toUtf8();
            const NSSyncCommon::EditorEntry entry{title.constData(), n == 1 ? "Ctrl+Alt+1" : nullptr, menu.constData(),
                                                  300, std::uint16_t(1100 + n), F::singleWindow, "DCA_MUTE", 0, 1};
            info = NSSyncCommon::makeRecord(guid.toUuid(), entry);
        }
        if (status)
            *status = info ? S_OK : E_FAIL;
        return info;
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        DcaMuteIEditorExtensions *window = nullptr;
        if (n >= 1 && n <= 2) {
            window = new DcaMuteIEditorExtensions(this, m_services, nullptr, "DCAMuteGroupAssign", Qt::Window);
            window->showPage(n - 1);
        }
        if (status)
            *status = window ? S_OK : E_FAIL;
        return window;
    }
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override
    {
        auto *window = dynamic_cast<DcaMuteIEditorExtensions *>(widget);
        if (status)
            *status = window ? S_OK : E_FAIL;
        return window;
    }
    HRes GP_selectSubId(QWidget *widget, int sub) override
    {
        auto *window = dynamic_cast<DcaMuteIEditorExtensions *>(widget);
        if (!window)
            return E_FAIL;
        window->showPage(sub - 1);
        return S_OK;
    }

private:
    IClientServices *m_services = nullptr; // kept for the tab window; not reference-counted
};

const H_GUID DcaMuteAddOn::guid{0x5CF11C6F, 0x513E, 0x4B18, 0xBA, 0xEF, 0x74, 0x3A, 0x90, 0xDE, 0x9D, 0xDB};

} // namespace NSDcaMuteAddOn

#include "dcamuteaddon.moc"

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDcaMuteAddOn::DcaMuteAddOn;
}
