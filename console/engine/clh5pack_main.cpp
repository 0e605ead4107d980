// kalo_lh5pack: packs a file into an LH5 table (or unpacks one with -d), for building the default records.
#include "console/engine/clh5comp.h"
#include "console/engine/clh5decomp.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

// Prints the call form to stderr and returns exit status 2, which sets a wrong argument count
// apart from every other failure in main, which returns 1.
int usage()
{
    std::fprintf(stderr, "usage: kalo_lh5pack [-d] <input> <output>\n"
                         "  packs <input> into <output>; with -d unpacks a packed table instead\n");
    return 2;
}

// Replaces the contents of data with the whole file as raw bytes. An empty file gives true and an
// empty vector; false means the file could not be opened or the read failed.
bool readFile(const char *path, std::vector<unsigned char> *data)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    data->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // Reading to the end sets eofbit and failbit on the stream as a matter of course, so only
    // badbit counts as a failed read.
    return !f.bad();
}

// Writes beside the target and renames, so that a failed run never leaves a partial output.
bool writeFile(const char *path, const unsigned char *data, std::size_t size)
{
    // The temporary file sits in the target's own directory, named after it with ".tmp" added.
    const std::string tmp = std::string(path) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        // Closing before the check makes write errors that only show when the stream flushes on
        // close count as failures too.
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

// Takes either "input output" or "-d input output". The -d is only recognised as the first of
// three arguments; any other argument count gives the usage text.
int main(int argc, char **argv)
{
    bool unpack = false;
    int arg = 1;
    if (argc == 4 && std::strcmp(argv[1], "-d") == 0) {
        unpack = true;
        arg = 2;
    } else if (argc != 3) {
        return usage();
    }
    const char *inPath = argv[arg];
    const char *outPath = argv[arg + 1];

    std::vector<unsigned char> in;
    if (!readFile(inPath, &in)) {
        std::fprintf(stderr, "kalo_lh5pack: cannot read %s\n", inPath);
        return 1;
    }

    std::vector<unsigned char> out;
    std::int32_t result;
    if (unpack) {
        // Reads only the header's stated length; a negative result is one of CLH5Base's error
        // codes and means the file is not a packed table.
        const std::int32_t length = CLH5Base::UnpackedLength(in.data(), in.size());
        if (length < 0) {
            std::fprintf(stderr, "kalo_lh5pack: %s is not a packed table (%d)\n", inPath, int(length));
            return 1;
        }
        // The stated length comes from the file: one its packed data cannot yield is refused
        // before anything is allocated. A table that can yield it may still ask for up to 2 GB.
        if (std::uint64_t(length) > CLH5Base::MaxUnpackedLength(in.size())) {
            std::fprintf(stderr, "kalo_lh5pack: %s states a length its %zu bytes cannot yield (%d)\n", inPath,
                         in.size(), int(length));
            return 1;
        }
        // The length comes from the file, so a failed allocation is reported as an error instead
        // of ending the program with an uncaught exception.
        try {
            out.resize(std::size_t(length));
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "kalo_lh5pack: %s states a length too large to unpack (%d)\n", inPath,
                         int(length));
            return 1;
        }
        CLH5Decomp decomp;
        result = decomp.Lh5Decomp(in.data(), in.size(), out.data(), out.size());
        // A decode that succeeds on bits read past the end of the file still counts as a failure,
        // because its output cannot be trusted.
        if (result >= 0 && decomp.InputOverrun()) {
            std::fprintf(stderr, "kalo_lh5pack: %s is truncated\n", inPath);
            return 1;
        }
    } else {
        // Keeps the size within what the int32_t length that Lh5Comp takes can hold, so the cast
        // below cannot wrap.
        if (in.size() > 0x7FFFF000u) {
            std::fprintf(stderr, "kalo_lh5pack: %s is too large\n", inPath);
            return 1;
        }
        // Lh5CompBound always suffices, so a too-small buffer is not a possible failure here.
        out.resize(CLH5Comp::Lh5CompBound(in.size()));
        CLH5Comp comp;
        result = comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size());
    }
    if (result < 0) {
        std::fprintf(stderr, "kalo_lh5pack: %s failed on %s (%d)\n", unpack ? "unpacking" : "packing", inPath,
                     int(result));
        return 1;
    }
    // In both modes result is a byte count: the unpacked length or the number of packed bytes.
    // Only that prefix of out is written.
    if (!writeFile(outPath, out.data(), std::size_t(result))) {
        std::fprintf(stderr, "kalo_lh5pack: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
