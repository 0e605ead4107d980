// The default IUserDialogs: real Qt message boxes, file dialogs and QDesktopServices.
#include "utilities/iuserdialogs.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QFileDialog>

#include <atomic>

namespace NS_Utilities {

IUserDialogs::~IUserDialogs() = default;

// Uses a QFileDialog object instead of Qt's static helper so the dialog can carry the object name
// `name`. A rejected dialog gives an empty string, and an accepted one with no selection also
// gives an empty string through value(0).
QString IUserDialogs::getExistingDirectory(QWidget *parent, const QString &name, const QString &caption,
                                           const QString &start)
{
    QFileDialog dialog(parent, caption, start);
    dialog.setObjectName(name);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

namespace {

// Each override forwards straight to the matching Qt call. question() is the only one that changes
// the answer it gets back.
class TDefaultUserDialogs final : public IUserDialogs
{
public:
    QMessageBox::StandardButton question(QWidget *parent, const QString &caption,
                                         const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::StandardButton escapeButton) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        box.setEscapeButton(escapeButton);
        const int answer = box.exec();
        // An answer of 0 (QMessageBox::NoButton) is mapped to escapeButton, so callers always get
        // one of their own buttons, as the interface promises.
        return answer == 0 ? escapeButton : QMessageBox::StandardButton(answer);
    }

    void critical(QWidget *parent, const QString &caption, const QString &text) override
    {
        QMessageBox::critical(parent, caption, text);
    }

    void warning(QWidget *parent, const QString &caption, const QString &text) override
    {
        QMessageBox::warning(parent, caption, text);
    }

    void information(QWidget *parent, const QString &caption, const QString &text) override
    {
        QMessageBox::information(parent, caption, text);
    }

    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter, QString *selectedFilter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter);
    }

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter, QString *selectedFilter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter);
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// The fallback that both userDialogs() and setUserDialogs() hand out in place of a null installed
// pointer. It lives as long as the library.
TDefaultUserDialogs g_defaultDialogs;
// Null means the default is in force. The pointer is atomic so it can be read and swapped as one
// step.
std::atomic<IUserDialogs *> g_installed{nullptr};

} // namespace

IUserDialogs *userDialogs()
{
    IUserDialogs *installed = g_installed.load();
    return installed ? installed : &g_defaultDialogs;
}

IUserDialogs *setUserDialogs(IUserDialogs *dialogs)
{
    // A null previous pointer is reported as the default object. Passing the returned pointer back
    // to setUserDialogs() therefore restores what was in force before, including the default.
    IUserDialogs *previous = g_installed.exchange(dialogs);
    return previous ? previous : &g_defaultDialogs;
}

} // namespace NS_Utilities
