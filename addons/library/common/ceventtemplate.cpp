/*
 * Builds the event list window: a grid layout holding one CListWidge with fixed colours, click
 * focus and centred selection, whose column titles and sizes languageChange sets as properties.
 * goSetupWindow hands the memory API and that list to the embedded CEventListMemMemApi and has it
 * fill the list for the given page.
 */
#include "library/common/ceventtemplate.h"

#include "library/common/libraryimages.h"
#include "widgets/controls/clistwidge.h"

#include <QtWidgets/QGridLayout>

namespace NSLibTemplate {

CEventTemplate::CEventTemplate(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : "CEventTemplate"));
    setMinimumSize(700, 530);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(67, 68, 78));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont f = font();
    f.setFamily(QStringLiteral("Orvanta Big Font"));
    setFont(f);

    CEventTemplateLayout = new QGridLayout(this);
    CEventTemplateLayout->setObjectName(QStringLiteral("CEventTemplateLayout"));
    CEventTemplateLayout->setContentsMargins(11, 11, 11, 11);
    CEventTemplateLayout->setSpacing(6);

    cListEvent = new CListWidge(this, "cListEvent");
    // Fixed horizontally and expanding vertically; together with AdjustToContents the list's width
    // follows its columns, not the window.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    policy.setHeightForWidth(cListEvent->sizePolicy().hasHeightForWidth());
    cListEvent->setSizePolicy(policy);
    cListEvent->setFocusPolicy(Qt::ClickFocus);
    cListEvent->setMinimumSize(59, 0);
    // A list of fixed width is as wide as its columns (its size hint follows them).
    cListEvent->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    QPalette lp = cListEvent->palette();
    lp.setColor(QPalette::Base, QColor(19, 21, 72));
    cListEvent->setPalette(lp);
    cListEvent->setColTitle(QColor(206, 203, 204));
    cListEvent->setColNormText(QColor(145, 204, 238));
    cListEvent->setColSelectBack(QColor(145, 204, 238));
    cListEvent->setColSelectText(QColor(17, 21, 79));
    cListEvent->setDoCentreSel(true);
    CEventTemplateLayout->addWidget(cListEvent, 0, 0);

    // Runs before the resize so the column sizes it sets already shape the minimum size hint used
    // next.
    languageChange();
    // The window ends up at least 700 by 593, or larger if the hint asks for more.
    resize(minimumSizeHint().expandedTo(QSize(700, 593)));
}

CEventTemplate::~CEventTemplate() = default;

void CEventTemplate::languageChange()
{
    setWindowTitle(tr("Form1"));
    cListEvent->setProperty("strColTitles", tr("No.;EVENT TRIGGER;SCENE TITLE"));
    cListEvent->setProperty("strColSizes", tr("67.3;135.2;67.3:300.3"));
}

// The API and the list are assigned before getValues, so the model has both when it fills the
// list.
void CEventTemplate::goSetupWindow(IMemAPI *api, int page)
{
    m_model.m_api = api;
    m_model.m_list = cListEvent;
    m_model.getValues(page);
}

} // namespace NSLibTemplate
