// Tests of the kalo_lh5pack build tool: packing, unpacking and its refusals.
#include "common/testpaths.h"
#include "console/engine/clh5decomp.h"
#include "utilities/sanitizers.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <sys/resource.h>

namespace {

// Runs the tool in dir with the given arguments; returns its exit code (-1 when it did not run).
int runTool(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(kalotest::qpath("KALO_LH5PACK"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray sample()
{
    QByteArray b;
    for (int i = 0; b.size() < 14476; ++i)
        b += QByteArray("Scene ") + QByteArray::number(i % 97) + QByteArray(i % 5, ' ') + char(i & 0xFF);
    return b.left(14476);
}

TEST(Lh5Pack, PacksAFileThatUnpacksToItAndBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray in = sample();
    ASSERT_TRUE(writeFile(dir.filePath("in.bin"), in));

    ASSERT_EQ(runTool(dir.path(), {"in.bin", "packed.lh5"}), 0);
    const QByteArray packed = readFile(dir.filePath("packed.lh5"));
    ASSERT_GT(packed.size(), 4);
    EXPECT_LT(packed.size(), in.size());

    QByteArray out(in.size(), '\0');
    CLH5Decomp decomp;
    EXPECT_EQ(decomp.Lh5Decomp(packed.constData(), std::size_t(packed.size()), out.data(), std::size_t(out.size())),
              in.size());
    EXPECT_EQ(out, in);

    ASSERT_EQ(runTool(dir.path(), {"-d", "packed.lh5", "back.bin"}), 0);
    EXPECT_EQ(readFile(dir.filePath("back.bin")), in);
}

TEST(Lh5Pack, PacksAnEmptyFileToTheHeaderAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("empty"), QByteArray()));
    ASSERT_EQ(runTool(dir.path(), {"empty", "empty.lh5"}), 0);
    EXPECT_EQ(readFile(dir.filePath("empty.lh5")), QByteArray(4, '\0'));
}

struct RefusalCase
{
    const char *name;
    QByteArray input;   // written as "in" unless null
    QStringList args;
    int exitCode;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Lh5PackRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(Lh5PackRefusals, FailsWithoutWritingTheOutput)
{
    const RefusalCase &c = GetParam();
    QTemporaryDir dir;
    if (!c.input.isNull()) {
        ASSERT_TRUE(writeFile(dir.filePath("in"), c.input));
    }
    EXPECT_EQ(runTool(dir.path(), c.args), c.exitCode);
    EXPECT_FALSE(QFile::exists(dir.filePath("out")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lh5PackRefusals,
    ::testing::Values(RefusalCase{"NoArguments", QByteArray(), {}, 2},
                      RefusalCase{"TooManyArguments", QByteArray(), {"a", "b", "c", "d"}, 2},
                      RefusalCase{"MissingInput", QByteArray(), {"in", "out"}, 1},
                      RefusalCase{"UnpackShortHeader", QByteArray("\0\0", 2), {"-d", "in", "out"}, 1},
                      RefusalCase{"UnpackBlockOfNoCodes", QByteArray::fromHex("000000180000"), {"-d", "in", "out"}, 1},
                      RefusalCase{"UnpackTruncated", QByteArray::fromHex("000000ff00ff"), {"-d", "in", "out"}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// A header that states 2 GB - 1 in a six-byte file, which can yield no byte: the tool refuses it
// before it allocates anything. The allocation is limited to 512 MB (the address space, or the
// sanitizer's largest allocation, since a sanitized tool reserves its shadow memory far beyond such
// an address-space limit), so a tool that allocated first would fail differently or die.
TEST(Lh5Pack, UnpackRefusesALengthItsDataCannotYield)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("in"), QByteArray::fromHex("7fffffff0001")));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    if (KALO_ASAN || KALO_TSAN) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
            const QString options = env.value(QLatin1String(name));
            env.insert(QLatin1String(name), options + (options.isEmpty() ? "" : ":") + "max_allocation_size_mb=512");
        }
        p.setProcessEnvironment(env);
    } else {
        p.setChildProcessModifier([] {
            const rlimit limit{512ul << 20, 512ul << 20};
            setrlimit(RLIMIT_AS, &limit);
        });
    }
    p.start(kalotest::qpath("KALO_LH5PACK"), {"-d", "in", "out"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot yield")) << "refused only after allocating";
    EXPECT_FALSE(QFile::exists(dir.filePath("out")));
}

} // namespace
