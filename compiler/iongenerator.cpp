#include "iongenerator.h"

#include "linesplitter.h"

#include <array>

namespace {

// The pen position of each place on a screen as the operand of
// "ld hl,RRCCh": its pen row in the high byte, the pen column in the low.
const std::array<QByteArray, kLinesPerScreen> &penPositions()
{
    static const std::array<QByteArray, kLinesPerScreen> positions = [] {
        const auto hex = [](int value) { return QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); };
        std::array<QByteArray, kLinesPerScreen> all;
        for (int place = 0; place < kLinesPerScreen; ++place)
            all[size_t(place)] = hex(calculator::penRowOf(place)) + hex(calculator::kPenColumn) + 'h';
        return all;
    }();
    return positions;
}

// "lng" labels have at least three digits: lng001, lng999, lng1000.
template <typename Out>
void writeLabelText(Out &out, int number)
{
    char digits[12];
    char *first = digits + sizeof digits;
    do {
        *--first = char('0' + number % 10);
        number /= 10;
    } while (number > 0 || digits + sizeof digits - first < 3);
    out.write(QByteArrayView(first, digits + sizeof digits - first));
}

// Works on a textio::LineWriter or on a ByteSink: a text can hold hundreds of
// thousands of lines, so the source is written piece by piece.
template <typename Out>
void writeString(Out &out, QByteArrayView text)
{
    qsizetype start = 0;
    bool first = true;
    auto separate = [&] {
        if (!first)
            out.write(",");
        first = false;
    };
    for (;;) {
        const qsizetype quote = text.indexOf('"', start);
        const qsizetype end = quote < 0 ? text.size() : quote;
        // An empty piece is only written when the text has no quote at all,
        // so that the empty string stays "".
        if (end > start || (quote < 0 && first)) {
            separate();
            out.write("\"");
            out.write(text.sliced(start, end - start));
            out.write("\"");
        }
        if (quote < 0)
            break;
        separate();
        out.write("34");
        start = quote + 1;
    }
    out.write(",0");
}

struct ByteSink
{
    QByteArray bytes;
    void write(QByteArrayView piece) { bytes.append(piece); }
};

void writeDrawingLine(textio::LineWriter &source, int place, int label)
{
    source.write("    ld hl,");
    source.write(penPositions()[size_t(place)]);
    source.write(" \\ ld (pencol),hl \\ ld hl,lng");
    writeLabelText(source, label);
    source.writeLine(" \\ bcall(_vputs)");
}

void writeEndOfScreen(textio::LineWriter &source)
{
    source.writeLine("    bcall(_getkey)");
    source.writeLine("    bcall(_clrlcdf)");
}

// The bytes a string of the program holds for `text`.
QByteArray stringBytes(const QByteArray &text, const StringCodes &codes)
{
    if (!codes.calculatorCharacters)
        return text;
    return calcscreen::toCalcCodes(text, codes.standIns);
}

} // namespace

QByteArray asmString(QByteArrayView text)
{
    ByteSink sink;
    writeString(sink, text);
    return sink.bytes;
}

int GenererSourceIon(const QString &dossierTravail, const QByteArray &entete,
                     const QByteArray &nomProgramme, int nbLignes,
                     const std::function<void(int)> &onNbEcrans, const textio::YieldFn &yield,
                     StringCodes codes)
{
    textio::LineReader lines(textio::joinPath(dossierTravail, kLineFileName));
    textio::LineWriter source(textio::joinPath(dossierTravail, kSourceFileName), textio::LineWriter::Mode::Scratch);

    source.write(entete);
    source.writeLine("");
    source.write(" .db ");
    writeString(source, stringBytes(nomProgramme, codes));
    source.writeLine("");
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

    QByteArray text;
    for (int i = 1; i <= nbLignes; ++i) {
        if (yield)
            yield();
        source.write("lng");
        writeLabelText(source, i);
        source.writeLine(":");
        lines.readLine(text);
        source.write("    .db ");
        writeString(source, stringBytes(text, codes));
        source.writeLine("");
    }
    source.writeLine(".end");
    source.writeLine("END");
    source.finish();
    return nbEcrans;
}
