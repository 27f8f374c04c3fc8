#include "smallfont.h"

#include "textio/error.h"

#include <QList>

namespace calcscreen {

extern const QByteArrayView kSmallFontText;

namespace {

void parseGlyphLine(const QByteArray &line, int lineNumber, SmallFont &font, std::array<bool, 256> &seen)
{
    const auto fault = [lineNumber](const QString &why) {
        return textio::Error(QStringLiteral("line %1: %2").arg(lineNumber).arg(why));
    };
    const QList<QByteArray> fields = line.simplified().split(' ');
    bool ok = false;
    const int code = fields.value(0).toInt(&ok, 16);
    if (!ok || code < 0 || code > 255 || fields.value(0).size() != 2)
        throw fault(QStringLiteral("bad code"));
    if (seen[code])
        throw fault(QStringLiteral("code %1 given twice").arg(QString::fromLatin1(fields[0])));
    seen[code] = true;
    Glyph &glyph = font.glyphs[code];
    glyph.advance = fields.value(1).toInt(&ok);
    if (!ok || glyph.advance < 0 || glyph.advance > Glyph::kMaxAdvance)
        throw fault(QStringLiteral("bad advance"));
    if (fields.size() == 3 && fields[2] == "-")
        return;
    if (fields.size() != 2 + Glyph::kRows)
        throw fault(QStringLiteral("expected %1 rows").arg(Glyph::kRows));
    for (int row = 0; row < Glyph::kRows; ++row) {
        const QByteArray &cells = fields[2 + row];
        if (cells.size() != glyph.advance)
            throw fault(QStringLiteral("row %1 is not %2 cells wide").arg(row + 1).arg(glyph.advance));
        for (int column = 0; column < cells.size(); ++column) {
            if (cells[column] == '#')
                glyph.rows[row] |= uint8_t(0x80 >> column);
            else if (cells[column] != '.')
                throw fault(QStringLiteral("row %1 holds something else than '#' and '.'").arg(row + 1));
        }
    }
    glyph.hasShape = true;
}

} // namespace

SmallFont parseSmallFont(QByteArrayView text)
{
    SmallFont font;
    std::array<bool, 256> seen{};
    int lineNumber = 0;
    for (const QByteArray &line : text.toByteArray().split('\n')) {
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        parseGlyphLine(line, lineNumber, font, seen);
    }
    for (int code = 0; code < 256; ++code) {
        if (!seen[code])
            throw textio::Error(QStringLiteral("no glyph for code %1").arg(code, 2, 16, QLatin1Char('0')));
    }
    return font;
}

const SmallFont &smallFont()
{
    static const SmallFont font = [] {
        // The text is part of the program and checked by the tests.
        try {
            return parseSmallFont(kSmallFontText);
        } catch (const textio::Error &error) {
            qFatal("built-in small font: %s", qPrintable(error.message()));
        }
    }();
    return font;
}

} // namespace calcscreen
