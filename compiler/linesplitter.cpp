#include "linesplitter.h"

#include "document/documentformat.h"

int DecouperLignes(const QString &cheminDocument, const QString &dossierTravail,
                   const textio::YieldFn &yield)
{
    textio::LineReader document(cheminDocument);
    textio::LineWriter lines(textio::joinPath(dossierTravail, kLineFileName));

    QByteArray header;
    document.readLine(header); // program name
    document.readLine(header); // calculator file name

    int nbLignes = 0;
    readBodyLines(document, [&](const QByteArray &line) {
        // A line of 23·k characters (k > 1) ends in an empty display line: the
        // last piece is what is left after the full rows, even when nothing is.
        const qsizetype fullRows = line.size() <= kDisplayLineWidth ? 0 : line.size() / kDisplayLineWidth;
        for (qsizetype row = 0; row < fullRows; ++row)
            lines.writeLine(QByteArrayView(line).sliced(row * kDisplayLineWidth, kDisplayLineWidth));
        lines.writeLine(QByteArrayView(line).sliced(fullRows * kDisplayLineWidth));
        nbLignes += int(fullRows) + 1;
    }, yield);

    lines.finish();
    return nbLignes;
}
