// The time-code counter window's form and editor widget.
#include "timedisplay/timedisplay.h"

#include "memapi/imemapi.h"
#include "widgets/controls/ctimedisplay.h"

#include <QtWidgets/QGridLayout>

namespace NSTimeDisplay {

TimeDisplay::TimeDisplay(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // TimeDisplayIEditorExtensions passes a null name, so its windows get the default name
    // "TimeDisplay".
    setObjectName(QString::fromLatin1(name ? name : "TimeDisplay"));
    TimeDisplayLayout = new QGridLayout(this);
    TimeDisplayLayout->setObjectName(QStringLiteral("TimeDisplayLayout"));
    TimeDisplayLayout->setContentsMargins(0, 0, 0, 0);
    TimeDisplayLayout->setSpacing(0);
    // With SetFixedSize, the layout holds the form to the size its single child asks for.
    TimeDisplayLayout->setSizeConstraint(QLayout::SetFixedSize);
    timedisplay = new CTimeDisplay(this, "timedisplay");
    // The binding the memory API connects: the event list's frame rate, which sets the format.
    timedisplay->setNamedAddress(QStringLiteral("00kSetupTCEventParams/kTCEventFrameRate"));
    QPalette colours = timedisplay->palette();
    colours.setColor(QPalette::WindowText, QColor(0, 255, 0));
    colours.setColor(QPalette::Window, QColor(0, 0, 0));
    timedisplay->setPalette(colours);
    QFont font = timedisplay->font();
    font.setPointSize(48);
    timedisplay->setFont(font);
    TimeDisplayLayout->addWidget(timedisplay, 0, 0);
    languageChange();
    // This size holds only briefly, because init() then fixes the form to the display's own size
    // hint.
    resize(minimumSizeHint().expandedTo(QSize(354, 56)));
    init();
}

QSize TimeDisplay::sizeHint() const
{
    // The null check covers any call made before the constructor has created the display.
    return timedisplay ? timedisplay->sizeHint() : QWidget::sizeHint();
}

void TimeDisplay::languageChange()
{
    setWindowTitle(tr("Timecode Counter"));
}

void TimeDisplay::init()
{
    if (timedisplay)
        setFixedSize(timedisplay->sizeHint());
}

TimeDisplayIEditorExtensions::TimeDisplayIEditorExtensions(IGenericEditorPluginInterface *addOn)
    : TimeDisplay(nullptr, nullptr), m_addOn(addOn)
{
    // Closing the window deletes it, and the destructor then runs and stops the counter request.
    setAttribute(Qt::WA_DeleteOnClose);
}

TimeDisplayIEditorExtensions::~TimeDisplayIEditorExtensions()
{
    // The console stops sending the counter when its window goes.
    if (m_api)
        m_api->MAPI_reqTimeCodeCounter(false, timedisplay);
}

HRes TimeDisplayIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // The server is registered only when the pointer changes, so a repeat call with the same API
    // registers nothing twice. A null API clears m_api, and the destructor then sends no request.
    if (api != m_api) {
        m_api = api;
        if (api)
            api->MAPI_assignServer(this, 0);
    }
    return S_OK;
}

HRes TimeDisplayIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    // On failure, E_FAIL is returned and *addOn is left untouched. The check also covers a window
    // built without an add-on.
    if (!addOn || !m_addOn)
        return E_FAIL;
    *addOn = m_addOn;
    return S_OK;
}

} // namespace NSTimeDisplay
