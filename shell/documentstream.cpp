// The document in the host's stream: a 4-byte big-endian length, then that many bytes of session.
#include "shell/documentstream.h"

#include <QtCore/QtEndian>
#include <QtCore/QtGlobal>

#include <algorithm>

namespace NS_DocumentStream {

namespace {

// Read size of one step: a stated length is trusted only as far as the stream bears it out.
constexpr std::uint32_t kChunkBytes = 64 * 1024;

// Reads exactly `count` bytes into `buffer`; partial reads are continued, a read that delivers
// nothing ends it as short. `done` receives the bytes taken, also when the read stops early.
HRes readExactly(IStream *stream, char *buffer, std::uint32_t count, std::uint32_t &done)
{
    done = 0;
    while (done < count) {
        std::uint32_t got = 0;
        const HRes result = stream->Read(buffer + done, count - done, &got);
        if (FAILED(result))
            return result;
        if (got == 0 || got > count - done)
            return E_FAIL;
        done += got;
    }
    return S_OK;
}

HRes writeExactly(IStream *stream, const char *buffer, std::uint32_t count)
{
    std::uint32_t written = 0;
    const HRes result = stream->Write(buffer, count, &written);
    if (FAILED(result))
        return result;
    return written == count ? S_OK : E_FAIL;
}

} // namespace

HRes readDocument(IStream *stream, QByteArray &session)
{
    if (!stream)
        return E_FAIL;
    unsigned char header[4];
    std::uint32_t got = 0;
    HRes result = readExactly(stream, reinterpret_cast<char *>(header), 4, got);
    if (result != S_OK)
        return result;
    const std::uint32_t length = qFromBigEndian<std::uint32_t>(header);
    if (length > kMaxDocumentBytes) {
        qWarning("Document refused: it states %u bytes, more than %u", length, kMaxDocumentBytes);
        return E_FAIL;
    }
    QByteArray bytes;
    while (std::uint32_t(bytes.size()) < length) {
        const std::uint32_t step = std::min(kChunkBytes, length - std::uint32_t(bytes.size()));
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(step));
        result = readExactly(stream, bytes.data() + at, step, got);
        if (result != S_OK) {
            qWarning("Document refused: the stream ended after %lld of %u bytes", qlonglong(at) + got, length);
            return result;
        }
    }
    session = bytes;
    return S_OK;
}

HRes writeDocument(IStream *stream, const QByteArray &session)
{
    if (!stream || qsizetype(kMaxDocumentBytes) < session.size()) {
        if (stream)
            qWarning("Document not written: %lld bytes, more than %u", qlonglong(session.size()), kMaxDocumentBytes);
        return E_FAIL;
    }
    unsigned char header[4];
    qToBigEndian(std::uint32_t(session.size()), header);
    const HRes result = writeExactly(stream, reinterpret_cast<const char *>(header), 4);
    if (result != S_OK)
        return result;
    return writeExactly(stream, session.constData(), std::uint32_t(session.size()));
}

} // namespace NS_DocumentStream
