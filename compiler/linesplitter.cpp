#include "linesplitter.h"

#include "document/documentformat.h"

int DecouperLignes(const QString &cheminDocument, const QString &dossierTravail,
                   const textio::YieldFn &yield, qsizetype *replaced)
{
    textio::LineReader document(cheminDocument);
    const textio::TextFormat format = document.detectFormat(yield);
    textio::LineWriter lines(textio::joinPath(dossierTravail, kLineFileName), textio::LineWriter::Mode::Scratch);

    QByteArray header;
    document.readLine(header); // program name
    document.readLine(header); // calculator file name

    // The display lines are in Windows-1252, whatever the document is in.
    const bool recode = format.encoding != textio::Encoding::Windows1252;
    qsizetype unmappable = 0;
    int nbLignes = 0;
    readBodyLines(document, [&](const QByteArray &read) {
        qsizetype lineReplaced = 0;
        const QByteArray line = recode ? textio::encodeText(textio::decodeText(read, format.encoding), &lineReplaced)
                                       : read;
        unmappable += lineReplaced;
        const qsizetype count = displayLineCount(line.size());
        for (qsizetype row = 0; row < count; ++row)
            lines.writeLine(displayLineOf(QByteArrayView(line), row));
        nbLignes += int(count);
    }, yield);
    if (replaced)
        *replaced = unmappable;

    lines.finish();
    return nbLignes;
}
