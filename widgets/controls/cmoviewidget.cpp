// CMovieWidget: the label that plays one of several animated image files.
#include "widgets/controls/cmoviewidget.h"

#include <QtGui/QMovie>

#include <memory>
#include <vector>

// Keeps the widget's state out of the header. `current` is −1 until an index is set. `movies`
// stays empty until loadMovies fills it with one entry per name, in the same order.
struct CMovieWidget::Private
{
    int current = -1;
    QStringList names;
    QString prefix;
    std::vector<std::unique_ptr<QMovie>> movies;
};

CMovieWidget::CMovieWidget(QWidget *parent, const char *name) : QLabel(parent), d(std::make_unique<Private>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CMovieWidget::~CMovieWidget()
{
    // The label lets go of its movie before the movies go.
    setMovie(nullptr);
}

QString CMovieWidget::imageFileNameList() const { return d->names.join(u';'); }
QString CMovieWidget::pathPrefix() const { return d->prefix; }
int CMovieWidget::currentMovie() const { return d->current; }
QSize CMovieWidget::sizeHint() const { return {530, 37}; }

QList<QMovie *> CMovieWidget::movies() const
{
    QList<QMovie *> out;
    for (const auto &m : d->movies)
        out.append(m.get());
    return out;
}

void CMovieWidget::dropMovies()
{
    setMovie(nullptr);
    // The label is detached before clearing, because clearing destroys every QMovie and the label
    // would otherwise point at a deleted one. The next loadMovies reloads from the current prefix
    // and names.
    d->movies.clear();
}

void CMovieWidget::loadMovies()
{
    // Loading is all or nothing. Any loaded movie blocks a reload, so a changed list or prefix
    // only takes effect after dropMovies has emptied the vector.
    if (!d->movies.empty() || d->prefix.isEmpty() || d->names.isEmpty())
        return;
    for (const QString &name : std::as_const(d->names)) {
        // Prefix "img" and name "a.gif" give the file "img/a.gif".
        auto movie = std::make_unique<QMovie>(QStringLiteral("%1/%2").arg(d->prefix, name));
        movie->setCacheMode(QMovie::CacheNone);
        d->movies.push_back(std::move(movie));
    }
}

void CMovieWidget::showCurrent()
{
    // An index of −1, or one beyond the loaded movies (for example 2 with two names), leaves the
    // label as it is.
    if (d->current < 0 || d->current >= int(d->movies.size()))
        return;
    QMovie *movie = d->movies[std::size_t(d->current)].get();
    // Only the movie shown runs.
    if (QMovie *shown = this->movie(); shown && shown != movie)
        shown->stop();
    setMovie(movie);
    // A stopped movie starts again from its first frame.
    movie->stop();
    // The label is resized to the new movie before it runs.
    adjustSize();
    movie->start();
}

void CMovieWidget::setImageFileNameList(const QString &names)
{
    if (names == imageFileNameList())
        return;
    // Empty parts are skipped, so "a;;b;" stores ["a", "b"].
    d->names = names.split(u';', Qt::SkipEmptyParts);
    dropMovies();
    forceMoviePlayback();
}

void CMovieWidget::setPathPrefix(const QString &prefix)
{
    if (prefix == d->prefix)
        return;
    d->prefix = prefix;
    dropMovies();
    forceMoviePlayback();
}

void CMovieWidget::setCurrentMovie(int index)
{
    if (index == d->current)
        return;
    d->current = index;
    forceMoviePlayback();
}

void CMovieWidget::toggleMovie(bool on)
{
    setCurrentMovie(on ? 1 : 0);
}

void CMovieWidget::forceMoviePlayback()
{
    loadMovies();
    showCurrent();
}

void CMovieWidget::playBackSpeed(bool normal)
{
    for (const auto &movie : d->movies)
        movie->setSpeed(normal ? 100 : 50);
}
