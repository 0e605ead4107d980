// FakeUserDialogs: answers the utilities' questions and file dialogs in tests and records every box.
#pragma once

#include "utilities/iuserdialogs.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <vector>

class FakeUserDialogs : public NS_Utilities::IUserDialogs
{
public:
    struct Box
    {
        QString kind; // "question", "critical", "warning" or "information"
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons = {}; // a question's buttons
        const QWidget *parent = nullptr;
    };
    struct FileDialog
    {
        QString caption;
        QString start;
        QString filter;
        const QWidget *parent = nullptr;
    };

    FakeUserDialogs() { m_previous = NS_Utilities::setUserDialogs(this); }
    ~FakeUserDialogs() override { NS_Utilities::setUserDialogs(m_previous); }

    // Answers of the next questions, in order; a question without an answer gets its escape.
    std::deque<QMessageBox::StandardButton> answers;
    // Answer and selected filter of the next file dialog (an empty path cancels).
    QString fileAnswer;
    QString filterAnswer;
    bool openSucceeds = true;
    // Runs when an open file dialog has been answered, before the caller goes on (null: nothing).
    std::function<void()> afterOpenDialog;

    std::vector<Box> boxes;
    std::vector<FileDialog> saveDialogs;
    std::vector<FileDialog> openDialogs;
    std::vector<QUrl> opened;

    QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton,
                                         QMessageBox::StandardButton escape) override
    {
        boxes.push_back({QStringLiteral("question"), caption, text, buttons, parent});
        if (answers.empty())
            return escape;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void critical(QWidget *parent, const QString &caption, const QString &text) override
    {
        boxes.push_back({QStringLiteral("critical"), caption, text, {}, parent});
    }
    void warning(QWidget *parent, const QString &caption, const QString &text) override
    {
        boxes.push_back({QStringLiteral("warning"), caption, text, {}, parent});
    }
    void information(QWidget *parent, const QString &caption, const QString &text) override
    {
        boxes.push_back({QStringLiteral("information"), caption, text, {}, parent});
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter, QString *selectedFilter) override
    {
        saveDialogs.push_back({caption, start, filter, parent});
        if (selectedFilter)
            *selectedFilter = filterAnswer;
        return fileAnswer;
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &start,
                            const QString &filter, QString *selectedFilter) override
    {
        openDialogs.push_back({caption, start, filter, parent});
        if (selectedFilter)
            *selectedFilter = filterAnswer;
        if (afterOpenDialog)
            afterOpenDialog();
        return fileAnswer;
    }
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        return openSucceeds;
    }

private:
    NS_Utilities::IUserDialogs *m_previous = nullptr;
};
