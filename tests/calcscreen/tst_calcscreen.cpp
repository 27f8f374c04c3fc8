// The calculator's characters, font and screen, held up against the data
// files they were made from.

#include "calcscreen/calccharset.h"
#include "calcscreen/lcdscreen.h"
#include "calcscreen/smallfont.h"
#include "calcdata.h"
#include "textio/error.h"

#include <QTest>

using namespace calcscreen;

// Each slot checks one piece against its source. The compiled small font and the calcChar mapping
// are compared with what smallFontGlyphs and charsetEntries read from the data files, and
// drawSmallText is compared pixel by pixel with the glyph rows. The right-edge cut is checked
// against measureSmallText and against drawing only the part that fits. Malformed font text must
// make parseSmallFont throw a textio::Error. Every slot builds its own LcdScreen and data, so the
// slots share no state and can run in any order.
class TestCalcScreen : public QObject
{
    Q_OBJECT

private slots:
    void builtInFontIsTheDataFile();
    void ownGlyphsAreThoseOfCharsetFile();
    void everyCharacterBecomesADrawnCode();
    void toCalcCodesCountsStandIns();
    void glyphsAreDrawnAsTheirShapes();
    void lineIsCutAtTheRightEdge_data();
    void lineIsCutAtTheRightEdge();
    void badFontTextIsRefused_data();
    void badFontTextIsRefused();
};

void TestCalcScreen::builtInFontIsTheDataFile()
{
    // The parsed text is indexed by calculator code, one entry for each of the 256 codes, so it
    // can be set beside the built-in table entry by entry.
    const QList<GlyphText> expected = smallFontGlyphs();
    int shapes = 0;
    for (int code = 0; code < 256; ++code) {
        const Glyph &glyph = smallFont()[uint8_t(code)];
        QCOMPARE(glyph.advance, expected[code].advance);
        // A glyph counts as having a shape exactly when its text gives rows; a code listed without
        // rows must still keep its advance.
        QCOMPARE(glyph.hasShape, !expected[code].rows.isEmpty());
        shapes += glyph.hasShape;
    }
    // 246 of the 256 codes have a shape, which leaves 10 codes with no rows in the data file.
    QCOMPARE(shapes, 246);
}

void TestCalcScreen::ownGlyphsAreThoseOfCharsetFile()
{
    // Marks the Windows-1252 bytes that the charset file names, so that the second loop checks
    // only the bytes it leaves out.
    QList<bool> listed(256, false);
    for (const CharsetEntry &entry : charsetEntries()) {
        listed[entry.cp1252] = true;
        const CalcChar c = calcChar(entry.cp1252);
        // The message gives the byte in hex, so a failing entry can be found in charset.txt.
        QVERIFY2(c.ownGlyph, qPrintable(QString::number(entry.cp1252, 16)));
        // Casting both sides to int makes QCOMPARE report numbers rather than raw characters.
        QCOMPARE(int(c.code), int(entry.code));
    }
    // Every other character is a stand-in, except printable ASCII, which
    // keeps its byte ('[' is listed in charset.txt).
    for (int byte = 0; byte < 256; ++byte) {
        if (listed[byte])
            continue;
        // Printable ASCII is 0x20 to 0x7E; 0x7F and the control bytes below 0x20 fall outside it.
        const bool ascii = byte >= 0x20 && byte < 0x7F;
        QVERIFY2(calcChar(uint8_t(byte)).ownGlyph == ascii, qPrintable(QString::number(byte, 16)));
        if (ascii)
            QCOMPARE(int(calcChar(uint8_t(byte)).code), byte);
    }
}

void TestCalcScreen::everyCharacterBecomesADrawnCode()
{
    // Marks the calculator codes that draw as the character they stand for: printable ASCII except
    // '[', and every code the charset file maps to.
    QList<bool> ownCode(256, false);
    for (int byte = 0x20; byte < 0x7F; ++byte)
        ownCode[byte] = byte != '[';
    for (const CharsetEntry &entry : charsetEntries())
        ownCode[entry.code] = true;

    for (int byte = 0; byte < 256; ++byte) {
        const CalcChar c = calcChar(uint8_t(byte));
        const QByteArray what = "character 0x" + QByteArray::number(byte, 16) + " -> 0x"
                                + QByteArray::number(c.code, 16);
        // Every byte, with or without its own glyph, must land on a code that draws something at
        // least one pixel wide, so no character disappears from the screen.
        QVERIFY2(smallFont()[c.code].hasShape && smallFont()[c.code].advance > 0, what);
        // A stand-in is a code that both calculators draw as itself: not the
        // TI-83 Plus's own sharp s, not the theta at '['.
        if (!c.ownGlyph)
            QVERIFY2(ownCode[c.code] && c.code != 0xF4, what);
    }
    QCOMPARE(calcChar('\t').code, uint8_t(' '));
    QCOMPARE(calcChar(0x93).code, uint8_t('"'));  // “
    QCOMPARE(calcChar(0x97).code, uint8_t('-'));  // —
    QCOMPARE(calcChar(0xA0).code, uint8_t(' '));  // no-break space
    QCOMPARE(calcChar(0xC3).code, uint8_t('A'));  // Ã
    QCOMPARE(calcChar(0xDF).ownGlyph, false);     // ß: 0xF4 is on the TI-83 Plus only
}

void TestCalcScreen::toCalcCodesCountsStandIns()
{
    StandIns standIns;
    // Starting at 5 shows that toCalcCodes adds to the running count rather than resetting it.
    standIns.count = 5;
    // "Ça, « là » [x]\t" in Windows-1252
    const QByteArray codes = toCalcCodes("\xC7" "a, \xAB l\xE0 \xBB [x]\t", &standIns);
    // Traced byte by byte: 0xC7 becomes 0xB2 and 0xE0 becomes 0x8F through their own glyphs, both
    // guillemets become '"', '[' becomes 0xC1 and the tab becomes a space; the other ASCII bytes
    // keep their value.
    QCOMPARE(codes, QByteArray("\xB2" "a, \" l\x8F \" \xC1x]", 14) + ' ');
    // Only the two guillemets and the tab lack a glyph of their own, so 3 is added; Ç, à and '['
    // are listed characters and are not counted.
    QCOMPARE(standIns.count, 5 + 3);
    // Next to the count, characters records which source bytes were substituted, indexed by byte.
    QCOMPARE(standIns.characters.count(), 3u);
    QVERIFY(standIns.characters[0xAB] && standIns.characters[0xBB] && standIns.characters['\t']);
    // A NUL byte comes out as a space, and the call works without a StandIns to fill.
    QCOMPARE(toCalcCodes(QByteArray("\0", 1)), QByteArray(" "));
}

void TestCalcScreen::glyphsAreDrawnAsTheirShapes()
{
    // Each code is drawn alone on a fresh screen at row 20, column 10, and the cell is compared
    // with its text rows.
    const QList<GlyphText> glyphs = smallFontGlyphs();
    for (int code = 0; code < 256; ++code) {
        const GlyphText &expected = glyphs[code];
        LcdScreen screen;
        // Pixels under the cell are overwritten, light ones included.
        for (int row = 0; row < LcdScreen::kHeight; ++row)
            for (int column = 0; column < LcdScreen::kWidth; ++column)
                screen.setPixel(column, row, true);
        // The arguments are row first, then column: the cell starts at column 10 and row 20.
        const SmallTextRun run = drawSmallText(screen, 20, 10, QByteArray(1, char(code)));
        // The pen ends one advance past the start, and a single glyph this far from the edge is
        // never cut.
        QCOMPARE(run.penColumn, 10 + expected.advance);
        QCOMPARE(run.cut, false);
        for (int row = 0; row < Glyph::kRows; ++row) {
            for (int x = 0; x < expected.advance; ++x) {
                // A code without rows must still clear its whole advance-wide cell to light
                // pixels.
                const bool dark = !expected.rows.isEmpty() && expected.rows[row][x] == '#';
                QVERIFY2(screen.pixel(10 + x, 20 + row) == dark,
                         qPrintable(QStringLiteral("code %1, row %2, column %3").arg(code, 0, 16).arg(row).arg(x)));
            }
        }
        // The pixels just left of, just right of and just below the cell stay dark: drawing
        // touches only the advance-wide, kRows-tall cell, and row 26 is the first row under it.
        QVERIFY(screen.pixel(9, 20) && screen.pixel(10 + expected.advance, 20) && screen.pixel(10, 26));
    }
}

void TestCalcScreen::lineIsCutAtTheRightEdge_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("penAfter");

    // 'A' is 4 pixels wide, 'm' 6, ' ' 1.
    QTest::newRow("24 A from 0 end at 96") << 0 << QByteArray(24, 'A') << 24 << 96;
    // 25 capitals from column 0: 24 × 4 = 96 already reaches the edge, so the 25th is cut and the
    // pen stays at 96.
    QTest::newRow("25th A would pass 96") << 0 << QByteArray(25, 'A') << 24 << 96;
    // From column 1: 1 + 15 × 6 + 4 + 1 = 96, so all 17 glyphs fit exactly and nothing is cut.
    QTest::newRow("ends exactly at 96 from column 1") << 1 << QByteArray("mmmmmmmmmmmmmmmA ") << 17 << 96;
    // The second space would need column 97, so it is cut and the pen stays at 96.
    QTest::newRow("one pixel more") << 1 << QByteArray("mmmmmmmmmmmmmmmA  ") << 17 << 96;
    // After 15 'm' and 'A' the pen is at 95; the next 'm' would reach 101, so drawing stops there
    // and the space after it is left out even though it would fit.
    QTest::newRow("wide glyph cut, narrow after it not drawn") << 1 << QByteArray("mmmmmmmmmmmmmmmAm ") << 16 << 95;
    // 'W' is 4 wide as well: 1 + 23 × 4 = 93.
    QTest::newRow("23 capitals from column 1 fit") << 1 << QByteArray(23, 'W') << 23 << 93;
    // Empty input draws nothing, leaves the pen where it started and is not a cut.
    QTest::newRow("empty") << 1 << QByteArray() << 0 << 1;
    // A pen already beyond the screen draws nothing, keeps its column and counts as cut.
    QTest::newRow("pen past the edge") << 200 << QByteArray("A") << 0 << 200;
}

void TestCalcScreen::lineIsCutAtTheRightEdge()
{
    QFETCH(int, column);
    QFETCH(QByteArray, codes);
    QFETCH(int, drawn);
    QFETCH(int, penAfter);

    LcdScreen screen;
    const SmallTextRun run = drawSmallText(screen, 1, column, codes);
    QCOMPARE(run.drawn, drawn);
    QCOMPARE(run.penColumn, penAfter);
    // A run counts as cut exactly when some codes were left undrawn.
    QCOMPARE(run.cut, drawn < codes.size());
    // measureSmallText must make the same decision without a screen; its pen column is not
    // compared.
    const SmallTextRun measured = measureSmallText(column, codes);
    QCOMPARE(measured.drawn, run.drawn);
    QCOMPARE(measured.cut, run.cut);

    // What is drawn is exactly the part that fits, drawn on its own.
    LcdScreen part;
    // Drawing only the codes that fit onto a blank screen must give the same picture, so the cut
    // leaves no partial glyph behind.
    drawSmallText(part, 1, column, codes.left(drawn));
    QCOMPARE(screen.toText(), part.toText());
}

void TestCalcScreen::badFontTextIsRefused_data()
{
    // Each line holds a hex code, an advance, and then one token per row, made of '.' and '#'
    // cells or a single '-'.
    QTest::addColumn<QByteArray>("change"); // line 41 ('A') replaced by this
    QTest::addColumn<QString>("error");
    // The sixth row has five cells where the advance says four.
    QTest::newRow("row of the wrong width") << QByteArray("41 4 .... .#.. #.#. ###. #.#. #.#.#") << "row 6 is not 4 cells wide";
    QTest::newRow("missing row") << QByteArray("41 4 .... .#.. #.#. ###. #.#.") << "expected 6 rows";
    QTest::newRow("other cells") << QByteArray("41 4 .... .#.. #x#. ###. #.#. #.#.") << "row 3 holds";
    // This line repeats code 40 and leaves 41 out, yet the message names the duplicate.
    QTest::newRow("code given twice") << QByteArray("40 4 -") << "code 40 given twice";
    // The replacement line is not reported itself; only the missing code 41 is.
    QTest::newRow("code missing") << QByteArray("# no A") << "no glyph for code 41";
}

void TestCalcScreen::badFontTextIsRefused()
{
    QFETCH(QByteArray, change);
    QFETCH(QString, error);
    // Starts from the real font file, so the one changed line is the only fault.
    QList<QByteArray> lines = calcDataFile(QStringLiteral("smallfont.txt")).split('\n');
    for (QByteArray &line : lines)
        if (line.startsWith("41 "))
            line = change;
    try {
        parseSmallFont(lines.join('\n'));
        // Reached only if the parser accepted the damaged text.
        QFAIL("the bad font was taken");
    } catch (const textio::Error &why) {
        // Any textio::Error passes as long as its message names the fault; a failure prints the
        // full message.
        QVERIFY2(why.message().contains(error), qPrintable(why.message()));
    }
}

QTEST_GUILESS_MAIN(TestCalcScreen)
#include "tst_calcscreen.moc"
