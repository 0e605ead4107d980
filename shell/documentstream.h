// The document in the host's stream: a 4-byte big-endian length, then that many bytes of session.
#pragma once

#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <QtCore/QByteArray>

#include <cstdint>

namespace NS_DocumentStream {

// The largest session a host stream may carry (IPersistStream::GetSizeMax); a longer one is
// neither written nor read.
inline constexpr std::uint32_t kMaxDocumentBytes = 16777216;
// Load's answer when the document was read but waits for the memory API (MPConnect) to be
// loaded: not yet done, not failed.
inline constexpr HRes kDocumentPending = 1;

// Reads the length and the session from `stream` on the calling thread. A Read failure is
// returned as it came; a stated length above kMaxDocumentBytes, a stream that ends before the
// length or the stated bytes (a short read), or a Read that claims more than it was asked give
// E_FAIL. Memory grows only with what the stream actually delivered. `session` is changed only
// on success.
KALO_GENERICEDITOR_EXPORT HRes readDocument(IStream *stream, QByteArray &session);

// Writes the length (big-endian) and `session` into `stream`. A Write failure is returned as it
// came; a session above kMaxDocumentBytes (nothing is written then) or a write that takes fewer
// bytes than handed give E_FAIL. 0 only when both writes were taken whole.
KALO_GENERICEDITOR_EXPORT HRes writeDocument(IStream *stream, const QByteArray &session);

} // namespace NS_DocumentStream
