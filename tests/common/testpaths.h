// Paths of the source and build trees that a test program looks up at run time, so that no compile command names them.
#pragma once

#include <string>

#if defined(QT_CORE_LIB)
#include <QtCore/QString>
#endif

namespace kalotest {

// The path recorded as `name` for this program: the environment variable `name` where it is set,
// else the line "name=path" of the file <program>.paths that the build writes beside the program.
// When neither gives it, prints what is missing and where it was looked for, and ends the program
// with a failure status. Any thread; the file is read once.
std::string path(const char *name);

#if defined(QT_CORE_LIB)
// path() as a QString, for programs that use Qt.
inline QString qpath(const char *name)
{
    return QString::fromStdString(path(name));
}
#endif

} // namespace kalotest
