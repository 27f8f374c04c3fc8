// The compile command's sizes, worked out from the text, against what the
// real asm.bat makes of the same text: both must draw the line between
// "fits" and "too long" at the same display line.

#include "asmfolder.h"
#include "compiler/programsize.h"

#include <QTest>

namespace {

// `count` lines of exactly `width` characters (at least the line number).
QByteArray linesOf(int count, int width)
{
    QByteArrayList lines;
    for (int i = 1; i <= count; ++i)
        lines << QByteArray::number(i).leftJustified(width, '.');
    return lines.join("\r\n");
}

TextSize sizeOf(const QByteArray &programName, const QList<QByteArray> &lines)
{
    TextSize size{lines.size(), 0, programName.size()};
    for (const QByteArray &line : lines)
        size.stringBytes += line.size() + 1;
    return size;
}

// The program inside a calculator file: what follows the 55-byte file
// header and the variable entry, without the closing checksum.
qint64 programBytesIn(const QByteArray &file, bool plus)
{
    return file.size() - 55 - (plus ? 19 : 17) - 2;
}

} // namespace

class TestProgramSize : public QObject
{
    Q_OBJECT

private slots:
    void limitsMatchTheAssembler_data();
    void limitsMatchTheAssembler();
};

void TestProgramSize::limitsMatchTheAssembler_data()
{
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("width");
    QTest::newRow("TI-83 Plus, lines of 15: code past $C000") << true << 15;
    QTest::newRow("TI-83 Plus, lines of 23: free memory") << true << 23;
    QTest::newRow("TI-83, lines of 23: free memory") << false << 23;
}

void TestProgramSize::limitsMatchTheAssembler()
{
    QFETCH(bool, plus);
    QFETCH(int, width);
    const CalculatorModel &calculator = plus ? kTi83PlusModel : kTi83Model;
    const QString program = QStringLiteral("tmp.") + calculator.extension;
    const QByteArray name = "Sizes";

    // The most lines the model lets through.
    int most = 1;
    while (fitOn(calculator, TextSize{most + 1, (most + 1) * (width + 1), name.size()}).fits())
        ++most;

    for (int lines : {most, most + 1}) {
        const AsmFolder folder;
        const TextSize size = sizeOf(name, folder.generateSource(name, linesOf(lines, width)));
        QCOMPARE(size.nbLignes, lines);
        folder.runAsmBat();
        const ProgramFit fit = fitOn(calculator, size);
        QCOMPARE(folder.exists(program), fit.fits());
        if (fit.fits()) {
            QCOMPARE(programBytesIn(folder.read(program), plus), fit.programBytes);
        } else {
            QCOMPARE(fit.linesToCut, 1);
            QVERIFY(fit.overMemory + fit.overCodeLimit > 0);
        }
    }
}

QTEST_GUILESS_MAIN(TestProgramSize)
#include "tst_programsize.moc"
