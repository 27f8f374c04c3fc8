#include "smallfont.h"

#include <QList>

namespace calcscreen {

extern const QByteArrayView kSmallFontText;

namespace {

bool parseGlyphLine(const QByteArray &line, SmallFont &font, std::array<bool, 256> &seen, QString *why)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    bool ok = false;
    const int code = fields.value(0).toInt(&ok, 16);
    if (!ok || code < 0 || code > 255 || fields.value(0).size() != 2) {
        *why = QStringLiteral("bad code");
        return false;
    }
    if (seen[code]) {
        *why = QStringLiteral("code %1 given twice").arg(QString::fromLatin1(fields[0]));
        return false;
    }
    seen[code] = true;
    Glyph &glyph = font.glyphs[code];
    glyph.advance = fields.value(1).toInt(&ok);
    if (!ok || glyph.advance < 0 || glyph.advance > Glyph::kMaxAdvance) {
        *why = QStringLiteral("bad advance");
        return false;
    }
    if (fields.size() == 3 && fields[2] == "-")
        return true;
    if (fields.size() != 2 + Glyph::kRows) {
        *why = QStringLiteral("expected %1 rows").arg(Glyph::kRows);
        return false;
    }
    for (int row = 0; row < Glyph::kRows; ++row) {
        const QByteArray &cells = fields[2 + row];
        if (cells.size() != glyph.advance) {
            *why = QStringLiteral("row %1 is not %2 cells wide").arg(row + 1).arg(glyph.advance);
            return false;
        }
        for (int column = 0; column < cells.size(); ++column) {
            if (cells[column] == '#')
                glyph.rows[row] |= uint8_t(0x80 >> column);
            else if (cells[column] != '.') {
                *why = QStringLiteral("row %1 holds something else than '#' and '.'").arg(row + 1);
                return false;
            }
        }
    }
    glyph.hasShape = true;
    return true;
}

} // namespace

std::optional<SmallFont> parseSmallFont(QByteArrayView text, QString *error)
{
    SmallFont font;
    std::array<bool, 256> seen{};
    int lineNumber = 0;
    for (const QByteArray &line : text.toByteArray().split('\n')) {
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        QString why;
        if (!parseGlyphLine(line, font, seen, &why)) {
            *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
            return std::nullopt;
        }
    }
    for (int code = 0; code < 256; ++code) {
        if (!seen[code]) {
            *error = QStringLiteral("no glyph for code %1").arg(code, 2, 16, QLatin1Char('0'));
            return std::nullopt;
        }
    }
    return font;
}

const SmallFont &smallFont()
{
    static const SmallFont font = [] {
        QString error;
        const std::optional<SmallFont> parsed = parseSmallFont(kSmallFontText, &error);
        // The text is part of the program and checked by the tests.
        if (!parsed)
            qFatal("built-in small font: %s", qPrintable(error));
        return *parsed;
    }();
    return font;
}

} // namespace calcscreen
