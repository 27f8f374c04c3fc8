#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>

// The data files the calculator tables were made from, read on their own so
// that a test can hold the tables up against them.

inline QByteArray calcDataFile(const QString &name)
{
    QFile file(QStringLiteral(ZIZA_CALCSCREEN_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// charset.txt: each Windows-1252 character that has a glyph of its own, and
// the calculator code of that glyph.
struct CharsetEntry
{
    uint8_t cp1252;
    uint8_t code;
};

inline QList<CharsetEntry> charsetEntries()
{
    QList<CharsetEntry> entries;
    for (const QByteArray &line : calcDataFile(QStringLiteral("charset.txt")).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok1 = false, ok2 = false;
        entries.append({uint8_t(fields.value(0).toInt(&ok1, 16)), uint8_t(fields.value(1).toInt(&ok2, 16))});
        if (!ok1 || !ok2)
            qFatal("charset.txt: bad line %s", line.constData());
    }
    return entries;
}

// smallfont.txt, one glyph: its advance and its rows of '#' and '.', or no
// rows when its shape is unknown.
struct GlyphText
{
    int advance = 0;
    QList<QByteArray> rows;
};

inline QList<GlyphText> smallFontGlyphs()
{
    QList<GlyphText> glyphs(256);
    for (const QByteArray &line : calcDataFile(QStringLiteral("smallfont.txt")).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        QList<QByteArray> fields = line.simplified().split(' ');
        GlyphText &glyph = glyphs[fields[0].toInt(nullptr, 16)];
        glyph.advance = fields[1].toInt();
        if (fields.size() > 3)
            glyph.rows = fields.mid(2);
    }
    return glyphs;
}
