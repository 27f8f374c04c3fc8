#include "compiler/iongenerator.h"
#include "compiler/linesplitter.h"
#include "textio/error.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

class TestIonGenerator : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void layoutGrowsWithTheLineCount_data();
    void layoutGrowsWithTheLineCount();
    void stringsHoldExactlyTheTextBytes_data();
    void stringsHoldExactlyTheTextBytes();
    void hostileTextPassesThroughTheWholeChain();
    void failuresNameTheFile();

private:
    QByteArray generate(int nbLignes, QStringList *events = nullptr, int *nbEcrans = nullptr,
                        const QByteArray &name = "DEMO")
    {
        const int result = GenererSourceIon(
            m_dir.path(), kIonHeaderTemplate, name, nbLignes,
            [&](int screens) { if (events) *events << QStringLiteral("screens %1").arg(screens); },
            [&] { if (events) *events << QStringLiteral("yield"); });
        if (nbEcrans)
            *nbEcrans = result;
        return readBytes(m_dir.filePath("tmp.z80"));
    }

    QTemporaryDir m_dir;
};

void TestIonGenerator::workedExamples_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<int>("screens");
    QByteArrayList lines;
    for (int i = 1; i <= 25; ++i)
        lines << "Line " + QByteArray::number(i);
    QTest::newRow("three lines") << QByteArray("First line\r\n\r\nThird line") << "example1.z80" << 1;
    QTest::newRow("25 lines") << lines.join("\r\n") << "example2.z80" << 3;
}

void TestIonGenerator::workedExamples()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expectedFile);
    QFETCH(int, screens);
    writeBytes(m_dir.filePath("doc.txt"), "DEMO\r\ndemo\r\n" + body + "\r\n");
    const int nbLignes = DecouperLignes(m_dir.filePath("doc.txt"), m_dir.path());

    int nbEcrans = 0;
    const QByteArray source = generate(nbLignes, nullptr, &nbEcrans);

    QCOMPARE(source, readBytes(QFINDTESTDATA("data/" + expectedFile)));
    QCOMPARE(nbEcrans, screens);
}

void TestIonGenerator::layoutGrowsWithTheLineCount_data()
{
    QTest::addColumn<int>("nbLignes");
    QTest::addColumn<int>("screens");
    QTest::addColumn<QByteArray>("lastDrawingLine");
    QTest::newRow("1") << 1 << 1 << QByteArray("    ld hl,0101h \\ ld (pencol),hl \\ ld hl,lng001 \\ bcall(_vputs)");
    QTest::newRow("9") << 9 << 1 << QByteArray("    ld hl,3101h \\ ld (pencol),hl \\ ld hl,lng009 \\ bcall(_vputs)");
    QTest::newRow("10") << 10 << 2 << QByteArray("    ld hl,3701h \\ ld (pencol),hl \\ ld hl,lng010 \\ bcall(_vputs)");
    QTest::newRow("11") << 11 << 2 << QByteArray("    ld hl,0101h \\ ld (pencol),hl \\ ld hl,lng011 \\ bcall(_vputs)");
    QTest::newRow("20") << 20 << 3 << QByteArray("    ld hl,3701h \\ ld (pencol),hl \\ ld hl,lng020 \\ bcall(_vputs)");
    QTest::newRow("25") << 25 << 3 << QByteArray("    ld hl,1901h \\ ld (pencol),hl \\ ld hl,lng025 \\ bcall(_vputs)");
    QTest::newRow("1000") << 1000 << 101 << QByteArray("    ld hl,3701h \\ ld (pencol),hl \\ ld hl,lng1000 \\ bcall(_vputs)");
}

void TestIonGenerator::layoutGrowsWithTheLineCount()
{
    QFETCH(int, nbLignes);
    QFETCH(int, screens);
    QFETCH(QByteArray, lastDrawingLine);
    QByteArrayList text;
    for (int i = 1; i <= nbLignes; ++i)
        text << "text " + QByteArray::number(i);
    writeBytes(m_dir.filePath("temp.ett"), crlfLines(text));

    QStringList events;
    int nbEcrans = 0;
    const QByteArray source = generate(nbLignes, &events, &nbEcrans);

    QCOMPARE(nbEcrans, screens);
    QVERIFY(source.endsWith("\r\n.end\r\nEND\r\n"));
    QByteArrayList lines = source.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), 19 + 3 * nbLignes + 2 * screens);

    // The drawing lines come in label order; the last one stands before the
    // screen's key wait, or before a last screen made only of a key wait.
    const qsizetype ret = lines.indexOf("   ret\r");
    const qsizetype last = (nbLignes % 10 == 0) ? ret - 5 : ret - 3;
    QCOMPARE(lines.at(last), lastDrawingLine + '\r');
    const QByteArray lastLabel = nbLignes >= 1000 ? "lng1000" : "lng" + QByteArray::number(nbLignes).rightJustified(3, '0');
    QCOMPARE(lines.at(lines.size() - 4), lastLabel + ":\r");
    QCOMPARE(lines.at(lines.size() - 3), "    .db \"text " + QByteArray::number(nbLignes) + "\",0\r");

    // NbEcrans is known before the first screen; then one yield per full
    // screen and one per string.
    QCOMPARE(events.first(), QStringLiteral("screens %1").arg(screens));
    QCOMPARE(events.count(QStringLiteral("yield")), (screens - 1) + nbLignes);
}

void TestIonGenerator::stringsHoldExactlyTheTextBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("assembler");
    QTest::newRow("empty") << QByteArray() << QByteArray("\"\",0");
    QTest::newRow("plain") << QByteArray("DEMO") << QByteArray("\"DEMO\",0");
    QTest::newRow("quote alone") << QByteArray("\"") << QByteArray("34,0");
    QTest::newRow("quote inside") << QByteArray("ab\"cd") << QByteArray("\"ab\",34,\"cd\",0");
    QTest::newRow("quotes around") << QByteArray("\"a\"") << QByteArray("34,\"a\",34,0");
    QTest::newRow("two quotes") << QByteArray("\"\"") << QByteArray("34,34,0");
    QTest::newRow("other bytes stay raw") << QByteArray("\\;'\t\x80\xFF\n") << QByteArray("\"\\;'\t\x80\xFF\n\",0");
}

void TestIonGenerator::stringsHoldExactlyTheTextBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, assembler);
    QCOMPARE(asmString(text), assembler);
}

void TestIonGenerator::hostileTextPassesThroughTheWholeChain()
{
    const QByteArray hostile = "say \"hi\"; \\ 'x'\t\x80\xE9" "abcde" "\xFF"; // 24 bytes
    writeBytes(m_dir.filePath("doc.txt"), "n\"a\r\nfile\r\n" + hostile + "\r\n");
    const int nbLignes = DecouperLignes(m_dir.filePath("doc.txt"), m_dir.path());
    const QByteArray source = generate(nbLignes, nullptr, nullptr, "n\"a");

    QVERIFY(source.contains("\r\n .db \"n\",34,\"a\",0\r\n"));
    QVERIFY(source.contains("\r\nlng001:\r\n    .db \"say \",34,\"hi\",34,\"; \\ 'x'\t\x80\xE9" "abcde\",0\r\n"));
    QVERIFY(source.contains("\r\nlng002:\r\n    .db \"\xFF\",0\r\n"));
}

void TestIonGenerator::failuresNameTheFile()
{
    writeBytes(m_dir.filePath("temp.ett"), "one\r\ntwo\r\n");
    const QString missingFolder = m_dir.filePath("gone");
    const struct { QString folder; int lines; QString named; } cases[] = {
        {m_dir.path(), 3, m_dir.filePath("temp.ett")},  // fewer lines than counted
        {missingFolder, 1, missingFolder + "/temp.ett"},
    };
    for (const auto &c : cases) {
        try {
            GenererSourceIon(c.folder, kIonHeaderTemplate, "DEMO", c.lines);
            QFAIL("no failure");
        } catch (const textio::Error &error) {
            QVERIFY2(error.message().contains(c.named), qPrintable(error.message()));
        }
    }
}

QTEST_GUILESS_MAIN(TestIonGenerator)
#include "tst_iongenerator.moc"
