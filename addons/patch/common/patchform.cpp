// The patch windows' form skeleton.
#include "patchform.h"

#include "utilities/widgethelpers.h"
#include "widgets/controls/conoffbutton.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSpacerItem>

namespace NSPatch {

// Callers find the setup widgets afterwards with findChild by the object names set here, so each
// button's `name` must be the name its form looks up.
QFrame *buildPatchForm(QWidget *form, const char *layoutName, QSize setupSize, QFrame::Shape shape,
                       const char *setupImage, std::span<const FormButton> buttons, bool sideBySide)
{
    // Auto-fill makes the form paint this Window colour behind its children.
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, QColor(67, 68, 78));
    form->setPalette(palette);
    form->setAutoFillBackground(true);

    auto *layout = new QGridLayout(form);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    auto *setupGroup = new QFrame(form);
    setupGroup->setObjectName(QStringLiteral("setupGroup"));
    // Fixed policy together with equal minimum and maximum sizes pins the frame at setupSize,
    // whatever room the grid offers.
    setupGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setupGroup->setMinimumSize(setupSize);
    setupGroup->setMaximumSize(setupSize);
    QPalette setupPalette = setupGroup->palette();
    // The pixmap brush is tiled over the background and is drawn only because auto-fill is on.
    setupPalette.setBrush(QPalette::Window, QBrush(NS_Utilities::loadPixmap(QString::fromLatin1(setupImage))));
    setupGroup->setPalette(setupPalette);
    setupGroup->setAutoFillBackground(true);
    setupGroup->setFrameShape(shape);
    setupGroup->setFrameShadow(QFrame::Raised);
    // Buttons get absolute positions inside setupGroup rather than a layout, all on one line at y
    // 8.
    for (const FormButton &b : buttons) {
        auto *button = new COnOffButton(setupGroup, b.name);
        button->setGeometry(b.x, 8, 52, 15);
        button->setnSubImages(3);
        button->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(b.image)));
        button->setCheckable(false);
        button->setOnStateTrigger(COnOffButton::buttonRelease);
        // No focus, so a click leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
    }
    layout->addWidget(setupGroup, 1, 1);

    auto *patchSite = new QFrame(form);
    patchSite->setObjectName(QStringLiteral("patchSite"));
    patchSite->setFrameShape(QFrame::NoFrame);
    patchSite->setFrameShadow(QFrame::Plain);
    layout->addWidget(patchSite, 3, 0, 1, 3);
    if (sideBySide) {
        auto *siteLayout = new QHBoxLayout(patchSite);
        siteLayout->setContentsMargins(0, 0, 0, 0);
        siteLayout->setSpacing(10);
    } else {
        auto *siteLayout = new QGridLayout(patchSite);
        siteLayout->setContentsMargins(0, 0, 0, 0);
    }

    // Spacers at (0,1), (1,2), (2,1) and (1,0) give a 12 px top gap, a 12 px right margin and a 10
    // px gap above the site, and column 0 expands to push setupGroup to the right.
    layout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 1);
    layout->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 1);
    layout->addItem(new QSpacerItem(380, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);

    // expandedTo takes the larger value in each dimension: a hint of 700 × 400 gives 700 × 521.
    form->resize(form->minimumSizeHint().expandedTo(QSize(685, 521)));
    return patchSite;
}

} // namespace NSPatch
