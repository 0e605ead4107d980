// The about box's form and editor widget.
#include "about/about.h"
#include "about/buildinfo.h"

#include "memapi/imemapi.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

// Q_INIT_RESOURCE may only be used outside a namespace, so the resource initialization lives in
// this free helper, which registerImages in NSAbout calls.
static void initAboutImages() { Q_INIT_RESOURCE(kalo_about_images); }

namespace NSAbout {

void registerImages()
{
    // A function-local static is initialized exactly once, and thread-safely since C++11. The
    // comma expression therefore runs the resource initialization on the first call only, and
    // later calls do nothing.
    static const bool registered = (initAboutImages(), true);
    Q_UNUSED(registered);
}

About::About(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : "About"));
    setModal(modal);
    AboutLayout = new QGridLayout(this);
    AboutLayout->setObjectName(QStringLiteral("AboutLayout"));
    AboutLayout->setContentsMargins(11, 11, 11, 11);
    AboutLayout->setSpacing(6);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    AboutLayout->addWidget(OKButton, 0, 2);
    about_editor_icon = new QLabel(this);
    about_editor_icon->setObjectName(QStringLiteral("about_editor_icon"));
    // The icon is held at 32 by 32 pixels, and scaled contents stretch any pixmap to that size.
    // The filled dark-blue window colour shows wherever the pixmap leaves the label uncovered.
    about_editor_icon->setFixedSize(32, 32);
    about_editor_icon->setAutoFillBackground(true);
    QPalette iconColours = about_editor_icon->palette();
    iconColours.setColor(QPalette::Window, QColor(0, 64, 128));
    about_editor_icon->setPalette(iconColours);
    about_editor_icon->setScaledContents(true);
    AboutLayout->addWidget(about_editor_icon, 0, 0);
    notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("notice"));
    AboutLayout->addWidget(notice, 1, 1);
    VersionTextLabel = new QLabel(this);
    VersionTextLabel->setObjectName(QStringLiteral("VersionTextLabel"));
    AboutLayout->addWidget(VersionTextLabel, 0, 1);
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(397, 88)));
    connect(OKButton, &QPushButton::clicked, this, &QWidget::close);
}

void About::languageChange()
{
    // "%1" and "%2" stay in these texts; the add-on's createEditor fills them after construction.
    setWindowTitle(tr("About %1 Editor"));
    OKButton->setText(tr("OK"));
    VersionTextLabel->setText(tr("Kalo Editor Project %1 Editor %2"));
    notice->setText(tr("Copyright (C) the Kalo editor developers. All rights reserved."));
}

AboutIEditorExtensions::AboutIEditorExtensions(QWidget *parent, Qt::WindowFlags flags)
    : About(parent, nullptr, true, flags)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

HRes AboutIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    m_services = api ? api->MAPI_cs() : nullptr;
    // A fixed size; the layout keeps its default constraint, which would shrink the box to its size hint.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    return S_OK;
}

HRes AboutIEditorExtensions::EX_execute()
{
    // Blocks until the box closes. The dialog result is not reported, so this always answers S_OK.
    exec();
    return S_OK;
}

HRes AboutIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    // The box has no module: a given out pointer is cleared and the call fails with E_FAIL.
    if (addOn)
        *addOn = nullptr;
    return E_FAIL;
}

QString AboutIEditorExtensions::buildStamp()
{
    // The leading space lets the stamp be appended straight to the notice text. KALO_EDITOR_BUILD
    // has to expand to a string literal for QStringLiteral.
    return QStringLiteral(" Build %1").arg(QStringLiteral(KALO_EDITOR_BUILD));
}

} // namespace NSAbout
