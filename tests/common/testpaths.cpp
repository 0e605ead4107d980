// The lookup of the paths that the build records beside each test program.
#include "testpaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace kalotest {

namespace {

// `file` stays empty when the program's own path could not be found, `read` stays false when the
// file could not be opened, and `values` is filled only once `read` is true.
struct RecordedPaths {
    std::string file;
    bool read = false;
    std::map<std::string, std::string> values;
};

// The file <program>.paths beside the running program, read once (thread-safe static initialisation).
const RecordedPaths &recordedPaths()
{
    static const RecordedPaths recorded = [] {
        RecordedPaths r;
        std::error_code error;
        // For a program /build/tests/test_x the file looked for is /build/tests/test_x.paths.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return r;
        r.file = program.string() + ".paths";
        std::ifstream in(r.file);
        if (!in)
            return r;
        r.read = true;
        std::string line;
        while (std::getline(in, line)) {
            // Each line is split at its first '=', so a path may itself hold '='; lines with no
            // '=' or with nothing before it are skipped, and emplace keeps the first line of a
            // repeated name.
            const auto equals = line.find('=');
            if (equals != std::string::npos && equals > 0)
                r.values.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
        return r;
    }();
    return recorded;
}

} // namespace

std::string path(const char *name)
{
    // An empty environment variable counts as unset and falls through to the file.
    if (const char *set = std::getenv(name); set && *set)
        return set;
    const RecordedPaths &recorded = recordedPaths();
    if (const auto found = recorded.values.find(name); found != recorded.values.end())
        return found->second;
    // The message says either which file lacks the line or that the file could not be read, naming
    // <program>.paths when the program's own path was unknown.
    if (recorded.read)
        std::fprintf(stderr, "Test path %s is not set: the environment has no %s and %s has no line for it.\n",
                     name, name, recorded.file.c_str());
    else
        std::fprintf(stderr,
                     "Test path %s is not set: the environment has no %s and the file %s that the build writes "
                     "beside this program could not be read (build the program with CMake, or set %s).\n",
                     name, name, recorded.file.empty() ? "<program>.paths" : recorded.file.c_str(), name);
    // std::_Exit flushes no streams, so the message is flushed here or it may be lost.
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace kalotest
