// A seeded mutation loop over the assembler's front end: the tokenizer, the
// preprocessor and the translation into pasmo's dialect (pasmo itself does
// not run). Sources are made by mutating real ones: a generated source,
// ion.inc and small sources of every feature, with a dictionary of the words
// and bytes that mean something to the front end or to pasmo.
//
// Every input must either be refused with an ordinary error or translate into
// a source that holds only our dialect: no crash, no other exception, no
// runaway memory (the front end's own bounds), and nothing of pasmo's own
// directives in what pasmo would read.
//
// The run is bounded by a count of inputs (ZIZA_FUZZ_RUNS, 3000 by default)
// and repeatable from its seed (ZIZA_FUZZ_SEED); see bench/asm/README.md for
// longer runs, and under the sanitizers.

#include "asmfolder.h"
#include "ionbuild.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <string_view>

#include <sys/resource.h>

using namespace ionasm;

namespace {

const QByteArrayList kDictionary = {
    "#define ", "#define X X X", "#define f(a,b) a b", "#undef ", "#ifdef ", "#ifndef ", "#else", "#endif",
    "#include \"ion.inc\"", "#include \"main.z80\"", "#include <x>", "TI83P", "bcall(", ")", "(", ",",
    " .org ", " .db ", " .dw ", " .equ ", " = ", ".end", " .text ", " .byte ", " .word ", " .list",
    " ld hl,", " jr nc,", " rst 28h", " ex af,af'", " call ", " ret", "\\", ";", "\"", "'", "'x'",
    "$", "$FFFF", "%101", "0FFh", "6D", "101b", "17o", "4294967295", "99999999999", "progstart",
    "incbin", "include", "if", "macro", "endm", "rept", "defs 30000", "org", "defb", ":", "#", "&",
    "\r\n", "\r", "\n", QByteArray(1, '\0'), "\x80\xFF", "\t", "        ", "lng001:", "debut",
};

// Words pasmo reads as its own at the start of a statement, and those it
// takes for directives anywhere.
bool isDialectLine(const QByteArray &line)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:"
        " ORG [^\\n]+"
        "| DEF[BW] [^\\n]+"
        "|_[A-Za-z0-9_.]* EQU [^\\n]+"
        "|_[A-Za-z0-9_.]*:"
        "|ziza_(?:origin|code_\\d+):"
        "| [A-Za-z]+(?: [^\\n]+)?"
        ")$"));
    if (!form.match(QString::fromLatin1(line)).hasMatch())
        return false;
    // After the statement's first word, every name is a register, a
    // condition or one of ours behind the prefix: no pasmo word can hide.
    static const QRegularExpression name(QStringLiteral("(?<![A-Za-z0-9_.])[A-Za-z][A-Za-z0-9_.]*"));
    const QString text = QString::fromLatin1(line);
    const qsizetype operands = text.startsWith(' ') ? text.indexOf(' ', 1) : text.indexOf(' ');
    if (operands < 0)
        return true;
    static const QStringList registers = QStringLiteral(
        "a af b bc c d de e h hl i ix ixh ixl iy iyh iyl l m nc nz p pe po r sp z EQU").split(' ');
    for (const auto &m : name.globalMatch(text.mid(operands))) {
        if (!registers.contains(m.captured(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QByteArray mutate(QByteArray input, const QByteArrayList &seeds, QRandomGenerator &random)
{
    const int steps = 1 + random.bounded(random.bounded(2) ? 2 : 8);
    for (int s = 0; s < steps; ++s) {
        const qsizetype at = input.isEmpty() ? 0 : random.bounded(int(input.size()));
        switch (random.bounded(7)) {
        case 0: // a byte changed
            if (!input.isEmpty())
                input[at] = char(random.bounded(256));
            break;
        case 1: // a byte put in
            input.insert(at, char(random.bounded(256)));
            break;
        case 2: // a word of the dictionary put in
        case 3:
            input.insert(at, kDictionary[random.bounded(int(kDictionary.size()))]);
            break;
        case 4: // a stretch cut out
            input.remove(at, random.bounded(64));
            break;
        case 5: { // a stretch repeated
            const QByteArray piece = input.mid(at, random.bounded(64));
            input.insert(at, piece.repeated(1 + random.bounded(4)));
            break;
        }
        case 6: { // a piece of another seed
            const QByteArray &other = seeds[random.bounded(int(seeds.size()))];
            const qsizetype from = other.isEmpty() ? 0 : random.bounded(int(other.size()));
            input.insert(at, other.mid(from, random.bounded(256)));
            break;
        }
        }
    }
    return input;
}

} // namespace

class TestAsmFuzz : public QObject
{
    Q_OBJECT

private slots:
    void frontEndHoldsUnderMutatedSources();
};

void TestAsmFuzz::frontEndHoldsUnderMutatedSources()
{
    const int runs = qEnvironmentVariableIsSet("ZIZA_FUZZ_RUNS") ? qEnvironmentVariableIntValue("ZIZA_FUZZ_RUNS") : 3000;
    const quint32 seed = qEnvironmentVariableIsSet("ZIZA_FUZZ_SEED") ? quint32(qEnvironmentVariableIntValue("ZIZA_FUZZ_SEED")) : 83;
    QRandomGenerator random(seed);

    const AsmFolder folder; // holds our ion.inc for the sources that include it
    folder.generateSource("DEMO", "First line\r\n\"quoted\" \\ ; '\r\nThird line");
    QByteArrayList seeds = {
        folder.read(QStringLiteral("tmp.z80")), folder.read(QStringLiteral("ion.inc")),
        " .db $BB,6D,%101,101b,17o,0FFh,10d,'A',12\r\n .ORG 100h\r\nhere: .DW 0D01h,$1234,here,$",
        "#define pair(a,b) .db a \\ .db b\r\n#define twice(x) pair(x,x)\r\n twice(6) \\ pair(1, \"z\")",
        "#ifdef TI83P\r\n .db 1\r\n#else\r\n .db 3\r\n#endif\r\ntop ld hl,data\r\n jr top\r\ndata: .db 7",
        "six .equ 6D\r\nseven = six+1\r\n ld a,(ix+5) \\ ex af,af' \\ ld a,';'\r\n.end\r\nEND",
    };
    const QString path = folder.filePath(QStringLiteral("main.z80"));

    QElapsedTimer clock;
    clock.start();
    int refused = 0;
    int translated = 0;
    for (int run = 0; run < runs; ++run) {
        const QByteArray &base = seeds[random.bounded(int(seeds.size()))];
        const QByteArray input = mutate(base, seeds, random);
        writeBytes(path, input);
        for (const CalcTarget *target : {&kTi83, &kTi83Plus}) {
            try {
                const PasmoSource source = translateFor(path, QStringLiteral("main.z80"), *target);
                ++translated;
                QCOMPARE(qsizetype(source.lineOrigins.size()), source.text.count('\n'));
                QVERIFY(source.leastBytes <= target->maxProgramBytes);
                for (const QByteArray &line : source.text.split('\n')) {
                    if (!line.isEmpty() && !isDialectLine(line)) {
                        writeBytes(QStringLiteral("fuzz-failure.z80"), input);
                        QFAIL(qPrintable(QStringLiteral("run %1: outside our dialect: %2 (input kept in fuzz-failure.z80)")
                                             .arg(run).arg(QString::fromLatin1(line))));
                    }
                }
            } catch (const textio::Error &) {
                ++refused;
            } catch (const std::exception &e) {
                writeBytes(QStringLiteral("fuzz-failure.z80"), input);
                QFAIL(qPrintable(QStringLiteral("run %1: %2 (input kept in fuzz-failure.z80)").arg(run).arg(QLatin1String(e.what()))));
            }
        }
        // Now and then an input becomes a seed of its own, so that mutations
        // pile up.
        if (run % 97 == 0 && input.size() < 200000)
            seeds << input;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    QVERIFY2(usage.ru_maxrss < 512 * 1024, qPrintable(QStringLiteral("peak memory %1 kB").arg(usage.ru_maxrss)));
    qInfo("%d inputs (seed %u) in %.1f s: %d translations, %d refusals", runs, seed, clock.elapsed() / 1000.0,
          translated, refused);
}

QTEST_GUILESS_MAIN(TestAsmFuzz)
#include "tst_asmfuzz.moc"
