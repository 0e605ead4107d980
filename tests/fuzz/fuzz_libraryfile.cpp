// libFuzzer target: any bytes read as a library file are refused whole or loaded into the file
// pane of the page whose file id they name; what loads saves and reads back as the same entries.
#include "console/memapi/mirelimemapi.h"
#include "library/common/clibtemplatefile.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using NSLibTemplate::CLibTemplateFile;

namespace {

IMemAPI *g_api = nullptr;

struct Page
{
    std::unique_ptr<CListWidge> list;
    std::unique_ptr<CLibTemplateFile> doc;
};

// Kept until the process ends: widgets may not outlive the application, and nothing destroys
// them after it.
std::array<Page, 12> &pages()
{
    static auto *all = new std::array<Page, 12>();
    return *all;
}

// The page of library `kind`, made on first use.
CLibTemplateFile &page(int kind)
{
    Page &p = pages()[std::size_t(kind)];
    if (!p.doc) {
        p.list = std::make_unique<CListWidge>();
        p.doc = std::make_unique<CLibTemplateFile>();
        p.doc->setListWidge(p.list.get());
        p.doc->setMemApi(g_api);
        p.doc->getValues(kind);
    }
    return *p.doc;
}

QList<QByteArray> entries(CLibTemplateFile &doc)
{
    QList<QByteArray> out;
    for (int i = 0; i < doc.fileList()->rowCount(); ++i) {
        QByteArray b;
        doc.fileList()->rowAt(i)->getBuffer(b);
        out.append(b);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    g_api = static_cast<IMemAPI *>(out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A deep copy of exactly `size` bytes, so that AddressSanitizer sees any read past the file.
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    // The page whose file id the container's kind byte names; the gate page otherwise.
    int kind = 7;
    for (int k = 0; size > 10 && k < 12; ++k)
        if (CLibTemplateFile::fileIdOf(k) == data[10])
            kind = k;
    CLibTemplateFile &doc = page(kind);
    doc.DSL_eraseCurrentDocument(0);
    // Each input starts afresh: no undo steps or repaints left over from the last.
    doc.fileList()->goClearAllUndo(false);
    QCoreApplication::processEvents();
    if (doc.readBytes(file, false) != S_OK)
        return 0;
    if (doc.readBytes(file, true) != S_OK)
        std::abort(); // a file that passed the check must load
    const QList<QByteArray> loaded = entries(doc);
    if (!doc.AnyValid())
        return 0;
    const QByteArray saved = doc.encodeBytes();
    if (saved.isEmpty())
        std::abort();
    doc.DSL_eraseCurrentDocument(0);
    if (doc.readBytes(saved, true) != S_OK || entries(doc) != loaded)
        std::abort();
    return 0;
}
