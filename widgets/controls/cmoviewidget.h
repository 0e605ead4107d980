// CMovieWidget: a label that plays one of several animated image files.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QLabel>

#include <memory>

class QMovie;

// Plays movie `currentMovie` of the files "<pathPrefix>/<name>" named by imageFileNameList (names
// separated by ";"). Movies are loaded together, only while none is loaded, the prefix is not
// empty and there is at least one name; a new list or prefix drops them all. Index −1 (at first)
// plays nothing; only the movie shown runs. Unbound and GUI thread only.
class KALO_WIDGETS_EXPORT CMovieWidget : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString imageFileNameList READ imageFileNameList WRITE setImageFileNameList)

public:
    explicit CMovieWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~CMovieWidget() override;

    QString imageFileNameList() const;
    QString pathPrefix() const;
    int currentMovie() const;
    // The movies loaded, in name order (owned by the widget).
    QList<QMovie *> movies() const;
    QSize sizeHint() const override;

public slots:
    void setImageFileNameList(const QString &names);
    void setPathPrefix(const QString &prefix);
    // Index 1 for on, 0 for off; nothing when it is already so.
    void toggleMovie(bool on);
    // Every loaded movie at 100 % speed (true) or 50 % (false).
    void playBackSpeed(bool normal);
    void setCurrentMovie(int index);
    // Loads when needed and shows the current movie from its first frame.
    void forceMoviePlayback();

private:
    struct Private;
    void dropMovies();
    void loadMovies();
    void showCurrent();

    std::unique_ptr<Private> d;
};
