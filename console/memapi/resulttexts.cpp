// Texts of result codes for the user: the failure named and its number repeated.
#include "console/memapi/mirelimemapi.h"

#include <memory>

namespace {

struct ResultText
{
    HRes code;
    const char *text;
};

// The texts as the user has always seen them, misspellings included.
constexpr ResultText kResultTexts[] = {
    {-1, "Parameter out of range error."},
    {-2, "Checksum error."},
    {-3, "Not available error."},
    {-4, "Same parameter error."},
    {-5, "Read only error."},
    {-6, "Data size error."},
    {-7, "Different kind error."},
    {-8, "Cancel error."},
    {-9, "Version error."},
    {-10, "Edit flag error."},
    {-11, "Protected error."},
    {-12, "Effect not available error."},
    {-14, "Effect disappeared error."},
    {-15, "Not enough memory error."},
    {-16, "Not enough buffer error."},
    {-17, "Farmat error."},
    {-18, "Parameter locked error."},
    {-19, "Processed by exception error."},
    {-20, "Replaced same time error."},
    {-21, "Event number overflow error."},
    {-22, "Redirect to another CPU error."},
    {-665, "Data load operation from external source."},
    {-666, "Initializaton (power up) sequence."},
    {9, "Invalid data length error."},
    {ERROR_BUSY, "Synchronization already running."},
    {23, "Checksum error."},
    {1413, "Invalid index error."},
    {ERROR_TIMEOUT, "Timeout error."},
    {E_POINTER, "NULL pointer error."},
    {E_FAIL, "Failure error."},
};

} // namespace

// Any thread. The table is built on the first call, under the API lock, and kept until the object
// goes. E_FAIL for a null `text`, which is then all that happens.
HRes MirelIMemAPI::MAPI_translateErrorCode(HRes code, QString *text)
{
    if (!text)
        return E_FAIL;
    QString name;
    {
        QMutexLocker locker(&m_apiLock);
        if (!m_errorTexts) {
            auto table = std::make_unique<QMap<HRes, QString>>();
            for (const ResultText &row : kResultTexts)
                table->insert(row.code, QString::fromLatin1(row.text));
            m_errorTexts = std::move(table);
        }
        name = m_errorTexts->value(code);
    }
    if (name.isEmpty())
        name = QStringLiteral("unknown error");
    *text = QStringLiteral("%1 (%2)").arg(name, QString::number(code));
    return S_OK;
}
