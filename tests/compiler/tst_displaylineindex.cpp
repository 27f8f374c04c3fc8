#include "compiler/displaylineindex.h"

#include <QRandomGenerator>
#include <QTest>

class TestDisplayLineIndex : public QObject
{
    Q_OBJECT

private slots:
    void figuresOfOneLine_data();
    void figuresOfOneLine();
    void followsEditsLikeAPlainList();
};

void TestDisplayLineIndex::figuresOfOneLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("calculatorCharacters");
    QTest::addColumn<int>("displayLines");
    QTest::addColumn<int>("cutLines");

    // From column 1: 'A' and '"' are 4 pixels wide, 'm' 6, glyph 0x93 5.
    QTest::newRow("empty") << QByteArray() << true << 1 << 0;
    QTest::newRow("23 A end at 93") << QByteArray(23, 'A') << true << 1 << 0;
    QTest::newRow("23 m are cut") << QByteArray(23, 'm') << true << 1 << 1;
    QTest::newRow("46 m: two cut rows and an empty one") << QByteArray(46, 'm') << true << 3 << 2;
    QTest::newRow("47 m") << QByteArray(47, 'm') << true << 3 << 2;
    const QByteArray quotes = QByteArray(18, 'A') + QByteArray(5, '\x93');
    QTest::newRow("curly quotes as straight ones fit") << quotes << true << 1 << 0;
    QTest::newRow("curly quotes as bytes: glyph 0x93 is wider") << quotes << false << 1 << 1;
}

void TestDisplayLineIndex::figuresOfOneLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, calculatorCharacters);
    QFETCH(int, displayLines);
    QFETCH(int, cutLines);
    const LineFigures figures = lineFigures(line, calculatorCharacters);
    QCOMPARE(figures.displayLines, displayLines);
    QCOMPARE(figures.cutLines, cutLines);
}

// Random replacements, small and large, checked after each one against a
// plain list of the same figures.
void TestDisplayLineIndex::followsEditsLikeAPlainList()
{
    QRandomGenerator random(8);
    std::vector<LineFigures> plain;
    DisplayLineIndex index;
    const auto someLines = [&](int count) {
        std::vector<LineFigures> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back({1 + int(random.bounded(4)), int(random.bounded(2))});
        return lines;
    };
    index.reset(someLines(0));
    for (int step = 0; step < 400; ++step) {
        const qsizetype first = plain.empty() ? 0 : random.bounded(int(plain.size()) + 1);
        const qsizetype removed = step % 50 == 49 ? qsizetype(plain.size()) - first
                                                  : qMin<qsizetype>(random.bounded(4), qsizetype(plain.size()) - first);
        const std::vector<LineFigures> added = someLines(step % 25 == 0 ? 3000 : int(random.bounded(4)));
        plain.erase(plain.begin() + first, plain.begin() + first + removed);
        plain.insert(plain.begin() + first, added.begin(), added.end());
        index.replace(first, removed, added);

        QCOMPARE(index.lineCount(), qsizetype(plain.size()));
        qint64 before = 0, cut = 0;
        for (size_t line = 0; line < plain.size(); ++line) {
            if (int(line % 97) == step % 97 || line + 1 == plain.size()) {
                QCOMPARE(index.displayLinesBefore(qsizetype(line)), before);
                QCOMPARE(index.figures(qsizetype(line)).displayLines, plain[line].displayLines);
                // Every display line of this body line leads back to it.
                for (int row = 0; row < plain[line].displayLines; ++row) {
                    const DisplayLineIndex::Place place = index.find(before + row);
                    QCOMPARE(place.line, qsizetype(line));
                    QCOMPARE(place.displayLinesBefore, before);
                }
            }
            before += plain[line].displayLines;
            cut += plain[line].cutLines;
        }
        QCOMPARE(index.displayLineCount(), before);
        QCOMPARE(index.cutLineCount(), cut);
        QCOMPARE(index.find(before).line, qsizetype(plain.size()));
    }
}

QTEST_GUILESS_MAIN(TestDisplayLineIndex)
#include "tst_displaylineindex.moc"
