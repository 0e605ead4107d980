// Every window of every add-on of the plug-in folder, opened from the shell's "Windows" menu at the process's device-pixel ratio: texts fit where they are drawn, selectors show their label, pictures are drawn whole and sharp.
#include "common/testpaths.h"
#include "paintrecorder.h"

#include "addons/common/formtable.h"
#include "shell/addonsession.h"

#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"

#include <vector>

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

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

// Faults that are known and being mended elsewhere; each line names its item. `window` and
// `widget` are wildcard patterns over the fault's window and widget. The list empties as the
// mends land: a line that matches nothing fails the test, so that it goes with its fault.
struct KnownFault
{
    const char *window;
    const char *widget;
    Check check;
    int ratio; // 0: at both ratios
    const char *why;
};

const std::vector<KnownFault> kKnownFaults = {
    // The scene lists' "OUTPUT" column is narrower than its title in the list's row layout, which
    // the library and scene lists share.
    {"Scene/Scene Memory", "*/QHeaderView/qt_scrollarea_viewport", Check::TextFits, 0, "scene list column title wider than its column"},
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
// scroll): text cut there is reached by scrolling.
std::pair<bool, bool> scrolls(const QWidget *w)
{
    const auto *area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()) : nullptr;
    if (!area || area->viewport() != w)
        return {false, false};
    return {area->horizontalScrollBar()->maximum() > 0, area->verticalScrollBar()->maximum() > 0};
}

// Texts of one widget as drawn: each within its space, none over another.
void checkTexts(const QWidget *w, const PaintRecord &record, qreal ratio, const std::function<void(QString)> &fault)
{
    const qreal slack = ratio; // one logical pixel of rounding
    const auto [scrollsH, scrollsV] = scrolls(w);
    for (const DrawnText &t : record.texts) {
        if (!t.ink.intersects(t.space))
            continue; // drawn where nothing of it shows
        const bool wide = t.ink.left() < t.space.left() - slack || t.ink.right() > t.space.right() + slack;
        const bool tall = t.ink.top() < t.space.top() - slack || t.ink.bottom() > t.space.bottom() + slack;
        if ((wide && !scrollsH) || (tall && !scrollsV))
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

    QList<Fault> faults;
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
    }
    EXPECT_GT(walked, 40);
    // The walk saw what the windows draw (a recorder that saw nothing would pass every check).
    EXPECT_GT(textsSeen, 1000);
    EXPECT_GT(picturesSeen, 1000);
    std::cout << "walked " << walked << " windows: " << textsSeen << " texts, " << picturesSeen << " pictures\n";

    const int ratio = qRound(qApp->devicePixelRatio());
    const auto applies = [&](const KnownFault &k) { return k.check == check && (k.ratio == 0 || k.ratio == ratio); };
    std::vector<bool> used(std::size(kKnownFaults), false);
    for (const Fault &f : std::as_const(faults)) {
        bool known = false;
        for (size_t k = 0; k < std::size(kKnownFaults); ++k)
            if (applies(kKnownFaults[k]) && matches(kKnownFaults[k].window, f.window)
                && matches(kKnownFaults[k].widget, f.widget)) {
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
