// NS_Utilities::DoubleFormat: parsing and checking a one-number printf format.
#include "utilities/numberformat.h"

namespace NS_Utilities {

namespace {

// Literal text with "%%" read as one percent sign, up to the first lone "%" (left at `at`).
QString literalUpTo(const QString &format, qsizetype &at)
{
    QString text;
    while (at < format.size()) {
        const QChar c = format.at(at);
        if (c != u'%') {
            text.append(c);
            ++at;
        } else if (at + 1 < format.size() && format.at(at + 1) == u'%') {
            text.append(u'%');
            at += 2;
        } else {
            break;
        }
    }
    return text;
}

// Up to two decimal digits from `at`; false for three or more (a width or precision of 100
// characters or more only serves to exhaust memory).
bool shortNumber(const QString &format, qsizetype &at, QByteArray &out)
{
    int digits = 0;
    while (at < format.size() && format.at(at).isDigit() && format.at(at).unicode() < 0x80) {
        if (++digits > 2)
            return false;
        out.append(char(format.at(at).unicode()));
        ++at;
    }
    return true;
}

} // namespace

DoubleFormat::DoubleFormat(const QString &format)
{
    qsizetype at = 0;
    m_prefix = literalUpTo(format, at);
    if (at >= format.size())
        return; // no conversion
    QByteArray conversion("%");
    ++at;
    while (at < format.size() && QStringView(u"-+ #0").contains(format.at(at))) {
        if (conversion.size() > 5)
            return;
        conversion.append(char(format.at(at).unicode()));
        ++at;
    }
    if (!shortNumber(format, at, conversion))
        return;
    if (at < format.size() && format.at(at) == u'.') {
        conversion.append('.');
        ++at;
        if (!shortNumber(format, at, conversion))
            return;
    }
    if (at >= format.size() || !QStringView(u"fFeEgGaA").contains(format.at(at)))
        return;
    conversion.append(char(format.at(at).unicode()));
    ++at;
    m_suffix = literalUpTo(format, at);
    if (at < format.size())
        return; // a second conversion or a lone "%"
    m_conversion = conversion;
    m_valid = true;
}

QString DoubleFormat::text(double value) const
{
    if (!m_valid)
        return {};
    return m_prefix + QString::asprintf(m_conversion.constData(), value) + m_suffix;
}

} // namespace NS_Utilities
