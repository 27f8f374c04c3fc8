/*
 * Runs CompileCommand from start to end against scripted fields, dialogs, busy indicator and
 * messages, with a real shell script written as asm.bat in a temporary program folder. init gives
 * each test fresh temporary folders, fakes and a DocumentCommands built over them. compile answers
 * the save dialog with story.txt in a work folder and runs a command on a SteadyClock, and tests
 * that need control of time build the command themselves with a ScriptedClock. The usual script
 * copies good.83p and good.8xp to tmp.83p and tmp.8xp, and the command copies these next to the
 * document under the calculator name. Tests then check the files left behind, the recorded errors
 * and warnings, Results and the busy counters.
 */
#include "compiler/compilecommand.h"
#include "compiler/iongenerator.h"
#include "compiler/qtcompileplatform.h"
#include "textio/codepage.h"
#include "textio/filelock.h"
#include "document/documentcommands.h"
#include "processes.h"
#include "scriptedhost.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Holds what the command showed as strings, so an empty string means "never shown".
struct Results : CompileResults
{
    QString screens, size;
    QStringList written; // "path bytes", as last shown
    void showScreenCount(int n) override { screens = QString::number(n); }
    void showProgramSize(qint64 bytes) override { size = QString::number(bytes); }
    void showWrittenFiles(const QList<WrittenFile> &files) override
    {
        // Cleared first, so only the list from the most recent call is kept.
        written.clear();
        for (const WrittenFile &file : files)
            written << QStringLiteral("%1 %2").arg(file.path).arg(file.bytes);
    }
};

// A clock that moves only when the command rests.
struct ScriptedClock : Clock
{
    // Starts at 1000, so now − 1000 is the total of all pauses.
    double now = 1000.0;
    double seconds() override { return now; }
    void pause(double s) override
    {
        // The clock moves only here, by exactly the amount asked, so its reading after a run is
        // the sum of the requested waits.
        now += s;
        QThread::msleep(1); // a real script still needs real time
    }
};

} // namespace

// Members are reset by init before each test, so a test may change the fields, dialogs or script
// without affecting the next one.
class TestCompileCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void compilesIntoTheWorkFolder();
    void programFolderNameIsNeverParsed();
    void copiesTheSourceOnlyIntoAnotherFolder_data();
    void copiesTheSourceOnlyIntoAnotherFolder();
    void failuresShowAMessageAndCopyNothing_data();
    void failuresShowAMessageAndCopyNothing();
    void waitsForASlowScript();
    void cancelledSaveEndsQuietly();
    void refusesACalculatorNameTheCalculatorCannotTake();
    void waitsTwoSecondsOnTheClockWhileYielding();
    void stringsHoldCalculatorCharactersWhenAsked_data();
    void stringsHoldCalculatorCharactersWhenAsked();
    void outputsGoNextToTheDocument();
    void oneCalculatorCannotTakeTheText_data();
    void oneCalculatorCannotTakeTheText();
    void refusesATextNeitherCalculatorCanTake();
    void refusesToOverwriteTheDocument_data();
    void refusesToOverwriteTheDocument();
    void keepsOnlyTheEndOfWhatTheScriptPrints();
    void timeLimitEndsWhatTheScriptStarted();
    void waitsItsTurnInTheProgramFolder();

private:
    // Puts a stand-in asm.bat into the program folder: it runs `body` in
    // its own folder, where good.83p and good.8xp are ready to be copied.
    void installScript(const QByteArray &body)
    {
        writeScript(QDir(m_programFolder).filePath("asm.bat"), body);
    }
    // The second CompileTiming value is the time limit given to the script, as the failure rows
    // show by passing theirs there.
    void compile(const QString &workFolder, CompileTiming timing = {0.05, 5.0}, bool calculatorCharacters = true)
    {
        // Queues story.txt in workFolder as the save dialog's answer, so the document, and with it
        // every output, lands there.
        m_dialogs.answer(QDir(workFolder).filePath("story.txt"));
        m_documents->setInitDir(workFolder);
        SteadyClock clock;
        CompileCommand command(m_documents.get(), {m_fields, m_busy, m_messages, m_results, m_script, clock},
                               m_programFolder, timing);
        command.setCalculatorCharacters(calculatorCharacters);
        command.run();
    }
    // Makes `folder` the program folder, with the stand-in script in it.
    void useProgramFolder(const QString &folder)
    {
        QVERIFY(QDir().mkpath(folder));
        m_programFolder = folder;
        // The two bodies differ, so a test can tell which model's file ended up under which name.
        writeBytes(QDir(folder).filePath("good.83p"), programFile(false, "TMP", "\xC9"));
        writeBytes(QDir(folder).filePath("good.8xp"), programFile(true, "TMP", "\xC9\xC9"));
        // Uses the program folder's own good files, so a missing cp or a wrong folder shows up as
        // a failed compile.
        installScript("cp good.83p tmp.83p && cp good.8xp tmp.8xp");
    }

    // Replacing a QTemporaryDir in init removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_programDir, m_workDir; // anew for every test
    QString m_programFolder;
    ScriptedFields m_fields;
    RecordingBusy m_busy;
    ScriptedDialogs m_dialogs;
    RecordingMessages m_messages;
    Results m_results;
    QtScriptProcess m_script;
    // Built in init after the fakes are reset, since DocumentCommands is given references to them.
    std::unique_ptr<DocumentCommands> m_documents;
};

void TestCompileCommand::init()
{
    m_programDir = std::make_unique<QTemporaryDir>();
    m_workDir = std::make_unique<QTemporaryDir>();
    // Assigning fresh objects drops everything the previous test recorded.
    m_fields = ScriptedFields();
    m_fields.prog = QStringLiteral("Story");
    m_fields.calc = QStringLiteral("story");
    m_fields.text = QStringLiteral("Hello\nWorld");
    m_fields.head = kIonHeaderTemplate;
    m_busy = RecordingBusy();
    m_dialogs = ScriptedDialogs();
    m_messages = RecordingMessages();
    m_results = Results();
    m_documents = std::make_unique<DocumentCommands>(m_fields, m_dialogs, m_busy, m_messages);
    // Needs m_programDir, which is why the folders are made first.
    useProgramFolder(m_programDir->path());
}

void TestCompileCommand::compilesIntoTheWorkFolder()
{
    compile(m_workDir->path());

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    // The document holds the program name, the calculator name and the text lines, each ending in
    // CRLF.
    QCOMPARE(readBytes(m_workDir->filePath("story.txt")), QByteArray("Story\r\nstory\r\nHello\r\nWorld\r\n"));
    // temp.ett holds only the text lines.
    QCOMPARE(readBytes(m_workDir->filePath("temp.ett")), QByteArray("Hello\r\nWorld\r\n"));
    QVERIFY(readBytes(m_workDir->filePath("tmp.z80")).contains("lng002:\r\n    .db \"World\",0\r\n"));
    // The source left in the program folder is the same as the one next to the document.
    QCOMPARE(readBytes(m_programDir->filePath("tmp.z80")), readBytes(m_workDir->filePath("tmp.z80")));
    // Both copies carry the calculator name, upper-cased.
    QCOMPARE(readBytes(m_workDir->filePath("story.83p")), programFile(false, "STORY", "\xC9"));
    QCOMPARE(readBytes(m_workDir->filePath("story.8xp")), programFile(true, "STORY", "\xC9\xC9"));
    QCOMPARE(m_results.screens, QStringLiteral("1"));
    // The size shown is the size of the TI-83 program file.
    QCOMPARE(m_results.size, QString::number(programFile(false, "STORY", "\xC9").size()));
    // The busy state was set during the run and fully undone afterwards: the disable count is back
    // to zero and no hourglass is left.
    QVERIFY(m_busy.everDisabled);
    QCOMPARE(m_busy.disabled, 0);
    QCOMPARE(m_busy.windowHourglass, 0);
}

void TestCompileCommand::programFolderNameIsNeverParsed()
{
    // The script gets its path and its argument as they stand: no shell
    // splits the name at its blanks or runs what follows the ';'.
    const QString folder = m_programDir->filePath(QStringLiteral("my prog's \"dir\"; touch INJECTED"));
    useProgramFolder(folder);
    compile(m_workDir->path());

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    QCOMPARE(readBytes(m_workDir->filePath("story.83p")), programFile(false, "STORY", "\xC9"));
    // The source was written inside the oddly named folder itself, not in a folder cut from part
    // of its name.
    QVERIFY(QFileInfo::exists(QDir(folder).filePath("tmp.z80")));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath("INJECTED")));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("INJECTED")));
}

void TestCompileCommand::copiesTheSourceOnlyIntoAnotherFolder_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<bool>("sameFolder");
    QTest::newRow("the program folder itself") << "%1" << true;
    // A trailing separator must still be taken for the program folder itself.
    QTest::newRow("the program folder spelt with a trailing separator") << "%1/" << true;
    // Names that differ in letter case are two folders on this file system.
    QTest::newRow("a folder whose name differs in case only") << "%1/../%2" << false;
}

void TestCompileCommand::copiesTheSourceOnlyIntoAnotherFolder()
{
    QFETCH(QString, spelling);
    QFETCH(bool, sameFolder);
    const QString programName = QFileInfo(m_programDir->path()).fileName();
    // Flips the letter case of the temporary folder's name to get a second, separate folder beside
    // it.
    const QString otherCase = programName.toUpper() == programName ? programName.toLower() : programName.toUpper();
    // Fills the placeholders: %1 is the program folder's path, %2 the case-flipped name.
    const QString work = QString(spelling).replace("%1", m_programDir->path()).replace("%2", otherCase);
    QVERIFY(QDir().mkpath(work));
    // A stale source in the program folder must be replaced by this compile's source.
    writeBytes(m_programDir->filePath("tmp.z80"), "stale source\r\n");

    compile(work);

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    const QByteArray source = readBytes(QDir(work).filePath("tmp.z80"));
    QVERIFY(source.contains("\"World\",0"));
    // In every case the program folder ends up with the same source as the work folder.
    QCOMPARE(readBytes(m_programDir->filePath("tmp.z80")), source);
    QCOMPARE(QFileInfo::exists(QDir(work).filePath("story.83p")), true);
    // Checks the row's premise through canonical paths, so the test knows which case it actually
    // covered.
    QCOMPARE(QFileInfo(work).canonicalFilePath() == QFileInfo(m_programDir->path()).canonicalFilePath(), sameFolder);
}

void TestCompileCommand::failuresShowAMessageAndCopyNothing_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: no asm.bat at all
    QTest::addColumn<double>("limit");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing asm.bat") << QByteArray() << 5.0 << "asm.bat\" is missing";
    QTest::newRow("script fails") << QByteArray("echo 'tmp.z80:17: unknown instruction' >&2; exit 1") << 5.0
                                  << "tmp.z80:17: unknown instruction";
    // The script succeeds but writes no tmp files, so the old ones written below must not be taken
    // as its output.
    QTest::newRow("stale outputs") << QByteArray("echo done") << 5.0 << "did not write";
    // The 0.3-second limit ends the script, and the message carries what it printed before that.
    QTest::newRow("script never ends") << QByteArray("echo working; sleep 30") << 0.3 << "working";
}

void TestCompileCommand::failuresShowAMessageAndCopyNothing()
{
    QFETCH(QByteArray, script);
    QFETCH(double, limit);
    QFETCH(QString, message);
    // An empty script column means running with asm.bat deleted.
    if (script.isEmpty())
        QVERIFY(QFile::remove(QDir(m_programFolder).filePath("asm.bat")));
    else
        installScript(script);
    // Results of an earlier compile stay where they are, and are not taken
    // for this one's.
    writeBytes(m_programDir->filePath("tmp.83p"), "old 83p");
    writeBytes(m_programDir->filePath("tmp.8xp"), "old 8xp");

    compile(m_workDir->path(), {0.05, limit});

    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains(message), qPrintable(m_messages.errors.first()));
    QVERIFY(!QFileInfo::exists(m_workDir->filePath("story.83p")));
    QVERIFY(!QFileInfo::exists(m_workDir->filePath("story.8xp")));
    // A failure never reports a program size.
    QCOMPARE(m_results.size, QString());
    // The text field is left as the user typed it.
    QCOMPARE(m_fields.text, QStringLiteral("Hello\nWorld"));
    QCOMPARE(m_busy.disabled, 0);
    QCOMPARE(m_busy.windowHourglass, 0);
}

void TestCompileCommand::waitsForASlowScript()
{
    installScript("sleep 0.5; cp good.83p tmp.83p && cp good.8xp tmp.8xp");
    compile(m_workDir->path(), {0.05, 10.0});
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    QCOMPARE(readBytes(m_workDir->filePath("story.83p")), programFile(false, "STORY", "\xC9"));
}

void TestCompileCommand::cancelledSaveEndsQuietly()
{
    // The save dialog is cancelled, so no document is named and the command must stop without a
    // message.
    m_dialogs.cancel();
    m_documents->setInitDir(m_workDir->path());
    ScriptedClock clock;
    CompileCommand command(m_documents.get(), {m_fields, m_busy, m_messages, m_results, m_script, clock},
                           m_programDir->path());
    command.run();

    QVERIFY(m_messages.errors.isEmpty());
    QCOMPARE(QDir(m_workDir->path()).entryList(QDir::Files), QStringList());
    // The document stays without a path.
    QCOMPARE(m_documents->cheminFichier(), QString());
    QCOMPARE(m_busy.disabled, 0);
    QCOMPARE(m_busy.windowHourglass, 0);
}

void TestCompileCommand::refusesACalculatorNameTheCalculatorCannotTake()
{
    // The rule itself has its table in tests/textio.
    m_fields.calc = QStringLiteral("2story");
    compile(m_workDir->path());
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains("must start with a letter"), qPrintable(m_messages.errors.first()));
    // The name is refused before the busy state is ever set, so nothing was started.
    QVERIFY(!m_busy.everDisabled);
    QCOMPARE(QDir(m_workDir->path()).entryList(QDir::Files), QStringList());
}

void TestCompileCommand::waitsTwoSecondsOnTheClockWhileYielding()
{
    // With a clock that rests in steps, the command's two waits and the
    // script's run can be told apart by the clock's reading afterwards.
    ScriptedClock clock;
    m_dialogs.answer(m_workDir->filePath("story.txt"));
    m_documents->setInitDir(m_workDir->path());
    CompileCommand command(m_documents.get(), {m_fields, m_busy, m_messages, m_results, m_script, clock},
                           m_programDir->path());
    command.run();

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    // The two waits add at least 4 seconds on the clock; the upper bound limits how much of the
    // remaining time the script's run may account for.
    QVERIFY(clock.now - 1000.0 >= 4.0);
    QVERIFY(clock.now - 1000.0 < 4.0 + 60.0);
    // More than two yields shows that the command gave the window time during its waits, not only
    // once per wait.
    QVERIFY(m_busy.yields > 2); // the window repaints all through the waits
}

void TestCompileCommand::stringsHoldCalculatorCharactersWhenAsked_data()
{
    QTest::addColumn<bool>("calculatorCharacters");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expectedSource");  // a file of tests/compiler/data, or none
    QTest::addColumn<QByteArrayList>("strings");   // lines the source must hold
    QTest::addColumn<QString>("warning");          // empty: no message at all

    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    // Plain ASCII rows are added in both modes and must match the same expected file.
    for (const bool on : {false, true}) {
        const char *mode = on ? "calculator characters" : "document bytes";
        // Plain ASCII reads the same either way.
        QTest::addRow("worked example 1, %s", mode)
            << on << "DEMO" << "First line\n\nThird line" << "example1.z80" << QByteArrayList() << QString();
        QTest::addRow("worked example 2, %s", mode)
            << on << "DEMO" << lines.join('\n') << "example2.z80" << QByteArrayList() << QString();
    }
    // The text is “Déjà”, a tab and [vu]: curly quotes, accented letters, a tab and a '['.
    const QString french = QStringLiteral("\u201CD\u00E9j\u00E0\u201D\t[vu]");
    QTest::newRow("French, document bytes")
        << false << "Po\u00E8me" << french << QString()
        << QByteArrayList{" .db \"Po\xE8me\",0", "    .db \"\x93" "D\xE9j\xE0\x94\t[vu]\",0"} << QString();
    QTest::newRow("French, calculator characters")
        << true << "Po\u00E8me" << french << QString()
        << QByteArrayList{" .db \"Po\x97me\",0", "    .db 34,\"D\x96j\x8F\",34,\" \xC1vu]\",0"}
        << "3 characters of the text had no glyph of its own on the calculator. The programs show the "
           "nearest one instead: tab as space, \u201C as \", \u201D as \".";
}

void TestCompileCommand::stringsHoldCalculatorCharactersWhenAsked()
{
    QFETCH(bool, calculatorCharacters);
    QFETCH(QString, program);
    QFETCH(QString, body);
    QFETCH(QString, expectedSource);
    QFETCH(QByteArrayList, strings);
    QFETCH(QString, warning);
    m_fields.prog = program;
    m_fields.text = body;

    compile(m_workDir->path(), {0.05, 5.0}, calculatorCharacters);

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    // Either exactly that one warning or none at all.
    QCOMPARE(m_messages.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    const QByteArray source = readBytes(m_workDir->filePath("tmp.z80"));
    if (!expectedSource.isEmpty())
        QCOMPARE(source, readBytes(QFINDTESTDATA("data/" + expectedSource)));
    for (const QByteArray &line : strings)
        QVERIFY2(source.contains("\r\n" + line + "\r\n"), source.constData());
    // The document and the display lines keep the document's own bytes.
    const QByteArray bodyBytes = textio::encodeText(body).replace("\n", "\r\n") + "\r\n";
    QCOMPARE(readBytes(m_workDir->filePath("story.txt")), textio::encodeText(program) + "\r\nstory\r\n" + bodyBytes);
    QCOMPARE(readBytes(m_workDir->filePath("temp.ett")), bodyBytes);
}

void TestCompileCommand::outputsGoNextToTheDocument()
{
    // The dialogs start in one folder, the document is saved in another:
    // everything the compile writes goes next to the document.
    const QString dialogs = m_workDir->filePath("last open");
    const QString documents = m_workDir->filePath("documents");
    QVERIFY(QDir().mkpath(dialogs) && QDir().mkpath(documents));
    m_dialogs.answer(QDir(documents).filePath("story.txt"));
    m_documents->setInitDir(dialogs);
    SteadyClock clock;
    // A temporary command, so the dialogs' folder and the document's folder can be set apart.
    CompileCommand(m_documents.get(), {m_fields, m_busy, m_messages, m_results, m_script, clock}, m_programFolder,
                   {0.05, 5.0}).run();

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    // Lists every file the compile writes, sorted by name, all in the document's folder.
    QCOMPARE(QDir(documents).entryList(QDir::Files),
             QStringList({"story.83p", "story.8xp", "story.txt", "temp.ett", "tmp.z80"}));
    QCOMPARE(QDir(dialogs).entryList(QDir::Files), QStringList());
    // After the save, initDir points to the document's folder.
    QCOMPARE(m_documents->initDir(), documents); // the dialogs follow the document
    const qint64 size83 = programFile(false, "STORY", "\xC9").size();
    QCOMPARE(m_results.size, QString::number(size83));
    // Each written file is listed with its full path and its size.
    QCOMPARE(m_results.written, QStringList({QStringLiteral("%1/story.83p %2").arg(documents).arg(size83),
                                             QStringLiteral("%1/story.8xp %2").arg(documents)
                                                 .arg(programFile(true, "STORY", "\xC9\xC9").size())}));
}

// Lines of 15 characters, as many as `count`.
static QString linesOf15(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i, 10, 10, QLatin1Char('.'));
    return lines.join(u'\n');
}

void TestCompileCommand::oneCalculatorCannotTakeTheText_data()
{
    QTest::addColumn<int>("lines");          // of 15 characters
    QTest::addColumn<QStringList>("said");   // each must be in the warning
    // 800 lines: code past $C000 on the TI-83 Plus, fine on the TI-83.
    QTest::newRow("too long for the TI-83 Plus")
        << 800 << QStringList{"too long for the TI-83 Plus", "past address $C000", "Cut about 103 display lines",
                              "The TI-83 program was written", "story.83p", "older", "story.8xp\" was removed"};
    // Three lines fit on both models, so the only reason given is the text the script printed.
    QTest::newRow("short text, the script's own reason")
        << 3 << QStringList{"could not make the TI-83 Plus program", "no room for you", "story.83p", "was removed"};
}

void TestCompileCommand::oneCalculatorCannotTakeTheText()
{
    QFETCH(int, lines);
    QFETCH(QStringList, said);
    // The real assembler writes what it can and exits 1.
    installScript("cp good.83p tmp.83p; echo 'no room for you' >&2; exit 1");
    // An older story.8xp must be removed, so it cannot pass for this text's program.
    writeBytes(m_workDir->filePath("story.8xp"), "from an earlier, shorter text");
    m_fields.text = linesOf15(lines);

    compile(m_workDir->path());

    // One model succeeding turns the failure into a warning rather than an error.
    QCOMPARE(m_messages.errors, QStringList());
    QCOMPARE(m_messages.warnings.size(), 1);
    for (const QString &part : said)
        QVERIFY2(m_messages.warnings.first().contains(part), qPrintable(m_messages.warnings.first()));
    QCOMPARE(readBytes(m_workDir->filePath("story.83p")), programFile(false, "STORY", "\xC9"));
    QVERIFY(!QFileInfo::exists(m_workDir->filePath("story.8xp")));
    QCOMPARE(m_results.size, QString::number(programFile(false, "STORY", "\xC9").size()));
    // Only the TI-83 program is listed as written.
    QCOMPARE(m_results.written.size(), 1);
    QVERIFY(m_results.written.first().startsWith(m_workDir->filePath("story.83p ")));
    QCOMPARE(m_fields.text, linesOf15(lines));
    QCOMPARE(m_busy.disabled, 0);
}

void TestCompileCommand::refusesATextNeitherCalculatorCanTake()
{
    // 1200 full display lines: too much memory for either calculator.
    installScript("touch SCRIPT_RAN; cp good.83p tmp.83p && cp good.8xp tmp.8xp");
    // 23 characters fill a display line, so this is 1200 full lines, 27600 characters.
    m_fields.text = QString(1200 * 23, u'x');
    writeBytes(m_workDir->filePath("story.83p"), "older");
    writeBytes(m_workDir->filePath("story.8xp"), "older");

    compile(m_workDir->path());

    QCOMPARE(m_messages.errors.size(), 1);
    const QString message = m_messages.errors.first();
    for (const char *part : {"too long for both calculators", "too long for the TI-83:",
                             "more than the 27000 bytes of free memory of a TI-83",
                             "too long for the TI-83 Plus:", "Cut about", "story.83p\" was removed",
                             "story.8xp\" was removed"})
        QVERIFY2(message.contains(QLatin1String(part)), qPrintable(message));
    // The refusal comes before the script runs.
    QVERIFY(!QFileInfo::exists(m_programDir->filePath("SCRIPT_RAN")));
    // Older programs of both models are removed, so neither passes for this text.
    QVERIFY(!QFileInfo::exists(m_workDir->filePath("story.83p")));
    QVERIFY(!QFileInfo::exists(m_workDir->filePath("story.8xp")));
    QCOMPARE(m_results.written, QStringList());
    QCOMPARE(m_busy.disabled, 0);
}

void TestCompileCommand::refusesToOverwriteTheDocument_data()
{
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<QString>("name");
    QTest::newRow("the line file") << false << "temp.ett";
    QTest::newRow("the source") << false << "tmp.z80";
    QTest::newRow("its own TI-83 program") << false << "story.83p";
    QTest::newRow("its own TI-83 Plus program") << false << "story.8xp";
    // Here the document has the name of a file the script writes in the program folder.
    QTest::newRow("the script's output") << true << "tmp.8xp";
}

void TestCompileCommand::refusesToOverwriteTheDocument()
{
    QFETCH(bool, inProgramFolder);
    QFETCH(QString, name);
    const QDir folder(inProgramFolder ? m_programFolder : m_workDir->path());
    const QString document = folder.filePath(name);
    m_dialogs.answer(document);
    // The document is first saved under the clashing name.
    QCOMPARE(m_documents->enregistrerSous(), DocumentCommands::SaveResult::Saved);
    const QByteArray saved = readBytes(document);
    // The folder's listing before the compile, to show afterwards that no file was added or
    // removed.
    const QStringList before = folder.entryList(QDir::Files);
    // Changing the text means any save by the compile would alter the file.
    m_fields.text = QStringLiteral("changed since");
    // Reset, so everDisabled reflects only the compile.
    m_busy = RecordingBusy();

    compile(m_workDir->path());

    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains("under another name"), qPrintable(m_messages.errors.first()));
    QCOMPARE(readBytes(document), saved);
    QCOMPARE(folder.entryList(QDir::Files), before);
    QVERIFY(!m_busy.everDisabled);

    // A new document saved under such a name is refused right after Save As.
    m_documents->nouveau();
    m_messages = RecordingMessages();
    QVERIFY(QFile::remove(document));
    compile(m_workDir->path()); // answers story.txt: a name of its own
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
}

void TestCompileCommand::keepsOnlyTheEndOfWhatTheScriptPrints()
{
    // 4 MB of output, then the line that says what went wrong.
    const QString script = m_programDir->filePath("flood.sh");
    // Prints 4 MB of 'x', a newline and then the last line.
    writeScript(script, "head -c 4000000 /dev/zero | tr '\\0' x; echo; echo 'the last word'");
    QtScriptProcess process;
    process.start(script, {});
    qsizetype largest = 0;
    // Samples the kept output while the script runs, so that a limit kept only at the end would
    // not pass.
    while (process.isRunning()) {
        largest = qMax(largest, process.output().size());
        QThread::msleep(5);
    }
    const QByteArray output = process.output();
    // The kept output stays within kKeptOutputBytes at every sample as well as at the end.
    QVERIFY2(qMax(largest, output.size()) <= QtScriptProcess::kKeptOutputBytes, QByteArray::number(output.size()));
    // What is kept is the end of the output, including the final line.
    QVERIFY(output.endsWith("x\nthe last word\n"));
}

void TestCompileCommand::timeLimitEndsWhatTheScriptStarted()
{
    // The script waits on a child of its own, as asm.bat waits on the
    // assembler and the assembler on pasmo.
    installScript("sleep 60 & echo $! > child.pid; wait");
    compile(m_workDir->path(), {0.05, 0.5});

    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains("did not finish"), qPrintable(m_messages.errors.first()));
    const QByteArray child = readBytes(m_programDir->filePath("child.pid"));
    // The pid file must hold a real id, or the check below would prove nothing.
    QVERIFY(child.trimmed().toInt() > 0);
    // The time limit must end the script's child too, not only the script.
    QVERIFY2(!processRuns(child.trimmed().toLongLong()), child.constData());
}

void TestCompileCommand::waitsItsTurnInTheProgramFolder()
{
    // Another compile holds the program folder for longer than the wait.
    auto other = std::make_unique<textio::FileLock>(m_programDir->filePath(QStringLiteral(".ziza-compile.lock")));
    QCOMPARE(other->tryLock(), textio::FileLock::Result::Locked);
    struct FastClock : ScriptedClock
    {
        // Every pause moves the clock 10 seconds, so the lock wait runs out after few real pauses.
        void pause(double) override { now += 10; }
    } clock;
    m_dialogs.answer(m_workDir->filePath("story.txt"));
    m_documents->setInitDir(m_workDir->path());
    CompileCommand command(m_documents.get(), {m_fields, m_busy, m_messages, m_results, m_script, clock},
                           m_programDir->path());
    command.run();
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains("Another compile has used the program folder"),
             qPrintable(m_messages.errors.first()));
    // The command waited at least kLockWaitSeconds on the clock before it gave up.
    QVERIFY(clock.now - 1000.0 >= CompileCommand::kLockWaitSeconds);
    QVERIFY(!QFileInfo::exists(m_workDir->filePath("story.83p")));

    // Once it has ended, the compile goes through and leaves no lock behind.
    other.reset();
    m_messages = RecordingMessages();
    compile(m_workDir->path());
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join('\n')));
    QCOMPARE(readBytes(m_workDir->filePath("story.83p")), programFile(false, "STORY", "\xC9"));
    // A finished compile leaves no lock file behind.
    QVERIFY(!QFileInfo::exists(m_programDir->filePath(QStringLiteral(".ziza-compile.lock"))));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestCompileCommand)
#include "tst_compilecommand.moc"
