// The free fonts that stand in for the host's display fonts and for "Arial".
#include "widgets/controls/widgetfonts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>

#include <mutex>

namespace NS_Widgets {

const QList<FontStandIn> &fontStandIns()
{
    static const QList<FontStandIn> table{
        // The console's dot-matrix display fonts: fixed-width and compact.
        {"Orvanta Dot Font 1", {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Symbola")}},
        {"Orvanta Dot Font 3", {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Symbola")}},
        // Headings and large numbers.
        {"Orvanta Big Font", {QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola")}},
        // Liberation Sans has Arial's metrics, so texts keep the width their forms were laid out for.
        {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola")}},
    };
    return table;
}

void installFontStandIns()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const FontStandIn &s : fontStandIns())
            QFont::insertSubstitutions(QLatin1String(s.formFamily), s.freeFamilies);
    });
}

void initWidgetLibrary()
{
    installFontStandIns();
}

} // namespace NS_Widgets

// Loaded into a running application (the shell, an add-on), or linked into a program that creates
// its application later: either way the stand-ins are in place before the first control draws.
static void installFontStandInsAtStartup()
{
    NS_Widgets::installFontStandIns();
}
Q_COREAPP_STARTUP_FUNCTION(installFontStandInsAtStartup)
