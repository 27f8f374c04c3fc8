// The program's command line, run as a process: ziza --compile on documents
// that compile and documents that do not, usage errors, and the files F9
// writes for the same document.

#include "programcopy.h"
#include "fakecalculator.h"
#include "named.h"
#include "scriptedhost.h"
#include "testfiles.h"
#include "readertexts.h"
#include "settings/appsettings.h"
#include "compiler/readerlayout.h"
#include "compiler/readerprogram.h"
#include "document/documentformat.h"
#include "emulator/keyscript.h"
#include "emulator/programfile.h"
#include "compiler/readerlayout.h"
#include "compiler/readerprogram.h"
#include "readertexts.h"
#include "ui/frmprinc.h"
#include "ui/screenimage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const DocumentBytes kOrdinary{"My story", "STORY",
                              "Once upon a time there was a calculator that read \"books\".\r\n"
                              "Caf\xE9 au lait, 25\xB0" "C.\r\n\r\nThe end."};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compileEachDocument_data();
    void compileEachDocument();
    void usageErrors_data();
    void usageErrors();
    void outputsIntoAnotherFolder();
    void rawBytesKeepsTheDocumentsBytes();
    void sameFilesAsF9_data();
    void sameFilesAsF9();
    void readerProgramInParts();
    void sendsAProgramFile_data();
    void sendsAProgramFile();
    void runsAProgramFile();
    void compilesWithoutTheEditor();
};

void TestCommandLine::initTestCase()
{
    // Settings of its own, which the programs it starts share: other tests
    // that run at the same time clear theirs.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void TestCommandLine::compileEachDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorText");   // part of standard error
    QTest::addColumn<QStringList>("written"); // program files next to the document

    const QStringList both{QStringLiteral("story.83p"), QStringLiteral("story.8xp")};
    QTest::newRow("ordinary") << "ordinary" << 0 << QString() << both;
    // The TI-83 program is still written, but the document does not count as compiled.
    QTest::newRow("too long for the TI-83 Plus") << "long" << 1 << "TI-83 Plus" << QStringList{"story.83p"};
    QTest::newRow("invalid calculator name") << "name" << 1 << "calculator" << QStringList();
    QTest::newRow("missing file") << "missing" << 1 << "Cannot" << QStringList();
    QTest::newRow("a folder, not a file") << "folder" << 1 << "Cannot" << QStringList();
    QTest::newRow("missing script") << "script" << 1 << "asm.bat" << QStringList();
}

void TestCommandLine::compileEachDocument()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, errorText);
    QFETCH(QStringList, written);

    ProgramCopy program;
    QTemporaryDir docs;
    const QString document = docs.filePath(QStringLiteral("story.txt"));
    if (kind == QLatin1String("ordinary") || kind == QLatin1String("script"))
        writeDocument(document, kOrdinary);
    else if (kind == QLatin1String("long"))
        writeDocument(document, {"Long", "LONG", numberedLines(900).join("\r\n")});
    else if (kind == QLatin1String("name"))
        writeDocument(document, {"Bad name", "9LIVES", "Some text."});
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(document));
    if (kind == QLatin1String("script"))
        QVERIFY(QFile::remove(program.folder() + QStringLiteral("/asm.bat")));

    const ProgramCopy::Run run = program.run({QStringLiteral("--compile"), QStringLiteral("story.txt")}, docs.path());

    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(run.err, QString());
        const QRegularExpression line(QStringLiteral(
            "^story\\.txt: wrote (.*)/story\\.83p \\((\\d+) bytes\\) and \\1/story\\.8xp \\((\\d+) bytes\\), 1 screen\\n$"));
        const QRegularExpressionMatch match = line.match(run.out);
        QVERIFY2(match.hasMatch(), qPrintable(run.out));
        QCOMPARE(match.captured(2).toLongLong(), QFileInfo(docs.filePath(QStringLiteral("story.83p"))).size());
        QCOMPARE(match.captured(3).toLongLong(), QFileInfo(docs.filePath(QStringLiteral("story.8xp"))).size());
    } else {
        // What was written is said all the same.
        const QString said = written.isEmpty()
            ? QString()
            : QStringLiteral("story.txt: wrote %1 (%2 bytes), ")
                  .arg(docs.filePath(written[0]))
                  .arg(QFileInfo(docs.filePath(written[0])).size());
        QVERIFY2(said.isEmpty() ? run.out.isEmpty() : run.out.startsWith(said), qPrintable(run.out));
        QVERIFY2(run.err.startsWith(QStringLiteral("ziza: story.txt")), qPrintable(run.err));
        QVERIFY2(run.err.contains(errorText), qPrintable(run.err));
    }
    QStringList programs = QDir(docs.path()).entryList({QStringLiteral("*.83p"), QStringLiteral("*.8xp")});
    QCOMPARE(programs, written);
}

void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errorText");
    QTest::newRow("no file") << QStringList{"--compile"} << "needs at least one FILE";
    QTest::newRow("unknown option") << QStringList{"--compile", "--fast", "a.txt"} << "Unknown option 'fast'";
    QTest::newRow("--out without a folder") << QStringList{"--compile", "--out", "nowhere", "a.txt"} << "not a folder";
    QTest::newRow("--out without --compile") << QStringList{"--out", ".", "a.txt"} << "goes with --compile";
    QTest::newRow("--calc without --send") << QStringList{"--calc", "ti83"} << "go with --send";
    QTest::newRow("--send and --compile") << QStringList{"--send", "a.8xp", "--compile", "a.txt"}
                                          << "takes nothing else";
    QTest::newRow("--send without a file") << QStringList{"--send"} << "Missing value after '--send'";
    // Told without a display, before anything needs one.
    QTest::newRow("unknown option alone") << QStringList{"--frobnicate"} << "Unknown option 'frobnicate'";
    QTest::newRow("two files for the editor") << QStringList{"a.txt", "b.txt"} << "opens one FILE";
    QTest::newRow("--keys without --run") << QStringList{"--keys", "down"} << "go with --run";
    QTest::newRow("unknown key") << QStringList{"--run", "a.8xp", "--keys", "down,pgdn"} << "\"pgdn\" is no key";
    QTest::newRow("--run and a document") << QStringList{"--run", "a.8xp", "a.txt"} << "takes nothing else";
    QTest::newRow("--reader without --compile") << QStringList{"--reader", "a.txt"} << "goes with --compile";
    QTest::newRow("--reader and --classic") << QStringList{"--compile", "--reader", "--classic", "a.txt"}
                                            << "cannot go together";
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorText);
    ProgramCopy program;
    QTemporaryDir docs;
    writeDocument(docs.filePath(QStringLiteral("a.txt")), kOrdinary);

    const ProgramCopy::Run run = program.run(arguments, docs.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(errorText) && run.err.contains(QStringLiteral("ziza --help")), qPrintable(run.err));
    QCOMPARE(QDir(docs.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

void TestCommandLine::outputsIntoAnotherFolder()
{
    // Two documents, one of which fails: the other is still compiled, and
    // the exit status tells of the failure.
    ProgramCopy program;
    QTemporaryDir docs;
    QTemporaryDir out;
    writeDocument(docs.filePath(QStringLiteral("bad.txt")), {"Bad", "", "Text."});
    writeDocument(docs.filePath(QStringLiteral("good.txt")), kOrdinary);

    const ProgramCopy::Run run = program.run(
        {QStringLiteral("--compile"), QStringLiteral("--out"), out.path(), QStringLiteral("bad.txt"), QStringLiteral("good.txt")},
        docs.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("ziza: bad.txt, line 2: ")), qPrintable(run.err));
    QVERIFY2(run.out.startsWith(QStringLiteral("good.txt: wrote %1/good.83p").arg(out.path())), qPrintable(run.out));
    QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.8?p")}),
             (QStringList{QStringLiteral("good.83p"), QStringLiteral("good.8xp")}));
    QCOMPARE(QDir(docs.path()).entryList(QDir::Files), (QStringList{QStringLiteral("bad.txt"), QStringLiteral("good.txt")}));
}

void TestCommandLine::rawBytesKeepsTheDocumentsBytes()
{
    // Calculator characters are on unless the window's setting turned them
    // off; --raw-bytes turns them off whatever the setting says.
    ProgramCopy program;
    QTemporaryDir docs;
    writeDocument(docs.filePath(QStringLiteral("story.txt")), kOrdinary);
    const auto compiled = [&](const QStringList &options, bool setting) {
        settings::setCalculatorCharacters(setting);
        const ProgramCopy::Run run = program.run(options + QStringList{QStringLiteral("story.txt")}, docs.path());
        settings::clearAll();
        return run.exitCode == 0 ? readBytes(docs.filePath(QStringLiteral("story.8xp"))) : QByteArray();
    };
    const QStringList compile{QStringLiteral("--compile")};
    const QStringList raw{QStringLiteral("--compile"), QStringLiteral("--raw-bytes")};
    const QByteArray bytes("Caf\xE9 au lait, 25\xB0");

    QVERIFY(!compiled(compile, true).contains(bytes));
    QVERIFY(compiled(compile, false).contains(bytes));
    QVERIFY(compiled(raw, true).contains(bytes));
}

void TestCommandLine::sameFilesAsF9_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("classic") << false << QStringList{"story.txt", "temp.ett", "tmp.z80", "story.83p", "story.8xp"};
    QTest::newRow("reader") << true << QStringList{"story.txt", "tmp.z80", "story.83p", "story.8xp"};
}

void TestCommandLine::sameFilesAsF9()
{
    // The same document in two folders: one compiled with F9 in the window,
    // the other from the command line; Compile > Reader program is
    // remembered for the command line.
    QFETCH(bool, reader);
    QFETCH(QStringList, files);
    ProgramCopy program;
    QTemporaryDir byWindow;
    QTemporaryDir byCommand;
    writeDocument(byWindow.filePath(QStringLiteral("story.txt")), kOrdinary);
    writeDocument(byCommand.filePath(QStringLiteral("story.txt")), kOrdinary);

    ScriptedDialogs dialogs;
    RecordingMessages messages;
    FrmPRinc window(&dialogs, &messages, {program.folder(), {0.05, 30.0}});
    window.openFile(byWindow.filePath(QStringLiteral("story.txt")));
    QAction *readerItem = named<QAction>(&window, "MnuProgrammeLecteur");
    QVERIFY(readerItem->isCheckable() && !readerItem->isChecked());
    readerItem->setChecked(reader);
    named<QAction>(&window, "MunCompillerIon")->trigger();
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join('\n')));
    QCOMPARE(settings::readerProgram(), reader);

    const ProgramCopy::Run run = program.run({QStringLiteral("--compile"), QStringLiteral("story.txt")}, byCommand.path());
    settings::clearAll();
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(reader ? QStringLiteral("1 page") : QStringLiteral("1 screen")), qPrintable(run.out));
    for (const QString &name : files) {
        const QByteArray fromWindow = readBytes(byWindow.filePath(name));
        QVERIFY2(fromWindow != "<missing>", qPrintable(name));
        QCOMPARE(readBytes(byCommand.filePath(name)), fromWindow);
    }
}

void TestCommandLine::readerProgramInParts()
{
    // Four times the English text: more than one program holds, so the
    // parts are numbered, each a reader of the pages after the last one's.
    ProgramCopy program;
    QTemporaryDir docs;
    const QByteArray english = englishBody();
    const QByteArray body = english + "\r\n" + english + "\r\n" + english + "\r\n" + english;
    writeDocument(docs.filePath(QStringLiteral("story.txt")), {"My story", "STORYBOO", body});
    const QList<QByteArray> rows = reader::layoutRows(body, true);
    const reader::ReaderPlan plan = reader::planReader(rows, 8);
    const int parts = int(plan.parts.size());
    QVERIFY(parts > 1);

    ProgramCopy::Run run = program.run({QStringLiteral("--compile"), QStringLiteral("--reader"), QStringLiteral("story.txt")},
                                       docs.path());
    QCOMPARE(run.exitCode, 0);
    QStringList expected;
    for (int p = 1; p <= parts; ++p)
        expected << QStringLiteral("story%1.83p").arg(p) << QStringLiteral("story%1.8xp").arg(p);
    expected.sort();
    QCOMPARE(QDir(docs.path()).entryList({QStringLiteral("*.8?p")}), expected);
    QVERIFY2(run.out.contains(QStringLiteral("%1 pages").arg(plan.pageCount)), qPrintable(run.out));

    const calcemu::ProgramFile second = calcemu::loadProgramFile(docs.filePath(QStringLiteral("story2.8xp")));
    QCOMPARE(second.name, QByteArray("STORYBO2"));
    QVERIFY(second.program.contains("My story 2/" + QByteArray::number(parts) + '\0'));
    const calcemu::ScriptRun shown = calcemu::runProgram(second.program, second.model, {{calcemu::key::Clear}});
    QCOMPARE(shown.screens.first().toText(), reader::drawPage(rows, plan.parts[1].firstPage).toText());

    // The classic program by default, and then the reader of a short text:
    // the parts no longer match it and are removed. story2.83p and
    // story2.8xp are by then the programs of story2.txt, and stay.
    run = program.run({QStringLiteral("--compile"), QStringLiteral("story.txt")}, docs.path());
    QCOMPARE(run.exitCode, 1);
    writeDocument(docs.filePath(QStringLiteral("story2.txt")), {"Second", "SECOND", "Another text."});
    QCOMPARE(program.run({QStringLiteral("--compile"), QStringLiteral("--reader"), QStringLiteral("story2.txt")},
                         docs.path()).exitCode, 0);
    writeDocument(docs.filePath(QStringLiteral("story.txt")), kOrdinary);
    run = program.run({QStringLiteral("--compile"), QStringLiteral("--reader"), QStringLiteral("story.txt")}, docs.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QDir(docs.path()).entryList({QStringLiteral("*.8?p")}),
             (QStringList{QStringLiteral("story.83p"), QStringLiteral("story.8xp"), QStringLiteral("story2.83p"),
                          QStringLiteral("story2.8xp")}));
    QCOMPARE(calcemu::loadProgramFile(docs.filePath(QStringLiteral("story2.8xp"))).name, QByteArray("SECOND"));

    // More than nine programs' worth: refused with how much to cut, and
    // nothing is left that would pass for this text's program.
    writeDocument(docs.filePath(QStringLiteral("story.txt")), {"My story", "STORY", body.repeated(3)});
    run = program.run({QStringLiteral("--compile"), QStringLiteral("--reader"), QStringLiteral("story.txt")}, docs.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("more than 9 programs")) && run.err.contains(QStringLiteral("cut about")),
             qPrintable(run.err));
    QCOMPARE(QDir(docs.path()).entryList({QStringLiteral("*.8?p")}),
             (QStringList{QStringLiteral("story2.83p"), QStringLiteral("story2.8xp")}));
}

void TestCommandLine::sendsAProgramFile_data()
{
    QTest::addColumn<QString>("answer"); // the fake calculator's; empty: none at all
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");   // part of standard output, or of standard error on failure
    QTest::newRow("sent") << "accept" << 0 << "The TI-83 Plus has STORY now. Start it from Ion";
    QTest::newRow("out of memory") << "memory" << 1 << "not enough free memory";
    QTest::newRow("no calculator") << "" << 1 << "does not answer";
}

void TestCommandLine::sendsAProgramFile()
{
    QFETCH(QString, answer);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    ProgramCopy program;
    QTemporaryDir docs;
    writeDocument(docs.filePath(QStringLiteral("story.txt")), kOrdinary);
    QCOMPARE(program.run({QStringLiteral("--compile"), QStringLiteral("story.txt")}, docs.path()).exitCode, 0);
    FakeCalculator fake;
    if (!answer.isEmpty())
        QVERIFY(fake.start(calclink::Calculator::TI83Plus, answer));

    const ProgramCopy::Run run = program.run({QStringLiteral("--send"), QStringLiteral("story.8xp"),
                                              QStringLiteral("--cable"), QStringLiteral("vti"), QStringLiteral("--port"),
                                              QString::number(FakeCalculator::kSenderSide)},
                                             docs.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? run.out : run.err).contains(told), qPrintable(run.out + run.err));
    if (!answer.isEmpty()) {
        const Received received = fake.finish();
        QCOMPARE(received.end == QLatin1String("stored"), exitCode == 0);
        QCOMPARE(received.name, QStringLiteral("STORY"));
    }
}

// ziza --run on the compiled worked example and on the reader: each key
// wait's screen as a PNG, the same as the virtual calculator's (and for the
// reader the layout's pages), a line per key, exit 0 at the end; a file that
// is no program exits 1 with the reason.
void TestCommandLine::runsAProgramFile()
{
    ProgramCopy program;
    QTemporaryDir docs;
    writeDocument(docs.filePath(QStringLiteral("story.txt")), {"Demo", "STORY", numberedLines(25).join("\r\n")});
    QCOMPARE(program.run({QStringLiteral("--compile"), QStringLiteral("story.txt")}, docs.path()).exitCode, 0);

    for (const QString &file : {QStringLiteral("story.83p"), QStringLiteral("story.8xp")}) {
        const ProgramCopy::Run run = program.run(
            {QStringLiteral("--run"), file, QStringLiteral("--keys"), QStringLiteral("down,enter"),
             QStringLiteral("--screens"), QStringLiteral("shots/") + file},
            docs.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QVERIFY2(QRegularExpression(QStringLiteral("^start: \\d+ T-states, \\d+ instructions, waits for a key \\(screen1.png\\)$"))
                     .match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("down: ")), qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("enter: ")), qPrintable(lines[3]));
        QVERIFY2(lines[4].startsWith(QStringLiteral("clear: ")) && lines[4].endsWith(QStringLiteral("ended")), qPrintable(lines[4]));

        const calcemu::ProgramFile read = calcemu::loadProgramFile(docs.filePath(file));
        const calcemu::ScriptRun expected = calcemu::runProgram(read.program, read.model);
        QCOMPARE(expected.screens.size(), 3);
        const QDir shots(docs.filePath(QStringLiteral("shots/") + file));
        QCOMPARE(shots.entryList(QDir::Files).size(), 3);
        for (int n = 0; n < 3; ++n) {
            const QImage saved(shots.filePath(QStringLiteral("screen%1.png").arg(n + 1)));
            QCOMPARE(saved.convertToFormat(QImage::Format_Mono), screenImage(expected.screens[n]));
        }
    }

    // The reader: down, down, up, then MODE shows where it is; CLEAR ends it.
    const QList<QByteArray> rows = reader::layoutRows(frenchBody(), true);
    const reader::ReaderPlan plan = reader::planReader(rows, 4);
    const AsmFolder assembler;
    assembler.write(QStringLiteral("tmp.z80"), reader::readerSource(plan, 0, "Text"));
    QCOMPARE(assembler.runAsmBat().exitCode, 0);
    calcscreen::LcdScreen withStatus = reader::drawPage(rows, 1);
    reader::drawStatus(withStatus, reader::statusText(1, plan.pageCount));
    const QList<calcscreen::LcdScreen> pages{reader::drawPage(rows, 0), reader::drawPage(rows, 1),
                                             reader::drawPage(rows, 2), reader::drawPage(rows, 1), withStatus};
    for (const QString &file : {QStringLiteral("tmp.83p"), QStringLiteral("tmp.8xp")}) {
        const ProgramCopy::Run run = program.run({QStringLiteral("--run"), assembler.filePath(file), QStringLiteral("--keys"),
                                                  QStringLiteral("down,down,up,mode"), QStringLiteral("--screens"),
                                                  QStringLiteral("reader-") + file},
                                                 docs.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("\nclear: ")) && run.out.endsWith(QStringLiteral("ended\n")), qPrintable(run.out));
        const QDir shots(docs.filePath(QStringLiteral("reader-") + file));
        QCOMPARE(shots.entryList(QDir::Files).size(), pages.size());
        for (int n = 0; n < pages.size(); ++n) {
            const QImage saved(shots.filePath(QStringLiteral("screen%1.png").arg(n + 1)));
            QVERIFY2(saved.convertToFormat(QImage::Format_Mono) == screenImage(pages[n]), qPrintable(file + QString::number(n + 1)));
        }
    }

    const ProgramCopy::Run notProgram = program.run({QStringLiteral("--run"), QStringLiteral("story.txt")}, docs.path());
    QCOMPARE(notProgram.exitCode, 1);
    QVERIFY2(notProgram.err.contains(QStringLiteral("not a TI-83 or TI-83 Plus file")), qPrintable(notProgram.err));
}

void TestCommandLine::compilesWithoutTheEditor()
{
    // ziza compiles by itself; only the other modes need ziza-editor, and
    // without it they say what is missing.
    ProgramCopy program;
    QVERIFY(QFile::remove(QDir(program.folder()).filePath(QStringLiteral("ziza-editor"))));
    QTemporaryDir docs;
    writeDocument(docs.filePath(QStringLiteral("story.txt")), kOrdinary);
    const ProgramCopy::Run compiled = program.run({QStringLiteral("--compile"), QStringLiteral("story.txt")}, docs.path());
    QVERIFY2(compiled.exitCode == 0, qPrintable(compiled.err));

    const ProgramCopy::Run run = program.run({QStringLiteral("--run"), QStringLiteral("story.8xp")}, docs.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("ziza: cannot start ")) && run.err.contains(QStringLiteral("ziza-editor")),
             qPrintable(run.err));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
