// The about box through its menu entry: its record, its form, the version and build of this build, and the build stamp that Shift adds.
#include "sessionfixture.h"

#include "about/buildinfo.h"
#include "support/utilities/widgethelpers.h"

#include <QtWidgets/QLabel>

using namespace sessiontest;

namespace {

// String literal concatenation joins the version macro into this line at compile time.
const std::string kVersionLine = "Kalo Editor Project KALO Editor " KALO_EDITOR_VERSION;
const std::string kNotice = "Copyright (C) the Kalo editor developers. All rights reserved.";
// The stamp starts with a space because it is appended directly to kNotice.
const std::string kStamp = " Build " KALO_EDITOR_BUILD;

class AboutBox : public SessionFixture
{
protected:
    bool runAbout(const std::function<void(QDialog *)> &body)
    {
        // The dialog is reached through "&Help" > "Info for KALO Editor", and the dialog must be
        // named "About".
        return runDialog(QStringLiteral("&Help"), QStringLiteral("Info for KALO Editor"), QStringLiteral("About"), body);
    }
    static std::string textOf(QDialog *dialog, const char *name)
    {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label yields "<missing> name" instead of a null pointer, so the failure
        // message shows which label was absent.
        return label ? label->text().toStdString() : std::string("<missing> ") + name;
    }
};

TEST_F(AboutBox, OffersOneBoxUnderHelp)
{
    IGenericEditorPluginInterface *about = addOn(kAbout);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GP_editorCount(nullptr), 1);
    HRes status = E_FAIL;
    TGP_Information *info = about->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kAbout);
    EXPECT_EQ(*info->title, QStringLiteral("Help"));
    EXPECT_EQ(*info->menuPath, QStringLiteral("&Help[/]Info for KALO Editor"));
    EXPECT_EQ(info->accelerator, nullptr);
    EXPECT_EQ(info->sortKey1, 2100);
    EXPECT_EQ(info->sortKey2, 2100);
    // Only the upper 16 bits of the flag word are compared; the lower bits are not checked.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, 0xD0000000u);
    EXPECT_STREQ(info->windowControlId, "");
    EXPECT_EQ(about->GP_releaseInformation(info), S_OK);
    // Editor numbers start at 1 and there is only one editor, so 0 and 2 both give null and E_FAIL
    // from both calls.
    for (int n : {0, 2}) {
        EXPECT_EQ(about->GP_inforamtion(n, &status), nullptr);
        EXPECT_EQ(status, E_FAIL);
        EXPECT_EQ(about->GP_create(n, &status), nullptr);
        EXPECT_EQ(status, E_FAIL);
    }
    EXPECT_EQ(about->GP_extension(nullptr, &status), nullptr);
}

struct FormRow
{
    const char *name;
    const char *className;
    const char *parent;
    // The geometry check is skipped when this is null.
    QRect geometry; // null: placed by the layout
};

const FormRow kForm[] = {
    {"OKButton", "QPushButton", "About", {}},
    {"about_editor_icon", "QLabel", "About", QRect(11, 11, 32, 32)},
    {"notice", "QLabel", "About", {}},
    {"VersionTextLabel", "QLabel", "About", {}},
};

// The box shows this build's version; the build stamp is this build's revision, not a stamp of another build.
TEST_F(AboutBox, ShowsThisBuildsVersionAndItsFormAndIsSavedForAReader)
{
    // The body runs while the modal dialog is open, started from runDialog's zero-time timer.
    ASSERT_TRUE(runAbout([&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About KALO Editor"));
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()); // cannot be resized
        EXPECT_GE(dialog->width(), 397);
        EXPECT_GE(dialog->height(), 88);
        EXPECT_EQ(textOf(dialog, "VersionTextLabel"), kVersionLine);
        EXPECT_EQ(textOf(dialog, "notice"), kNotice);
        for (const FormRow &row : kForm) {
            auto *w = dialog->findChild<QWidget *>(QString::fromLatin1(row.name));
            ASSERT_NE(w, nullptr) << row.name;
            EXPECT_TRUE(w->inherits(row.className)) << row.name;
            EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(row.parent)) << row.name;
            if (!row.geometry.isNull()) {
                EXPECT_EQ(w->geometry(), row.geometry) << row.name;
            }
            // Each widget must be at least its minimum size hint wide so that its text is not cut
            // off.
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << row.name;
            EXPECT_TRUE(dialog->rect().contains(w->geometry())) << row.name;
        }
        auto *icon = dialog->findChild<QLabel *>(QStringLiteral("about_editor_icon"));
        // The pixmap size is in device pixels, so a 32 by 32 icon is 64 by 64 at ratio 2.
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32) * icon->pixmap().devicePixelRatio());
        saveShots(dialog, QStringLiteral("about"));
        click(dialog, "OKButton");
    }));
    // Closed and discarded.
    EXPECT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
}

struct ModifierCase
{
    const char *name;
    Qt::Key key;          // held while the box is created (Key_unknown: none)
    Qt::KeyboardModifier modifier;
    bool stamped;
};

// This gives GoogleTest the case name for its output instead of raw bytes.
void PrintTo(const ModifierCase &c, std::ostream *os)
{
    *os << c.name;
}

class AboutModifiers : public AboutBox, public ::testing::WithParamInterface<ModifierCase>
{
};

TEST_P(AboutModifiers, OnlyShiftAddsThisBuildsStamp)
{
    const ModifierCase &c = GetParam();
    if (c.key != Qt::Key_unknown) {
        // Through the window system, as a held key reaches the application.
        QTest::keyPress(window->windowHandle(), c.key, c.modifier);
        ASSERT_NE(NS_Utilities::modifierState(), 0);
    }
    ASSERT_TRUE(runAbout([&](QDialog *dialog) {
        EXPECT_EQ(textOf(dialog, "notice"), c.stamped ? kNotice + kStamp : kNotice);
        EXPECT_EQ(textOf(dialog, "VersionTextLabel"), kVersionLine);
        click(dialog, "OKButton");
    }));
    if (c.key != Qt::Key_unknown)
        QTest::keyRelease(window->windowHandle(), c.key);
    EXPECT_EQ(NS_Utilities::modifierState(), 0);
}

// The generator names each instance after its case, for example
// AboutBox/AboutModifiers.OnlyShiftAddsThisBuildsStamp/shift.
INSTANTIATE_TEST_SUITE_P(AboutBox, AboutModifiers,
                         ::testing::Values(ModifierCase{"none", Qt::Key_unknown, Qt::NoModifier, false},
                                           ModifierCase{"shift", Qt::Key_Shift, Qt::ShiftModifier, true},
                                           ModifierCase{"control", Qt::Key_Control, Qt::ControlModifier, false},
                                           ModifierCase{"alt", Qt::Key_Alt, Qt::AltModifier, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
