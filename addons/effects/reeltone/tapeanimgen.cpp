// Build tool: draws the tape deck's two looping tape movies and writes them as MNG files.
//
// Usage: kalo_tapeanimgen <folder>   writes <folder>/tapeAnimOld.mng and <folder>/tapeAnimNew.mng.
// Each movie is kFrames frames of 530 × 37 at kTicksPerSecond, repeating for ever: tape running
// between two guide rollers, brown for the old tape and dark for the new one.
#include <QtCore/QBuffer>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 530;
constexpr int kHeight = 37;
constexpr int kFrames = 12;
constexpr int kTicksPerSecond = 20; // one frame per tick: 50 ms a frame at 100 % speed
constexpr int kStep = 4;            // pixels the tape moves per frame; the pattern repeats every kFrames steps

struct Look
{
    QColor tape, mark, roller;
};

std::uint32_t crc32(const QByteArray &bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes)
        c = table[(c ^ std::uint8_t(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(std::uint32_t v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// One chunk: length, type, data, CRC over type and data.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32(std::uint32_t(data.size())) + typed + be32(crc32(typed));
}

void drawRoller(QPainter &p, QPointF centre, int frame, const Look &look)
{
    p.setPen(QPen(look.roller.darker(160), 1.5));
    p.setBrush(look.roller);
    p.drawEllipse(centre, 15, 15);
    p.setBrush(look.roller.darker(130));
    p.drawEllipse(centre, 4, 4);
    // Three spokes: a third of a turn over the loop keeps it seamless.
    const double turn = 120.0 / kFrames * frame;
    for (int s = 0; s < 3; ++s) {
        const double a = qDegreesToRadians(turn + 120.0 * s);
        p.drawLine(centre + QPointF(4 * std::cos(a), 4 * std::sin(a)), centre + QPointF(13 * std::cos(a), 13 * std::sin(a)));
    }
}

QImage drawFrame(int frame, const Look &look)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0x22, 0x23, 0x28));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tape(20, 13, kWidth - 40, 11);
    p.fillRect(tape, look.tape);
    p.save();
    p.setClipRect(tape);
    const int shift = (frame * kStep) % (kFrames * kStep);
    for (int x = int(tape.left()) - kFrames * kStep + shift; x < tape.right(); x += kFrames * kStep / 2)
        p.fillRect(QRectF(x, tape.top(), 3, tape.height()), look.mark);
    p.restore();
    drawRoller(p, {20, 18.5}, frame, look);
    drawRoller(p, {kWidth - 20, 18.5}, frame, look);
    return image;
}

QByteArray movie(const Look &look)
{
    QByteArray out("\x8AMNG\r\n\x1A\n", 8);
    // MHDR: frame size, ticks per second, layer, frame and play-time counts, simplicity profile.
    QByteArray header;
    for (std::uint32_t v : {std::uint32_t(kWidth), std::uint32_t(kHeight), std::uint32_t(kTicksPerSecond),
                            std::uint32_t(kFrames + 1), std::uint32_t(kFrames), std::uint32_t(kFrames), 0u})
        header += be32(v);
    out += chunk("MHDR", header);
    // TERM: repeat from the first frame for ever.
    out += chunk("TERM", QByteArray("\x03\x00", 2) + be32(0) + be32(0x7FFFFFFF));
    for (int frame = 0; frame < kFrames; ++frame) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        if (!drawFrame(frame, look).save(&png, "PNG"))
            return {};
        // An embedded PNG datastream without its signature: IHDR … IEND.
        out += png.data().mid(8);
    }
    out += chunk("MEND", {});
    return out;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalo_tapeanimgen <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const Look old{QColor(0x7A, 0x52, 0x2E), QColor(0xA8, 0x7B, 0x4E), QColor(0xB8, 0xBC, 0xC6)};
    const Look fresh{QColor(0x2C, 0x2C, 0x34), QColor(0x5A, 0x5E, 0x6E), QColor(0xD8, 0xDC, 0xE4)};
    if (!write(folder + QStringLiteral("/tapeAnimOld.mng"), movie(old))
        || !write(folder + QStringLiteral("/tapeAnimNew.mng"), movie(fresh))) {
        std::fprintf(stderr, "kalo_tapeanimgen: cannot write the movies into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
