// The source dialect that ionasm reads, one feature a row: a small source in,
// the exact bytes out (or the exact message).

#include "ionbuild.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ionasm;

namespace {

// A source folder: main.z80 and two include files, sub/a.inc including b.inc
// from its own folder.
class SourceFolder
{
public:
    explicit SourceFolder(const QByteArray &source)
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
        writeBytes(m_dir.filePath(QStringLiteral("sub/a.inc")), "aval .equ $AA\r\n#include \"b.inc\"\r\n");
        writeBytes(m_dir.filePath(QStringLiteral("sub/b.inc")), "#define BVAL $BB\r\n");
        writeBytes(path(), source);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("main.z80")); }

private:
    QTemporaryDir m_dir;
};

QByteArray assemble(const QByteArray &source, bool ti83Plus)
{
    const SourceFolder folder(source);
    return assembleFor(folder.path(), QStringLiteral("main.z80"), ti83Plus ? kTi83Plus : kTi83);
}

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void errors_data();
    void errors();
};

void TestDialect::bytes_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("ti83Plus");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("number forms; a trailing D is decimal")
        << QByteArray(" .db $BB,6D,%101,101b,17o,0FFh,10d,'A',12") << false << QByteArray("bb0605050fff0a410c");
    // "$" is the address where the statement starts.
    QTest::newRow(".dw, current address, upper-case directives")
        << QByteArray(" .ORG 100h\r\nhere: .DW 0D01h,$1234,here,$") << false << QByteArray("010d341200010001");
    QTest::newRow("strings mixed with numbers")
        << QByteArray(" .db \"ab\",34,\"cd\",0\r\n .db \"\",0\r\n .text \"\",\"x\"") << false << QByteArray("6162226364000078");
    QTest::newRow("raw bytes inside quotes")
        << QByteArray(" .db \"\\;'\n\x80\xFF\x01\",0") << false << QByteArray("5c3b270a80ff0100");
    QTest::newRow("statements split on backslash, comments dropped")
        << QByteArray(" ld a,1 \\ ld b,2 ; ld c,3 \\ ld d,4\r\n ld a,';' \\ ex af,af'") << false << QByteArray("3e0106023e3b08");
    QTest::newRow("labels with and without colon, forward references")
        << QByteArray("top ld hl,data\r\n jr top\r\ndata: .db 7") << false << QByteArray("21050018fb07");
    QTest::newRow(".equ, = and includes next to the including file")
        << QByteArray("#include \"sub/a.inc\"\r\nsix .equ 6D\r\nseven = six+1\r\nodd: .equ 0D01h\r\n .db aval,BVAL,six,seven\r\n .dw odd")
        << false << QByteArray("aabb0607010d");
    QTest::newRow("#define with and without arguments, nested")
        << QByteArray("#define SIX 6\r\n#define pair(a,b) .db a \\ .db b\r\n#define twice(x) pair(x,x)\r\n twice(SIX) \\ pair(1, \"z\")")
        << false << QByteArray("0606017a");
    QTest::newRow("#undef forgets a name; it can be defined again")
        << QByteArray("#define X 1\r\n#undef X\r\n#ifdef X\r\n .db 1\r\n#else\r\n .db 2\r\n#endif\r\n"
                      "#define Y 3\r\n#undef Y\r\n#define Y 4\r\n .db Y\r\n#undef NEVER_DEFINED")
        << false << QByteArray("0204");
    QTest::newRow("% after a value is modulo, before one a binary number")
        << QByteArray(" .db 17%5, 10 % 3, (7)%4, 2+%11, %10%%11") << false << QByteArray("0201030502");
    QTest::newRow("#ifdef, #ifndef, #else, nested, TI83P unset")
        << QByteArray("#ifdef TI83P\r\n .db 1\r\n#ifndef X\r\n .db 2\r\n#endif\r\n#else\r\n .db 3\r\n#ifndef X\r\n .db 4\r\n#else\r\n .db 5\r\n#endif\r\n#endif")
        << false << QByteArray("0304");
    QTest::newRow("#ifdef, #ifndef, #else, nested, TI83P set")
        << QByteArray("#ifdef TI83P\r\n .db 1\r\n#ifndef X\r\n .db 2\r\n#endif\r\n#else\r\n .db 3\r\n#ifndef X\r\n .db 4\r\n#else\r\n .db 5\r\n#endif\r\n#endif")
        << true << QByteArray("0102");
    QTest::newRow(".end stops everything; .list and .nolist do nothing")
        << QByteArray(" .nolist\r\n .db 1\r\n\t.list\r\n.end\r\nEND\r\n .db 2 \"no end") << false << QByteArray("01");
    // They reach pasmo as plain names, never as its directives.
    QTest::newRow("pasmo's words as names")
        << QByteArray("incbin: .db 1\r\nif .equ 2\r\nmacro = 3\r\n .db if,macro\r\n .dw incbin") << false << QByteArray("0102030000");
    QTest::newRow("line ends: CR alone ends a line, LF alone is a blank")
        << QByteArray(" .db 1\r .db 2\n,3\r\n") << false << QByteArray("010203");
}

void TestDialect::bytes()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, ti83Plus);
    QFETCH(QByteArray, hex);
    try {
        QCOMPARE(assemble(source, ti83Plus).toHex(), hex);
    } catch (const textio::Error &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestDialect::errors_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("message");

    QTest::newRow("pasmo's fault, named at our line")
        << QByteArray(" nop\r\n\r\n nop \\ ld a,(\r\n") << QStringLiteral("main.z80:3: Value expected but '(eol)'found");
    QTest::newRow("fault inside an included file")
        << QByteArray("#include \"sub/a.inc\"\r\n#include \"sub/b.inc\"\r\n#define X\r\n#foo\r\n") << QStringLiteral("main.z80:4: unknown directive #foo");
    QTest::newRow("missing include, looked up next to the includer")
        << QByteArray("\r\n#include \"b.inc\"") << QStringLiteral("main.z80:2: include file \"b.inc\" not found in %1");
    QTest::newRow("macro given the wrong number of arguments")
        << QByteArray("#define f(a,b) .db a,b\r\n f(1)") << QStringLiteral("main.z80:2: macro f takes 2 argument(s), given 1");
    QTest::newRow("macro without end")
        << QByteArray("#define loop loop\r\n loop") << QStringLiteral("main.z80:2: macros expand into each other without end");
    QTest::newRow("#ifdef left open")
        << QByteArray("#ifdef X\r\n .db 1\r\n") << QStringLiteral("main.z80: #ifdef or #ifndef without its #endif");
    QTest::newRow(".equ without a label")
        << QByteArray(" .equ 5") << QStringLiteral("main.z80:1: .equ needs a label in front of it");
    QTest::newRow("string outside .db")
        << QByteArray(" ld a,\"x\"") << QStringLiteral("main.z80:1: a string can only stand in .db");
    QTest::newRow("nothing to assemble")
        << QByteArray("; only a comment\r\n .org 100h\r\n") << QStringLiteral("main.z80: no program: the source gives no byte");
    QTest::newRow("past the top of memory")
        << QByteArray(" .org $FFFE\r\n .db 1,2,3") << QStringLiteral("main.z80: the program runs past the top of memory, far more than the 27000 bytes of free memory of a TI-83");
    QTest::newRow("a directive in an expression")
        << QByteArray(" ld a,.db") << QStringLiteral("main.z80:1: .db cannot stand in an expression");
    QTest::newRow("pasmo's message names our name")
        << QByteArray(" jp nowhere") << QStringLiteral("main.z80:1: Symbol 'nowhere' is undefined");
    // Not the other name x16, which pasmo would have read.
    QTest::newRow("two words written together stay two")
        << QByteArray("x16 .equ 7\r\nx .equ 1\r\n .db x$10") << QStringLiteral("main.z80:3: Expected ',' but '0010' found");
    QTest::newRow("empty item in a list")
        << QByteArray(" .db 1,,2") << QStringLiteral("main.z80:1: value missing");
}

void TestDialect::errors()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, message);
    const SourceFolder folder(source);
    try {
        assembleFor(folder.path(), QStringLiteral("main.z80"), kTi83);
        QFAIL("assembled without complaint");
    } catch (const textio::Error &e) {
        QCOMPARE(e.message(), message.contains(QLatin1String("%1")) ? message.arg(QFileInfo(folder.path()).path()) : message);
    }
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
