// Every window of every add-on of the plug-in folder, opened from the shell's "Windows" menu at the process's device-pixel ratio, and every dialog they and the add-ons' menu entries open: texts fit where they are drawn, selectors show their label, pictures are drawn whole and sharp.
#include "common/testpaths.h"
#include "paintrecorder.h"

#include "addons/common/formtable.h"
#include "shell/addonsession.h"

#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"

#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <set>

namespace {

using looktest::DrawnPicture;
using looktest::DrawnText;
using looktest::PaintRecord;

enum class Check { TextFits, PicturesWhole };

// One fault found: the window (its "Windows" menu path, with the pop-up it opened), the widget (its
// object names from the window down) and what is wrong.
struct Fault
{
    QString window;
    QString widget;
    QString what;
};

// Faults that are known and being mended elsewhere; each line names its item. `window`, `widget`
// and `what` are wildcard patterns over the fault's window, widget and description. The list
// empties as the mends land: a line that matches nothing fails the test, so that it goes with its
// fault.
struct KnownFault
{
    const char *window;
    const char *widget;
    const char *what;
    Check check;
    int ratio; // 0: at both ratios
    const char *why;
};

// Faults the walk reports without failing, each with why it stays: none at present.
const std::vector<KnownFault> kKnownFaults = {};

// A dialog that an add-on opens from inside one of its windows or from a menu entry of its own,
// as a user opens it: `button` is the object name of the button clicked in the window whose
// "Windows" path matches `from` (a wildcard pattern), or, with no button, `from` is the menu path
// of the entry chosen in the main window's menu bar. `dialog` is the object name of the dialog
// that must show (its class when it has none). With `existing`, a folder asked for on the way is
// answered with a fresh folder that holds a file of that name, so that the window asks about it.
struct DialogTrigger
{
    const char *from;
    const char *button;
    const char *dialog;
    const char *existing = nullptr;
};

const std::vector<DialogTrigger> kDialogs = {
    {"&File/System Setup...", nullptr, "SystemSetup"},
    {"&File/Mixer Setup...", nullptr, "MixerSetup"},
    {"&Help/Info for KALO Editor", nullptr, "*"},
    {"&Synchronization/Re-Synchronize...", nullptr, "*"},
    {"GEQ Editor/Active Unit", "link_button", "*"},
    {"Surround Editor", "pair_button", "*"},
    {"Selected Channel/Main View", "pair_button", "*"},
    {"Patch Editor/Patch List", "exportButton", "export_confirm", "INNAME.CSV"},
};

// The widget's object names from below `window` down to it; an unnamed widget shows its class.
QString widgetPath(const QWidget *window, const QWidget *w)
{
    QStringList names;
    for (const QWidget *at = w; at && at != window; at = at->parentWidget())
        names.prepend(at->objectName().isEmpty() ? QLatin1String(at->metaObject()->className()) : at->objectName());
    return names.isEmpty() ? QStringLiteral("(window)") : names.join(u'/');
}

// Whether `text` matches `pattern` whole, where "*" stands for any run of characters ("/" too).
bool matches(const char *pattern, const QString &text)
{
    QString re = QRegularExpression::escape(QString::fromUtf8(pattern));
    re.replace(QLatin1String("\\*"), QLatin1String(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(text).hasMatch();
}

QString describe(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
}

// The directions in which `w` scrolls its contents (a viewport of a scroll area with room to
// scroll, or the viewport of a list's header, which scrolls with the list): text cut at its edge
// there is reached by scrolling.
std::pair<bool, bool> scrolls(const QWidget *w)
{
    const auto *area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()) : nullptr;
    if (!area || area->viewport() != w)
        return {false, false};
    if (const auto *header = qobject_cast<const QHeaderView *>(area)) {
        const auto *list = header->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(header->parentWidget())
                                                  : nullptr;
        if (!list)
            return {false, false};
        const bool across = header->orientation() == Qt::Horizontal;
        return {across && list->horizontalScrollBar()->maximum() > 0, !across && list->verticalScrollBar()->maximum() > 0};
    }
    return {area->horizontalScrollBar()->maximum() > 0, area->verticalScrollBar()->maximum() > 0};
}

// Whether `ink` reaches beyond `space` along x (or y), by more than `slack`.
bool beyondX(const QRectF &ink, const QRectF &space, qreal slack)
{
    return ink.left() < space.left() - slack || ink.right() > space.right() + slack;
}
bool beyondY(const QRectF &ink, const QRectF &space, qreal slack)
{
    return ink.top() < space.top() - slack || ink.bottom() > space.bottom() + slack;
}

// Texts of one widget as drawn: each within its space, none over another.
void checkTexts(const QWidget *w, const PaintRecord &record, qreal ratio, const std::function<void(QString)> &fault)
{
    const qreal slack = ratio; // one logical pixel of rounding
    const auto [scrollsH, scrollsV] = scrolls(w);
    for (const DrawnText &t : record.texts) {
        if (!t.ink.intersects(t.space))
            continue; // drawn where nothing of it shows
        // Where the widget scrolls, a text cut at its edge is reached by scrolling; one cut by the
        // painter's clip (its cell, its section) is not.
        const bool wide = scrollsH ? !t.clip.isNull() && beyondX(t.ink, t.clip, slack) : beyondX(t.ink, t.space, slack);
        const bool tall = scrollsV ? !t.clip.isNull() && beyondY(t.ink, t.clip, slack) : beyondY(t.ink, t.space, slack);
        if (wide || tall)
            fault(QStringLiteral("text \"%1\" (%2 %3px) drawn %4 in a space of %5")
                      .arg(t.text, t.font.family())
                      .arg(t.font.pixelSize() > 0 ? t.font.pixelSize() : qRound(t.font.pointSizeF() * 4 / 3))
                      .arg(describe(t.ink), describe(t.space)));
    }
    for (qsizetype i = 0; i < record.texts.size(); ++i)
        for (qsizetype j = i + 1; j < record.texts.size(); ++j) {
            const DrawnText &a = record.texts[i];
            const DrawnText &b = record.texts[j];
            if (a.text == b.text)
                continue; // a text drawn twice (an etched or shadowed face)
            const QRectF both = a.ink & b.ink;
            if (both.width() > slack && both.height() > slack)
                fault(QStringLiteral("text \"%1\" drawn over \"%2\" at %3").arg(a.text, b.text, describe(both)));
        }
    // A selector with labels shows the chosen one, also over a picture.
    if (const auto *popup = qobject_cast<const CPopup *>(w); popup && !popup->labelList().isEmpty()
        && record.texts.isEmpty())
        fault(QStringLiteral("selector with labels \"%1\" shows none").arg(popup->labels().left(60)));
}

// Pictures of one widget as drawn: never from fewer pixels than they cover, never a part of the
// picture measured in logical pixels.
void checkPictures(const PaintRecord &record, qreal ratio, const std::function<void(QString)> &fault)
{
    for (const DrawnPicture &p : record.pictures) {
        if (p.tiled) {
            if (p.ratio < ratio)
                fault(QStringLiteral("picture of ratio %1 tiled over %2").arg(p.ratio).arg(describe(p.target)));
            continue;
        }
        if (p.target.width() > p.source.width() + 1 || p.target.height() > p.source.height() + 1)
            fault(QStringLiteral("picture %1 (ratio %2) drawn from %3 pixels onto %4 pixels")
                      .arg(QStringLiteral("%1x%2").arg(p.pixels.width()).arg(p.pixels.height()))
                      .arg(p.ratio)
                      .arg(describe(p.source), describe(p.target)));
        const QSizeF logical = p.pixels / p.ratio;
        if (p.ratio > 1 && p.source.topLeft().isNull() && qAbs(p.source.width() - logical.width()) < 0.5
            && qAbs(p.source.height() - logical.height()) < 0.5)
            fault(QStringLiteral("picture %1x%2 (ratio %3) drawn only from its top-left quarter %4 (a source in logical pixels)")
                      .arg(p.pixels.width())
                      .arg(p.pixels.height())
                      .arg(p.ratio)
                      .arg(describe(p.source)));
    }
}

// Every add-on of the plug-in folder in a connected shell with a shown main window.
class EveryWindow : public shelltest::AddOnSession, public ::testing::WithParamInterface<Check>
{
protected:
    QStringList addOnPaths() const override
    {
        QStringList paths;
        const QDir folder(kalotest::qpath("KALO_PLUGIN_DIR"));
        for (const QString &name : folder.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
            paths << folder.filePath(name);
        return paths;
    }

    // Every entry of "&Windows" below `menu` that opens something, with its path.
    static void entriesOf(QMenu *menu, const QString &prefix, QList<std::pair<QString, QAction *>> &out)
    {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            const QString path = prefix.isEmpty() ? a->text() : prefix + u'/' + a->text();
            if (a->menu())
                entriesOf(a->menu(), path, out);
            else if (a->text() != QLatin1String("Close") && a->text() != QLatin1String("Close All")
                     && a->text() != QLatin1String("&Close") && a->text() != QLatin1String("Close &All"))
                out.append({path, a});
        }
    }

    // Checks `window` and every shown widget below it.
    void walk(QWidget *window, const QString &name, Check check)
    {
        const qreal ratio = qApp->devicePixelRatio();
        QList<QWidget *> widgets{window};
        widgets += window->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(widgets)) {
            if (!w->isVisible())
                continue;
            const PaintRecord record = looktest::recordPainting(w, ratio);
            textsSeen += record.texts.size();
            picturesSeen += record.pictures.size();
            const auto fault = [&](const QString &what) { faults.append({name, widgetPath(window, w), what}); };
            if (check == Check::TextFits)
                checkTexts(w, record, ratio, fault);
            else
                checkPictures(record, ratio, fault);
        }
    }

    // Opens the grid of every shown selector below `window` once per list of labels and checks it.
    void walkPopups(QWidget *window, const QString &name, Check check)
    {
        std::set<QString> seen;
        for (CPopup *popup : window->findChildren<CPopup *>()) {
            if (!popup->isVisible() || !popup->isEnabled())
                continue;
            emit popup->pressed();
            CPopupItem *grid = popup->PopupItem();
            if (!grid || !grid->isVisible())
                continue;
            if (seen.insert(grid->labels().join(u';')).second)
                walk(grid, name + QStringLiteral(" > pop-up of ") + widgetPath(window, popup), check);
            grid->cancelClose();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The window as shown shows something; saved as window-<path>@<ratio>x.png when the screenshot
    // folder is set.
    static void screenshot(QWidget *w, const QString &path)
    {
        const QPixmap shot = w->grab();
        EXPECT_TRUE(addontest::hasSeveralColours(shot.toImage())) << path.toStdString() << " is one colour";
        const QString folder = addontest::screenshotFolder();
        if (folder.isEmpty())
            return;
        ASSERT_TRUE(QDir().mkpath(folder));
        QString name = path;
        name.replace(u'/', QLatin1String(" - ")).remove(u'&');
        const QString file = folder + QStringLiteral("/window-%1@%2x.png").arg(name).arg(qRound(shot.devicePixelRatio()));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
    }

    // Walks the dialog that `open` shows (modal or not) while it is shown, then closes it with its
    // rejection; answers the dialogs walked (more than one where the first opened another).
    QStringList walkDialogsOf(const std::function<void()> &open, const QString &from, Check check,
                              const char *existing = nullptr)
    {
        QStringList walked;
        QTemporaryDir folder;
        if (existing) {
            QFile file(folder.filePath(QString::fromLatin1(existing)));
            EXPECT_TRUE(folder.isValid() && file.open(QIODevice::WriteOnly)) << existing;
        }
        DialogHook hook([&](QDialog *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                // The platform's, not ours: answered, not walked.
                if (existing && files->fileMode() == QFileDialog::Directory) {
                    files->setDirectory(folder.path());
                    static_cast<QDialog *>(files)->accept(); // QFileDialog::accept, which checks the folder
                } else {
                    files->reject();
                }
                return;
            }
            const QString name = dialog->objectName().isEmpty() ? QLatin1String(dialog->metaObject()->className())
                                                                : dialog->objectName();
            const QString path = from + QStringLiteral(" > dialog ") + name;
            walked << name;
            if (check == Check::TextFits)
                screenshot(dialog, path);
            walk(dialog, path, check);
            dialog->reject();
        });
        open();
        // A dialog shown without a loop of its own is walked here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return walked;
    }

    // Watches the process for a dialog being shown; `act` runs on it from the event loop, once it
    // is shown and laid out (inside a modal dialog's own loop).
    class DialogHook : public QObject
    {
    public:
        explicit DialogHook(std::function<void(QDialog *)> act) : m_act(std::move(act))
        {
            qApp->installEventFilter(this);
        }
        ~DialogHook() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
                const QPointer<QDialog> shown(dialog);
                QTimer::singleShot(0, this, [this, shown] {
                    if (shown && shown->isVisible())
                        m_act(shown);
                });
            }
            return false;
        }

    private:
        std::function<void(QDialog *)> m_act;
    };

    // The entry `path` ("&File/Mixer Setup...") of the main window's menu bar, or null.
    QAction *menuEntry(const QString &path) const
    {
        const QStringList parts = path.split(u'/');
        QList<QAction *> actions = window->menuBar()->actions();
        QAction *found = nullptr;
        for (const QString &part : parts) {
            found = nullptr;
            for (QAction *a : std::as_const(actions))
                if (a->text() == part)
                    found = a;
            if (!found)
                return nullptr;
            actions = found->menu() ? found->menu()->actions() : QList<QAction *>();
        }
        return found;
    }

    // Opens every dialog of kDialogs that the window `frame` (at "Windows" path `path`) opens.
    void walkDialogsOfWindow(QWidget *frame, const QString &path, Check check)
    {
        for (size_t k = 0; k < kDialogs.size(); ++k) {
            const DialogTrigger &t = kDialogs[k];
            if (!t.button || dialogsWalked[k] || !matches(t.from, path))
                continue;
            auto *button = frame->findChild<QAbstractButton *>(QString::fromLatin1(t.button));
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            checkDialogs(k, walkDialogsOf([&] { QTest::mouseClick(button, Qt::LeftButton); }, path, check, t.existing));
        }
    }

    // Records that trigger `k` showed `walked`, the first of them the dialog it names.
    void checkDialogs(size_t k, const QStringList &walked)
    {
        dialogsWalked[k] = true;
        ++dialogsSeen;
        EXPECT_FALSE(walked.isEmpty()) << kDialogs[k].from << " showed no dialog";
        if (!walked.isEmpty()) {
            EXPECT_TRUE(matches(kDialogs[k].dialog, walked.first()))
                << kDialogs[k].from << " showed " << walked.join(u',').toStdString();
        }
        std::cout << kDialogs[k].from << (kDialogs[k].button ? " > " : "")
                  << (kDialogs[k].button ? kDialogs[k].button : "") << ": " << walked.join(u',').toStdString() << '\n';
    }

    QList<Fault> faults;
    std::vector<bool> dialogsWalked = std::vector<bool>(kDialogs.size(), false);
    int dialogsSeen = 0;
    qsizetype textsSeen = 0;
    qsizetype picturesSeen = 0;
};

TEST_P(EveryWindow, LooksWhole)
{
    const Check check = GetParam();
    QList<std::pair<QString, QAction *>> entries;
    for (QAction *top : window->menuBar()->actions())
        if (top->text() == QLatin1String("&Windows") && top->menu())
            entriesOf(top->menu(), QString(), entries);
    ASSERT_GT(entries.size(), 40);

    int walked = 0;
    for (const auto &[path, action] : std::as_const(entries)) {
        action->trigger();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QMdiSubWindow *frame = area->activeSubWindow();
        if (!frame || !frame->widget() || !frame->isVisible())
            continue; // an entry that runs something and shows no window
        ++walked;
        if (check == Check::TextFits)
            screenshot(frame->widget(), path);
        walk(frame->widget(), path, check);
        walkPopups(frame->widget(), path, check);
        walkDialogsOfWindow(frame->widget(), path, check);
    }
    // The dialogs of the other menus, chosen as a user chooses them.
    for (size_t k = 0; k < kDialogs.size(); ++k) {
        if (kDialogs[k].button)
            continue;
        QAction *entry = menuEntry(QString::fromLatin1(kDialogs[k].from));
        EXPECT_NE(entry, nullptr) << kDialogs[k].from;
        if (entry)
            checkDialogs(k, walkDialogsOf([entry] { entry->trigger(); }, QString::fromLatin1(kDialogs[k].from), check));
    }
    for (size_t k = 0; k < kDialogs.size(); ++k)
        EXPECT_TRUE(dialogsWalked[k]) << "no window or menu entry opened the dialog of " << kDialogs[k].from;
    EXPECT_GT(walked, 40);
    // The walk saw what the windows draw (a recorder that saw nothing would pass every check).
    EXPECT_GT(textsSeen, 1000);
    EXPECT_GT(picturesSeen, 1000);
    std::cout << "walked " << walked << " windows and " << dialogsSeen << " dialogs: " << textsSeen << " texts, " << picturesSeen << " pictures\n";

    const int ratio = qRound(qApp->devicePixelRatio());
    const auto applies = [&](const KnownFault &k) { return k.check == check && (k.ratio == 0 || k.ratio == ratio); };
    std::vector<bool> used(std::size(kKnownFaults), false);
    for (const Fault &f : std::as_const(faults)) {
        bool known = false;
        for (size_t k = 0; k < std::size(kKnownFaults); ++k)
            if (applies(kKnownFaults[k]) && matches(kKnownFaults[k].window, f.window)
                && matches(kKnownFaults[k].widget, f.widget) && matches(kKnownFaults[k].what, f.what)) {
                used[k] = true;
                known = true;
            }
        if (!known)
            ADD_FAILURE() << "window \"" << f.window.toStdString() << "\", widget " << f.widget.toStdString()
                          << ": " << f.what.toStdString();
    }
    for (size_t k = 0; k < std::size(kKnownFaults); ++k) {
        if (applies(kKnownFaults[k])) {
            EXPECT_TRUE(used[k]) << "the known fault of " << kKnownFaults[k].window << " / " << kKnownFaults[k].widget
                                 << " (" << kKnownFaults[k].why << ") is gone: take its line out";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Checks, EveryWindow, ::testing::Values(Check::TextFits, Check::PicturesWhole),
                         [](const auto &info) {
                             return std::string(info.param == Check::TextFits ? "TextFits" : "PicturesWhole");
                         });

} // namespace
