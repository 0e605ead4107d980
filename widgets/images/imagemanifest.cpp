// The image manifests: parsing and checking of the readable image lines.
#include "imagemanifest.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QColor>

namespace NS_Images {

namespace {

// One row of the kind table: the enum value, the word that names the kind on a manifest line, and
// the option keys that kind accepts. parseManifest refuses any key that is not in this set.
struct KindInfo
{
    ImageKind kind;
    const char *name;
    QSet<QString> keys; // the options the kind reads
};

// The table is a function-local static, built once on the first call. Its rows therefore keep
// fixed addresses, which lets parseManifest hold a pointer to a row. kindName and parseManifest
// both search it from start to end.
const QList<KindInfo> &kinds()
{
    static const QList<KindInfo> table{
        {ImageKind::Dial, "dial", {"disabled", "order", "color", "arc"}},
        {ImageKind::Fader, "fader", {"color"}},
        {ImageKind::Button, "button", {"text", "color", "shape", "mark"}},
        {ImageKind::Lamp, "lamp", {"colors", "shape", "text"}},
        {ImageKind::Meter, "meter", {"state", "style", "segments", "fill", "color"}},
        {ImageKind::Background, "background",
         {"color", "heading", "header", "label", "frame", "highlight", "sends", "pitch", "margin", "first",
          "columns", "prefix", "names", "gaps", "bar", "cols", "rows"}},
        {ImageKind::Text, "text", {"text", "colors", "background", "align", "size", "font", "weight"}},
        {ImageKind::Note, "note", {"note", "color"}},
    };
    return table;
}

// Accepts only 1 to 5 digits, a lowercase "x" and 1 to 5 digits, with nothing around them:
// "640x480" gives QSize(640, 480). "0x5" also matches, so callers must refuse empty sizes
// themselves. `out` is left untouched when there is no match.
bool parseSize(const QString &token, QSize &out)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const auto m = re.match(token);
    if (!m.hasMatch())
        return false;
    out = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return true;
}

// Splits a line into tokens; a double-quoted part keeps its spaces and "#", and \" and \\ inside it
// stand for " and \. "#" starts a comment only where a token would start (line start or after a
// space): inside a token it is part of the value (color=#E5533D). Returns false on an unterminated quote.
bool tokenize(const QString &line, QStringList &tokens)
{
    QString current;
    // hasToken records that a token has begun, even when it is still empty. That way a bare ""
    // still yields one empty token.
    bool inQuotes = false, hasToken = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            // Inside quotes a backslash takes the next character literally. A backslash that is
            // the last character of the line is kept as written.
            if (c == u'\\' && i + 1 < line.size()) {
                current += line.at(++i);
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current += c;
            }
            continue;
        }
        // Example: "a #c" yields only "a". "color=#E5533D" keeps its "#" because a token has
        // already begun.
        if (c == u'#' && !hasToken)
            break;
        if (c.isSpace()) {
            if (hasToken)
                tokens << current;
            current.clear();
            hasToken = false;
            continue;
        }
        hasToken = true;
        // A quote may open in the middle of a token: key="a b" becomes the token key=a b. The
        // quote characters themselves are never kept.
        if (c == u'"')
            inQuotes = true;
        else
            current += c;
    }
    // Tokens pushed before the open quote stay in `tokens`. parseManifest discards them by
    // skipping the line.
    if (inQuotes)
        return false;
    if (hasToken)
        tokens << current;
    return true;
}

// The options that name a colour ("#rrggbb" or a colour name), and those that name one per row
// or column, separated by "|".
bool isColourKey(const QString &key) { return key == u"color" || key == u"background"; }
bool isColourListKey(const QString &key) { return key == u"colors"; }

// An empty or unknown colour is refused: a drawing in the default colour would hide the mistake.
QString checkColours(const ImageEntry &e)
{
    // For "colors", each "|" word is checked on its own. So "red||blue" is refused for its empty
    // middle word, and the message shows the whole value.
    for (const auto &[key, value] : e.options) {
        if (!isColourKey(key) && !isColourListKey(key))
            continue;
        const QStringList words = isColourListKey(key) ? value.split(u'|') : QStringList{value};
        for (const QString &word : words) {
            if (!QColor::isValidColorName(word))
                return QStringLiteral("%1=\"%2\" is not a colour (#rrggbb or a colour name)").arg(key, value);
        }
    }
    return {};
}

// Returns the first problem found as a message, or an empty string when the entry passes. Colours
// are checked before the kind's own rules.
QString checkKindOptions(const ImageEntry &e)
{
    // No division by zero here: parseManifest calls this only after refusing empty grids.
    const QSize frame = e.frameSize();
    if (const QString bad = checkColours(e); !bad.isEmpty())
        return bad;
    switch (e.kind) {
    case ImageKind::Dial: {
        const QString disabled = e.option(QStringLiteral("disabled"), QStringLiteral("none"));
        if (disabled != u"none" && disabled != u"first" && disabled != u"last")
            return QStringLiteral("disabled must be none, first or last");
        const QString order = e.option(QStringLiteral("order"), QStringLiteral("up"));
        if (order != u"up" && order != u"down")
            return QStringLiteral("order must be up or down");
        // Example: grid 1x5 with disabled=last leaves 4 value rows. Grid 1x2 with disabled=first
        // leaves 1, which is refused.
        const int valueRows = e.grid.height() - (disabled == u"none" ? 0 : 1);
        if (valueRows < 2)
            return QStringLiteral("a dial needs at least two value rows");
        break;
    }
    case ImageKind::Button:
        // The row count must be 2, 3 or 4. drawButton gives each row its own state colours.
        if (e.grid.height() < 2 || e.grid.height() > 4)
            return QStringLiteral("a button has 2 to 4 rows: on, off, pressed, disabled");
        break;
    case ImageKind::Meter: {
        const QString state = e.option(QStringLiteral("state"), QStringLiteral("lit"));
        if (state != u"lit" && state != u"unlit")
            return QStringLiteral("state must be lit or unlit");
        const QString style = e.option(QStringLiteral("style"), QStringLiteral("level"));
        if (style != u"level" && style != u"gr" && style != u"needle")
            return QStringLiteral("style must be level or gr (a strip), or needle");
        // A missing fill counts as "rows", so only an explicit other value is refused.
        if (e.option(QStringLiteral("fill"), QStringLiteral("rows")) != u"rows")
            return QStringLiteral("fill must be rows");
        break;
    }
    case ImageKind::Note: {
        bool ok = false;
        // There is no fallback here. A missing or empty note fails toInt, so every note line must
        // give note=0..14.
        const int n = e.option(QStringLiteral("note")).toInt(&ok);
        if (!ok || n < 0 || n > 14)
            return QStringLiteral("note must be 0 (none) to 14");
        break;
    }
    case ImageKind::Background:
        // Only the "x,y,w,h:" prefix is checked, e.g. "10,-2,40,12:Gain". x and y may be negative,
        // and the text after the colon is free.
        for (const QString &label : e.values(QStringLiteral("label"))) {
            static const QRegularExpression re(QStringLiteral("^-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+:"));
            if (!re.match(label).hasMatch())
                return QStringLiteral("label must read \"x,y,w,h:text\"");
        }
        for (const QString &key : {QStringLiteral("cols"), QStringLiteral("rows")}) {
            // Example: "@1 0,0,12,20,2/4:1..8" passes. The cell size must be at least 1, and the
            // "@row " part is optional.
            static const QRegularExpression re(
                QStringLiteral("^(?:@[0-9]+ )?-?[0-9]+,-?[0-9]+,[0-9]+,[1-9][0-9]*,[0-9]+(?:/[0-9]+)*:"));
            for (const QString &value : e.values(key)) {
                if (!re.match(value).hasMatch())
                    return QStringLiteral("%1 must read \"[@row ]x,y,thickness,cell,gap[/gap...]:words\"").arg(key);
            }
        }
        // The pattern is matched against option("bar"), which is the first bar value on the line.
        if (!e.values(QStringLiteral("bar")).isEmpty()) {
            static const QRegularExpression re(QStringLiteral("^[0-9]+x[0-9]+$"));
            if (!re.match(e.option(QStringLiteral("bar"))).hasMatch())
                return QStringLiteral("bar must read WxH");
        }
        for (const QString &key : {QStringLiteral("sends"), QStringLiteral("pitch"), QStringLiteral("margin"),
                                   QStringLiteral("header"), QStringLiteral("first"), QStringLiteral("columns")}) {
            bool ok = true;
            // An absent or empty value is skipped. "-3" fails the sign test and "abc" fails `ok`.
            if (!e.option(key).isEmpty() && (e.option(key).toInt(&ok) < 0 || !ok))
                return QStringLiteral("%1 must be a whole number of 0 or more").arg(key);
        }
        if (e.option(QStringLiteral("pitch")) == u"0" || e.option(QStringLiteral("columns")) == u"0")
            return QStringLiteral("pitch and columns must be at least 1");
        break;
    default:
        break;
    }
    if (frame.isEmpty())
        return QStringLiteral("empty frame");
    return {};
}

} // namespace

// Returns the first match only. "key=" returns an empty string, not `fallback`, because the key is
// present.
QString ImageEntry::option(const QString &key, const QString &fallback) const
{
    for (const auto &o : options) {
        if (o.first == key)
            return o.second;
    }
    return fallback;
}

QStringList ImageEntry::values(const QString &key) const
{
    QStringList out;
    for (const auto &o : options) {
        if (o.first == key)
            out << o.second;
    }
    return out;
}

// An empty or absent value gives an empty list rather than one empty word. "a|b|" gives three
// words, the last one empty.
QStringList ImageEntry::words(const QString &key) const
{
    const QString value = option(key);
    return value.isEmpty() ? QStringList() : value.split(u'|');
}

// Returns an empty string for any kind not found in the table.
QString kindName(ImageKind kind)
{
    for (const KindInfo &k : kinds()) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return {};
}

// `seen` is seeded from the entries already in the list. This is what catches a name repeated
// across files parsed into the same list.
bool parseManifest(const QString &text, const QString &fileName, QList<ImageEntry> &entries,
                   QStringList &errors)
{
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z0-9_.+-]+\\.(png|PNG)$"));
    QSet<QString> seen;
    for (const ImageEntry &e : entries)
        seen.insert(e.name);
    // The return value compares against this count, so errors left over from earlier calls do not
    // make this call fail.
    const qsizetype errorsBefore = errors.size();
    // Splitting only at "\n" leaves a "\r" at the end of a CRLF line. The tokenizer treats it as a
    // space, so it never reaches a token.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Line numbers count from 1, as in "dials.txt:3". Every message for this line starts with
        // this origin.
        const QString origin = QStringLiteral("%1:%2").arg(fileName).arg(i + 1);
        const auto refuse = [&](const QString &why) { errors << origin + QStringLiteral(": ") + why; };
        QStringList tokens;
        if (!tokenize(lines.at(i), tokens)) {
            refuse(QStringLiteral("unterminated quote"));
            continue;
        }
        if (tokens.isEmpty())
            continue;
        if (tokens.size() < 4) {
            refuse(QStringLiteral("expected: name WxH CxR kind [options]"));
            continue;
        }
        ImageEntry e;
        e.name = tokens.at(0);
        e.origin = origin;
        // Names must consist only of letters, digits, "_", ".", "+" and "-", and end in .png or
        // .PNG. A name containing "@2x" is also refused.
        if (!nameRe.match(e.name).hasMatch() || e.name.contains(QStringLiteral("@2x"))) {
            refuse(QStringLiteral("image name \"%1\" must be a plain file name ending in .png or .PNG, "
                                  "without @2x").arg(e.name));
            continue;
        }
        if (seen.contains(e.name)) {
            refuse(QStringLiteral("image \"%1\" is named twice").arg(e.name));
            continue;
        }
        // The pattern alone allows up to 99999, so the 1 to 4096 range is enforced here.
        if (!parseSize(tokens.at(1), e.size) || e.size.isEmpty() || e.size.width() > 4096
            || e.size.height() > 4096) {
            refuse(QStringLiteral("size \"%1\" must be WxH, 1 to 4096 each").arg(tokens.at(1)));
            continue;
        }
        if (!parseSize(tokens.at(2), e.grid) || e.grid.isEmpty()) {
            refuse(QStringLiteral("grid \"%1\" must be CxR (columns x rows), at least 1x1")
                       .arg(tokens.at(2)));
            continue;
        }
        // Example: 200x64 with grid 4x2 gives 50x32 frames. 200x64 with grid 3x1 is refused
        // because 200 % 3 is 2.
        if (e.size.width() % e.grid.width() || e.size.height() % e.grid.height()) {
            refuse(QStringLiteral("size %1x%2 is not a whole number of %3x%4 frames")
                       .arg(e.size.width()).arg(e.size.height())
                       .arg(e.grid.width()).arg(e.grid.height()));
            continue;
        }
        const KindInfo *kind = nullptr;
        for (const KindInfo &k : kinds()) {
            if (tokens.at(3) == QLatin1String(k.name))
                kind = &k;
        }
        if (!kind) {
            refuse(QStringLiteral("unknown kind \"%1\"").arg(tokens.at(3)));
            continue;
        }
        e.kind = kind->kind;
        QString bad;
        // The loop stops at the first bad option. A token with no "=", or with "=" as its first
        // character, has no key. The value is everything after the first "=", so later "="
        // characters stay in it.
        for (qsizetype t = 4; t < tokens.size() && bad.isEmpty(); ++t) {
            const qsizetype eq = tokens.at(t).indexOf(u'=');
            const QString key = eq > 0 ? tokens.at(t).left(eq) : QString();
            if (key.isEmpty())
                bad = QStringLiteral("option \"%1\" must read key=value").arg(tokens.at(t));
            else if (!kind->keys.contains(key))
                bad = QStringLiteral("a %1 has no option \"%2\"").arg(tokens.at(3), key);
            else
                e.options.append({key, tokens.at(t).mid(eq + 1)});
        }
        // Kind rules run only once every option token has been read.
        if (bad.isEmpty())
            bad = checkKindOptions(e);
        if (!bad.isEmpty()) {
            refuse(bad);
            continue;
        }
        // A name is reserved only when its line is accepted. A refused line does not block a later
        // line that uses the same name.
        seen.insert(e.name);
        entries.append(e);
    }
    // True when this call added no error. Accepted entries are appended even when other lines were
    // refused.
    return errors.size() == errorsBefore;
}

// An unopenable file adds one "path: cannot read" error and leaves `entries` unchanged. Otherwise
// the bytes are decoded as UTF-8 and the path serves as the file name in origins.
bool parseManifestFile(const QString &path, QList<ImageEntry> &entries, QStringList &errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors << QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    return parseManifest(QString::fromUtf8(file.readAll()), path, entries, errors);
}

} // namespace NS_Images
