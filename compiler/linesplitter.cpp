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
        const qsizetype count = displayLineCount(line.size());
        for (qsizetype row = 0; row < count; ++row)
            lines.writeLine(displayLineOf(QByteArrayView(line), row));
        nbLignes += int(count);
    }, yield);

    lines.finish();
    return nbLignes;
}
