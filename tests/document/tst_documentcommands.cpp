// The File menu commands against scripted fields, dialogs, busy state and
// messages, on real files in a temporary folder.

#include "document/documentcommands.h"
#include "scriptedhost.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

using SaveResult = DocumentCommands::SaveResult;

} // namespace

Q_DECLARE_METATYPE(DocumentCommands::SaveResult)

class TestDocumentCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readingCommands_data();
    void readingCommands();
    void dialogSettings_data();
    void dialogSettings();
    void commandOrder_data();
    void commandOrder();
    void yieldsBeforeEvery20thBodyLine_data();
    void yieldsBeforeEvery20thBodyLine();
    void nothingElseStartsWhileReading();
    void stopReadingEndsQuietly();
    void saveAs_data();
    void saveAs();
    void saveRunsSaveAsOnlyWithoutFile();
    void saveWhoseSaveAsIsCancelledWritesNothing();
    void newKeepsNamesAndTitle();
    void importedFileIsSavedWithItsHeader();
    void failedSaveKeepsOldFile();
    void unmappableCharactersAreCounted_data();
    void unmappableCharactersAreCounted();
    void lineFeedInsideALineSurvivesSaveAndOpen();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    void runCommand(const QString &command);

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_log;
    ScriptedFields m_fields;
    ScriptedDialogs m_dialogs;
    RecordingBusy m_busy;
    RecordingMessages m_messages;
    std::unique_ptr<DocumentCommands> m_commands;
    QString m_formerPath;
};

const QString kStartDir = QStringLiteral("/start/folder");

QString TestDocumentCommands::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    writeBytes(path, bytes);
    return path;
}

void TestDocumentCommands::runCommand(const QString &command)
{
    if (command == "new")
        m_commands->nouveau();
    else if (command == "open")
        m_commands->ouvrir();
    else if (command == "import")
        m_commands->importer();
    else if (command == "save")
        m_commands->enregistrer();
    else if (command == "saveAs")
        m_commands->enregistrerSous();
    else
        QFAIL("unknown command");
}

void TestDocumentCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_log.clear();
    m_fields = ScriptedFields();
    m_dialogs = ScriptedDialogs();
    m_busy = RecordingBusy();
    m_messages = RecordingMessages();
    m_fields.log = m_dialogs.log = m_busy.log = m_messages.log = &m_log;
    m_commands = std::make_unique<DocumentCommands>(m_fields, m_dialogs, m_busy, m_messages);
    m_fields.chemin = [this] { return m_commands->cheminFichier(); };

    // Every test starts from a document that an earlier import named
    // "former", with the work folder back at kStartDir.
    m_formerPath = writeFile("former.txt", "earlier text\r\n");
    m_dialogs.answer(m_formerPath);
    m_commands->importer();
    QCOMPARE(m_commands->titreFichier(), QString("former"));
    m_commands->setInitDir(kStartDir);
    m_fields.prog = "Old name";
    m_fields.calc = "oldcalc";
    m_fields.text = "old body";
    m_dialogs.requests.clear();
    m_log.clear();
}

void TestDocumentCommands::cleanup()
{
    // Whatever happened, every busy call has been undone.
    QCOMPARE(m_busy.disabled, 0);
    QCOMPARE(m_busy.windowHourglass, 0);
    QCOMPARE(m_busy.appHourglass, 0);
    QVERIFY(!m_commands->isReading());
}

void TestDocumentCommands::readingCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fileName"); // empty: the user cancels
    QTest::addColumn<QByteArray>("content"); // "<none>": the file does not exist
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("calc");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("cheminIsChosenFile");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<bool>("initDirIsFileFolder");
    QTest::addColumn<QString>("message");

    const QByteArray none = "<none>";
    // clang-format off
    QTest::newRow("open: a document")
        << "open" << "story.txt" << QByteArray("Prog\r\ncalc\r\nHello\r\nWorld\r\n")
        << "Prog" << "calc" << "Hello\nWorld" << true << "story" << true << "";
    QTest::newRow("open: last line without line end, blank lines kept")
        << "open" << "story.txt" << QByteArray("P\r\nc\r\n\r\nA\r\n\r\nB")
        << "P" << "c" << "\nA\n\nB" << true << "story" << true << "";
    QTest::newRow("open: body ending in a line break")
        << "open" << "story.txt" << QByteArray("P\r\nc\r\nHello\r\n\r\n")
        << "P" << "c" << "Hello\n" << true << "story" << true << "";
    QTest::newRow("open: lines ending in CR alone")
        << "open" << "story.txt" << QByteArray("P\rc\rA\rB\r")
        << "P" << "c" << "A\nB" << true << "story" << true << "";
    QTest::newRow("open: cancel")
        << "open" << "" << none
        << "Old name" << "oldcalc" << "old body" << false << "former" << false << "";
    QTest::newRow("open: file cannot be opened")
        << "open" << "gone.txt" << none
        << "Old name" << "oldcalc" << "" << true << "former" << false << "error";
    QTest::newRow("open: empty file")
        << "open" << "empty.txt" << QByteArray()
        << "Old name" << "oldcalc" << "" << true << "former" << false << "error";
    QTest::newRow("open: one-line file")
        << "open" << "one1.txt" << QByteArray("OnlyLine\r\n")
        << "OnlyLine" << "oldcalc" << "" << true << "former" << false << "error";
    QTest::newRow("open: two-line file")
        << "open" << "two2.txt" << QByteArray("P\r\nc\r\n")
        << "P" << "c" << "" << true << "former" << false << "error";
    QTest::newRow("open: LF-only file is one line, then fails")
        << "open" << "unix.txt" << QByteArray("P\nc\nbody\n")
        << "P\u2028c\u2028body\u2028" << "oldcalc" << "" << true << "former" << false << "error";
    QTest::newRow("open: title shorter than four characters")
        << "open" << "ab" << QByteArray("P\r\nc\r\nbody")
        << "P" << "c" << "body" << true << "former" << true << "warning";
    QTest::newRow("open: title of exactly four characters")
        << "open" << "abcd" << QByteArray("P\r\nc\r\nbody")
        << "P" << "c" << "body" << true << "" << true << "";
    QTest::newRow("import: a text")
        << "import" << "notes.md" << QByteArray("line 1\r\nline 2\r\n")
        << "Old name" << "oldcalc" << "line 1\nline 2" << true << "note" << true << "";
    QTest::newRow("import: a document keeps its header lines in the body")
        << "import" << "doc1.txt" << QByteArray("P\r\nc\r\nHello\r\n")
        << "Old name" << "oldcalc" << "P\nc\nHello" << true << "doc1" << true << "";
    QTest::newRow("import: LF-only file is one line")
        << "import" << "unix.txt" << QByteArray("a\nb\n")
        << "Old name" << "oldcalc" << "a\u2028b\u2028" << true << "unix" << true << "";
    QTest::newRow("import: cancel")
        << "import" << "" << none
        << "Old name" << "oldcalc" << "old body" << false << "former" << false << "";
    QTest::newRow("import: file cannot be opened")
        << "import" << "gone.txt" << none
        << "Old name" << "oldcalc" << "" << true << "former" << false << "error";
    QTest::newRow("import: empty file")
        << "import" << "empty.txt" << QByteArray()
        << "Old name" << "oldcalc" << "" << true << "former" << false << "error";
    QTest::newRow("import: title shorter than four characters")
        << "import" << "abc" << QByteArray("text")
        << "Old name" << "oldcalc" << "text" << true << "former" << true << "warning";
    // clang-format on
}

void TestDocumentCommands::readingCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    QString path;
    if (fileName.isEmpty()) {
        m_dialogs.cancel();
    } else {
        path = content == "<none>" ? m_dir->filePath(fileName) : writeFile(fileName, content);
        m_dialogs.answer(path);
    }
    runCommand(command);

    QTEST(m_fields.prog, "prog");
    QTEST(m_fields.calc, "calc");
    QTEST(m_fields.text, "body");
    QFETCH(bool, cheminIsChosenFile);
    QCOMPARE(m_commands->cheminFichier(), cheminIsChosenFile ? path : m_formerPath);
    QTEST(m_commands->titreFichier(), "titre");
    QFETCH(bool, initDirIsFileFolder);
    QCOMPARE(m_commands->initDir(), initDirIsFileFolder ? m_dir->path() : kStartDir);
    QFETCH(QString, message);
    QCOMPARE(m_messages.errors.size(), message == "error" ? 1 : 0);
    QCOMPARE(m_messages.warnings.size(), message == "warning" ? 1 : 0);
    if (message == "error")
        QVERIFY2(m_messages.errors.first().contains(path), qPrintable(m_messages.errors.first()));
}

void TestDocumentCommands::dialogSettings_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<bool>("confirmOverwrite");
    QTest::addColumn<QString>("initialName");

    QTest::newRow("open") << "open" << "Old name" << false
                          << "Open a text file (with my header)" << true << false << "*.txt";
    QTest::newRow("import") << "import" << "Old name" << false << "Import a text file" << true
                            << false << "*.txt";
    QTest::newRow("save as") << "saveAs" << "Notitle" << true << "Save text file" << false
                             << true << "Notitle.txt";
    QTest::newRow("save as, empty program name")
        << "saveAs" << "" << true << "Save text file" << false << true << ".txt";
}

void TestDocumentCommands::dialogSettings()
{
    QFETCH(QString, command);
    QFETCH(QString, programName);
    m_fields.prog = programName;
    m_dialogs.cancel();
    runCommand(command);

    QCOMPARE(m_dialogs.requests.size(), 1);
    const FileDialogRequest &request = m_dialogs.requests.first();
    QFETCH(bool, save);
    QCOMPARE(request.kind == FileDialogRequest::Kind::Save, save);
    QTEST(request.title, "title");
    QTEST(request.mustExist, "mustExist");
    QTEST(request.confirmOverwrite, "confirmOverwrite");
    QTEST(request.initialName, "initialName");
    QCOMPARE(request.initialDir, kStartDir);
    QCOMPARE(request.defaultSuffix, QString("txt"));
    QCOMPARE(request.filter, QString("Text file (*.txt)"));
    // A Cancel changes nothing and sets no busy state.
    QCOMPARE(m_log, QStringList{"dialog:" + request.title});
}

void TestDocumentCommands::commandOrder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("log");

    const QString open = "dialog:Open a text file (with my header)";
    const QString import = "dialog:Import a text file";
    const QString saveAs = "dialog:Save text file";
    QTest::newRow("new") << "new" << "" << QByteArray() << QStringList{"setBody@former.txt"};
    QTest::newRow("open")
        << "open" << "story.txt" << QByteArray("P\r\nc\r\nb")
        << QStringList{open, "window-hourglass", "setBody@story.txt", "setProgramName:P",
                       "setCalcName:c", "append", "window-normal"};
    QTest::newRow("open, file missing")
        << "open" << "gone.txt" << QByteArray("<none>")
        << QStringList{open, "window-hourglass", "setBody@gone.txt", "window-normal", "error"};
    QTest::newRow("import")
        << "import" << "story.txt" << QByteArray("b")
        << QStringList{import, "app-hourglass", "setBody@story.txt", "append", "app-normal"};
    QTest::newRow("save as")
        << "saveAs" << "saved.txt" << QByteArray()
        << QStringList{saveAs, "app-hourglass", "disable", "yield", "enable", "app-normal"};
    QTest::newRow("save as, cannot create")
        << "saveAs" << "no/such/folder.txt" << QByteArray()
        << QStringList{saveAs, "app-hourglass", "disable", "enable", "app-normal", "error"};
    QTest::newRow("save with a file")
        << "save" << "" << QByteArray()
        << QStringList{"app-hourglass", "disable", "enable", "app-normal"};
}

void TestDocumentCommands::commandOrder()
{
    QFETCH(QString, command);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    if (!fileName.isEmpty())
        m_dialogs.answer(content == "<none>" || command == "saveAs" ? m_dir->filePath(fileName)
                                                                    : writeFile(fileName, content));
    runCommand(command);
    QTEST(m_log, "log");
}

void TestDocumentCommands::yieldsBeforeEvery20thBodyLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("bodyLines");
    QTest::addColumn<int>("yields");

    QTest::newRow("open, 19 body lines") << "open" << 19 << 0;
    QTest::newRow("open, 20 body lines") << "open" << 20 << 1;
    QTest::newRow("open, 41 body lines") << "open" << 41 << 2;
    QTest::newRow("open, 5000 body lines") << "open" << 5000 << 250;
    QTest::newRow("import, 19 lines") << "import" << 19 << 0;
    QTest::newRow("import, 20 lines") << "import" << 20 << 1;
}

void TestDocumentCommands::yieldsBeforeEvery20thBodyLine()
{
    QFETCH(QString, command);
    QFETCH(int, bodyLines);

    QByteArray content = command == "open" ? "P\r\nc\r\n" : "";
    QStringList expected;
    for (int i = 1; i <= bodyLines; ++i) {
        content += "line " + QByteArray::number(i) + "\r\n";
        expected << "line " + QString::number(i);
    }
    // The first yield already shows the 19 lines read before it; later ones
    // show the text read so far in growing pieces.
    const QString whole = expected.join(u'\n');
    QStringList shownAtYield;
    m_busy.onYield = [&] { shownAtYield << m_fields.text; };
    m_dialogs.answer(writeFile("long.txt", content));
    runCommand(command);

    QTEST(m_busy.yields, "yields");
    if (!shownAtYield.isEmpty())
        QCOMPARE(shownAtYield.first(), QStringList(expected.mid(0, 19)).join(u'\n') + u'\n');
    for (const QString &shown : shownAtYield)
        QVERIFY(whole.startsWith(shown));
    QCOMPARE(m_fields.text, whole);
}

void TestDocumentCommands::nothingElseStartsWhileReading()
{
    QByteArray content = "P\r\nc\r\n";
    for (int i = 0; i < 25; ++i)
        content += "x\r\n";
    const QString path = writeFile("long.txt", content);
    m_dialogs.answer(path);
    const QString other = writeFile("other.txt", "o\r\nt\r\nother");
    m_busy.onYield = [&] {
        m_dialogs.answer(other);
        m_commands->ouvrir();
        m_commands->importer();
        m_commands->nouveau();
        QCOMPARE(m_commands->enregistrer(), SaveResult::Cancelled);
        QCOMPARE(m_commands->enregistrerSous(), SaveResult::Cancelled);
    };
    m_commands->ouvrir();

    QCOMPARE(m_dialogs.requests.size(), 1);
    QCOMPARE(m_commands->cheminFichier(), path);
    QCOMPARE(m_fields.text.count(u'\n'), 24);
    QCOMPARE(readBytes(path), content);
}

void TestDocumentCommands::stopReadingEndsQuietly()
{
    QByteArray content;
    for (int i = 0; i < 100; ++i)
        content += "x\r\n";
    m_dialogs.answer(writeFile("long.txt", content));
    m_busy.onYield = [&] { m_commands->stopReading(); };
    m_commands->importer();

    QCOMPARE(m_busy.yields, 1);
    QVERIFY(m_messages.errors.isEmpty());
    QCOMPARE(m_commands->titreFichier(), QString("former"));
}

void TestDocumentCommands::saveAs_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<SaveResult>("result");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("message");

    const QByteArray document = "Old name\r\noldcalc\r\nold body\r\n";
    QTest::newRow("new name") << "saved.txt" << SaveResult::Saved << document << "saved" << "";
    QTest::newRow("title shorter than four characters")
        << "s.t" << SaveResult::Saved << document << "former" << "warning";
    QTest::newRow("file cannot be created")
        << "missing/folder/saved.txt" << SaveResult::Failed << QByteArray("<missing>")
        << "former" << "error";
}

void TestDocumentCommands::saveAs()
{
    QFETCH(QString, fileName);
    const QString path = m_dir->filePath(fileName);
    m_dialogs.answer(path);

    QTEST(m_commands->enregistrerSous(), "result");
    QTEST(readBytes(path), "written");
    QCOMPARE(m_commands->cheminFichier(), path);
    QTEST(m_commands->titreFichier(), "titre");
    QCOMPARE(m_commands->initDir(), kStartDir); // Save As never moves the work folder
    QFETCH(QString, message);
    QCOMPARE(m_messages.errors.size(), message == "error" ? 1 : 0);
    QCOMPARE(m_messages.warnings.size(), message == "warning" ? 1 : 0);
    QCOMPARE(m_fields.text, QString("old body"));
}

void TestDocumentCommands::saveRunsSaveAsOnlyWithoutFile()
{
    m_commands->nouveau();
    m_fields.text = "Hello\nWorld";
    m_fields.prog = "Notitle";
    m_fields.calc = "notitle";
    const QString path = m_dir->filePath("fresh.txt");
    m_dialogs.answer(path);

    QCOMPARE(m_commands->enregistrer(), SaveResult::Saved);
    QCOMPARE(m_dialogs.requests.size(), 1);
    QCOMPARE(m_dialogs.requests.first().title, QString("Save text file"));
    QCOMPARE(readBytes(path), QByteArray("Notitle\r\nnotitle\r\nHello\r\nWorld\r\n"));
    QCOMPARE(m_commands->titreFichier(), QString("fresh"));

    // With a file, Save writes it again without asking.
    m_fields.text.clear();
    QCOMPARE(m_commands->enregistrer(), SaveResult::Saved);
    QCOMPARE(m_dialogs.requests.size(), 1);
    QCOMPARE(readBytes(path), QByteArray("Notitle\r\nnotitle\r\n\r\n"));
}

void TestDocumentCommands::saveWhoseSaveAsIsCancelledWritesNothing()
{
    m_commands->nouveau();
    m_log.clear();
    m_dialogs.cancel();

    QCOMPARE(m_commands->enregistrer(), SaveResult::Cancelled);
    QCOMPARE(m_commands->cheminFichier(), QString());
    QCOMPARE(m_log, QStringList{"dialog:Save text file"});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"former.txt"});
}

void TestDocumentCommands::newKeepsNamesAndTitle()
{
    m_commands->nouveau();
    QCOMPARE(m_fields.text, QString());
    QCOMPARE(m_fields.prog, QString("Old name"));
    QCOMPARE(m_fields.calc, QString("oldcalc"));
    QCOMPARE(m_commands->cheminFichier(), QString());
    QCOMPARE(m_commands->titreFichier(), QString("former"));
    QCOMPARE(m_commands->initDir(), kStartDir);
}

void TestDocumentCommands::importedFileIsSavedWithItsHeader()
{
    const QString path = writeFile("plain.txt", "first\r\nsecond\r\n");
    m_dialogs.answer(path);
    m_commands->importer();
    QCOMPARE(m_commands->enregistrer(), SaveResult::Saved);

    QCOMPARE(m_dialogs.requests.size(), 1); // no Save As
    QCOMPARE(readBytes(path), QByteArray("Old name\r\noldcalc\r\nfirst\r\nsecond\r\n"));
}

void TestDocumentCommands::failedSaveKeepsOldFile()
{
    // A name so long that no temporary file fits beside it: the save fails
    // before the old file is touched, even for root.
    const QString name = QString(246, u'n') + ".txt";
    const QByteArray old = "P\r\nc\r\nthe old text\r\n";
    const QString path = writeFile(name, old);
    m_dialogs.answer(path);
    m_commands->ouvrir();
    QVERIFY(m_messages.errors.isEmpty());
    m_fields.text = "new text typed since";

    QCOMPARE(m_commands->enregistrer(), SaveResult::Failed);
    QCOMPARE(readBytes(path), old);
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains(path), qPrintable(m_messages.errors.first()));
    QCOMPARE(m_fields.text, QString("new text typed since"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2); // no leftover temporary
}

void TestDocumentCommands::unmappableCharactersAreCounted_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("replaced");

    QTest::newRow("all in the code page")
        << "Caf\u00e9" << "\u20ac 5\nna\u00efve" << QByteArray("Caf\xe9\r\nc\r\n\x80 5\r\nna\xefve\r\n") << 0;
    QTest::newRow("Greek and an emoji")
        << "P" << "\u03a9\u03a9 \U0001F600" << QByteArray("P\r\nc\r\n?? ?\r\n") << 3;
    QTest::newRow("in the program name too")
        << "\u4e2d" << "a" << QByteArray("?\r\nc\r\na\r\n") << 1;
}

void TestDocumentCommands::unmappableCharactersAreCounted()
{
    QFETCH(QString, programName);
    QFETCH(QString, body);
    QFETCH(int, replaced);
    m_commands->nouveau(); // so that Save runs Save As first
    m_fields.prog = programName;
    m_fields.calc = "c";
    m_fields.text = body;
    const QString path = m_dir->filePath("coded.txt");
    m_dialogs.answer(path);

    QCOMPARE(m_commands->enregistrer(), SaveResult::Saved);
    QTEST(readBytes(path), "written");
    // Save ran Save As: one warning, not two.
    QCOMPARE(m_messages.warnings.size(), replaced ? 1 : 0);
    if (replaced)
        QVERIFY2(m_messages.warnings.first().contains(QString::number(replaced)),
                 qPrintable(m_messages.warnings.first()));
}

void TestDocumentCommands::lineFeedInsideALineSurvivesSaveAndOpen()
{
    const QString body = QStringLiteral("one\u2028still one\ntwo");
    m_fields.text = body;
    const QString path = m_dir->filePath("lf.txt");
    m_dialogs.answer(path);
    m_commands->enregistrerSous();
    QCOMPARE(readBytes(path), QByteArray("Old name\r\noldcalc\r\none\nstill one\r\ntwo\r\n"));

    m_dialogs.answer(path);
    m_commands->ouvrir();
    QCOMPARE(m_fields.text, body);
}

QTEST_GUILESS_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
