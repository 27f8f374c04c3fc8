#include "iongenerator.h"

#include "linesplitter.h"

#include <cstdio>

namespace {

// Pen row of each place on a screen, as the high byte of "ld hl,RRCCh".
constexpr const char *PositionsY[kLinesPerScreen] = {
    "01", "07", "0D", "13", "19", "1F", "25", "2B", "31", "37",
};

// "lng" labels have at least three digits: lng001, lng999, lng1000.
QByteArray labelText(int number)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%03d", number);
    return QByteArray(digits, length);
}

void writeDrawingLine(LineWriter &source, int place, int label)
{
    QByteArray line = "    ld hl,";
    line += PositionsY[place];
    line += "01h \\ ld (pencol),hl \\ ld hl,lng";
    line += labelText(label);
    line += " \\ bcall(_vputs)";
    source.writeLine(line);
}

void writeEndOfScreen(LineWriter &source)
{
    source.writeLine("    bcall(_getkey)");
    source.writeLine("    bcall(_clrlcdf)");
}

} // namespace

void appendAsmString(QByteArray &out, QByteArrayView text)
{
    qsizetype start = 0;
    bool first = true;
    auto separate = [&] {
        if (!first)
            out += ',';
        first = false;
    };
    for (;;) {
        const qsizetype quote = text.indexOf('"', start);
        const qsizetype end = quote < 0 ? text.size() : quote;
        // An empty piece is only written when the text has no quote at all,
        // so that the empty string stays "".
        if (end > start || (quote < 0 && first)) {
            separate();
            out += '"';
            out.append(text.sliced(start, end - start));
            out += '"';
        }
        if (quote < 0)
            break;
        separate();
        out += "34";
        start = quote + 1;
    }
    out += ",0";
}

int GenererSourceIon(const QString &dossierTravail, const QByteArray &entete,
                     const QByteArray &nomProgramme, int nbLignes,
                     const std::function<void(int)> &onNbEcrans, const YieldFn &yield)
{
    LineReader lines(joinPath(dossierTravail, kLineFileName));
    LineWriter source(joinPath(dossierTravail, kSourceFileName));

    source.write(entete);
    source.writeLine("");
    QByteArray description = " .db ";
    appendAsmString(description, nomProgramme);
    source.writeLine(description);
    source.writeLine("debut:");
    source.writeLine("   bcall(_indicatorOff)");
    source.writeLine("   bcall(_clrlcdf)");

    const int nbEcrans = nbEcransFor(nbLignes);
    if (onNbEcrans)
        onNbEcrans(nbEcrans);

    int label = 0;
    for (int screen = 1; screen < nbEcrans; ++screen) {
        if (yield)
            yield();
        for (int place = 0; place < kLinesPerScreen; ++place)
            writeDrawingLine(source, place, ++label);
        writeEndOfScreen(source);
    }
    const int lastScreenLines = nbLignes - kLinesPerScreen * (nbEcrans - 1);
    for (int place = 0; place < lastScreenLines; ++place)
        writeDrawingLine(source, place, ++label);
    writeEndOfScreen(source);
    source.writeLine("   ret");

    QByteArray line;
    QByteArray entry;
    for (int i = 1; i <= nbLignes; ++i) {
        if (yield)
            yield();
        source.writeLine("lng" + labelText(i) + ':');
        lines.readLine(line);
        entry = "    .db ";
        appendAsmString(entry, line);
        source.writeLine(entry);
    }
    source.writeLine(".end");
    source.writeLine("END");
    source.finish();
    return nbEcrans;
}
