#include "documentformat.h"

void writeDocument(const QString &path, const DocumentBytes &document, const YieldFn &afterHeader)
{
    LineWriter writer(path, LineWriter::Mode::Atomic);
    writer.writeLine(document.programName);
    writer.writeLine(document.calcName);
    if (afterHeader)
        afterHeader();
    writer.writeLine(document.body);
    writer.finish();
}

void readBodyLines(LineReader &reader, const LineSink &onLine, const YieldFn &yield)
{
    QByteArray line;
    int counter = 0;
    do {
        if (++counter % kLinesPerYield == 0 && yield)
            yield();
        reader.readLine(line);
        onLine(line);
    } while (!reader.atEnd());
}

namespace {

QByteArray readBody(LineReader &reader)
{
    QByteArray body;
    readBodyLines(reader, [&body](const QByteArray &line) {
        body += line;
        body += "\r\n";
    });
    body.chop(2);
    return body;
}

} // namespace

DocumentBytes readDocument(const QString &path)
{
    LineReader reader(path);
    DocumentBytes document;
    document.programName = reader.readLine();
    document.calcName = reader.readLine();
    document.body = readBody(reader);
    return document;
}

QByteArray readPlainText(const QString &path)
{
    LineReader reader(path);
    return readBody(reader);
}
