#include "compilecommand.h"

#include "iongenerator.h"
#include "linesplitter.h"
#include "tiprogramfile.h"
#include "document/documentcommands.h"
#include "textio/calcname.h"
#include "textio/codepage.h"
#include "textio/error.h"
#include "textio/filelock.h"
#include "textio/textfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Compile for ion");
// Held in the program folder for a whole compile: compiles that share the
// folder share tmp.z80 and the script's outputs, so they take turns.
const QString kLockFileName = QStringLiteral(".ziza-compile.lock");
constexpr int kScriptLinesShown = 12;
constexpr double kPollSeconds = 0.02;

// What an output file looked like before the script ran, to tell the file
// that this run writes from one that an earlier compile left behind.
struct FileStamp
{
    bool exists = false;
    QDateTime modified;
    qint64 size = 0;

    static FileStamp of(const QString &path)
    {
        const QFileInfo info(path);
        return {info.exists(), info.exists() ? info.lastModified() : QDateTime(), info.size()};
    }
    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && modified == other.modified && size == other.size;
    }
};

QString lastLines(const QByteArray &output)
{
    QStringList lines = QString::fromLocal8Bit(output.trimmed()).split(u'\n');
    if (lines.size() > kScriptLinesShown)
        lines = lines.mid(lines.size() - kScriptLinesShown);
    const QString text = lines.join(u'\n').trimmed();
    return text.isEmpty() ? QStringLiteral("(it printed nothing)") : text;
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

QString characterName(uint8_t cp1252)
{
    switch (cp1252) {
    case '\t': return QStringLiteral("tab");
    case '\n': return QStringLiteral("line feed");
    case ' ': return QStringLiteral("space");
    case 0xA0: return QStringLiteral("no-break space");
    case 0xAD: return QStringLiteral("soft hyphen");
    case 0x14: return QStringLiteral("\u00B0"); // the calculator's degree sign
    }
    const QString text = textio::decodeText(QByteArrayView(reinterpret_cast<const char *>(&cp1252), 1));
    if (text.at(0).isPrint())
        return text;
    return QStringLiteral("control character %1").arg(cp1252, 2, 16, QLatin1Char('0')).toUpper();
}

// Two paths to one file: the same name in the same folder, or, when both
// exist, one file reached through links or another spelling.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

} // namespace

QString standInsMessage(const calcscreen::StandIns &standIns, qsizetype questionMarks, QString *details)
{
    constexpr int kKindsInText = 12;
    QStringList kinds;
    for (int byte = 0; byte < 256; ++byte) {
        if (standIns.characters[byte]) {
            kinds << QStringLiteral("%1 as %2").arg(characterName(uint8_t(byte)),
                                                    characterName(calcscreen::calcChar(uint8_t(byte)).code));
        }
    }
    QStringList parts;
    if (standIns.count > 0) {
        const QString shown = kinds.size() <= kKindsInText
            ? kinds.join(QStringLiteral(", "))
            : QStringLiteral("%1 and %2 more (see the details)")
                  .arg(kinds.first(kKindsInText).join(QStringLiteral(", ")))
                  .arg(kinds.size() - kKindsInText);
        parts << QStringLiteral("%1 of the text had no glyph of its own on the calculator. "
                                "The programs show the nearest one instead: %2.")
                     .arg(standIns.count == 1 ? QStringLiteral("1 character")
                                              : QStringLiteral("%1 characters").arg(standIns.count),
                          shown);
    }
    if (questionMarks > 0) {
        parts << QStringLiteral("%1 of the text cannot be written for the calculator at all "
                                "(not even in Windows-1252): the programs show \"?\" instead.")
                     .arg(questionMarks == 1 ? QStringLiteral("1 character")
                                             : QStringLiteral("%1 characters").arg(questionMarks));
    }
    if (details)
        *details = kinds.size() > kKindsInText ? kinds.join(u'\n') : QString();
    return parts.join(QStringLiteral("\n\n"));
}

CompileInput readCompileInput(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const auto problem = [&](int line, const QString &text) {
        return textio::Error(QStringLiteral("line %1: %2").arg(line).arg(text));
    };
    textio::LineReader reader(path);
    const textio::TextFormat format = reader.detectFormat();
    if (reader.atEnd())
        throw problem(1, QStringLiteral("the file is empty; a document starts with the program name"));
    CompileInput input;
    input.documentPath = path;
    input.baseName = baseNameOf(name);
    input.programName = textio::decodeText(reader.readLine(), format.encoding);
    if (input.programName.size() > DocumentFields::kProgramNameLimit) {
        throw problem(1, QStringLiteral("the program name has %1 characters, more than the %2 it may have; "
                                        "is this a document with its two header lines?")
                             .arg(input.programName.size()).arg(DocumentFields::kProgramNameLimit));
    }
    if (reader.atEnd())
        throw problem(2, QStringLiteral("the calculator name is missing"));
    const QString calcName = textio::decodeText(reader.readLine(), format.encoding);
    if (calcName.size() > DocumentFields::kCalcNameLimit) {
        throw problem(2, QStringLiteral("the calculator name has %1 characters, more than the %2 it may have")
                             .arg(calcName.size()).arg(DocumentFields::kCalcNameLimit));
    }
    input.calcName = calcName.toUpper();
    try {
        textio::checkCalculatorName(input.calcName);
    } catch (const textio::Error &reason) {
        throw problem(2, reason.message());
    }
    return input;
}

CompileCommand::CompileCommand(DocumentCommands *documents, const Platform &platform,
                               const QString &programFolder, CompileTiming timing)
    : m_documents(documents), m_platform(platform), m_programFolder(programFolder), m_timing(timing)
{
}

void CompileCommand::run()
{
    // The calculator name is checked before anything is written.
    const QString calcName = m_platform.fields.calcName().toUpper();
    try {
        textio::checkCalculatorName(calcName);
    } catch (const textio::Error &problem) {
        m_platform.messages.showError(kTitle, problem.message() + QStringLiteral(
            "\n\nThe field \"Name of the file (ti name)\" gives the program's name on the calculator."));
        return;
    }
    // Nor is the document saved when the compile would overwrite it.
    if (!m_documents->cheminFichier().isEmpty()
        && refuseOverwriting(m_documents->cheminFichier(), m_documents->titreFichier()))
        return;

    BusyScope busy(m_platform.busy);
    m_platform.results.showWrittenFiles({});
    progress(QStringLiteral("saving"));
    m_platform.busy.yield();
    const bool saved = m_documents->enregistrer() == DocumentCommands::SaveResult::Saved;
    // Save As may just have chosen a name the compile writes.
    if (!saved || refuseOverwriting(m_documents->cheminFichier(), m_documents->titreFichier())) {
        progress({});
        return; // cancelled quietly, or the save has said what went wrong
    }
    compile({m_documents->cheminFichier(), m_documents->titreFichier(), m_platform.fields.programName(), calcName,
             m_platform.fields.enteteModele()});
}

void CompileCommand::run(const CompileInput &input)
{
    if (refuseOverwriting(input.documentPath, input.baseName))
        return;
    BusyScope busy(m_platform.busy);
    m_platform.results.showWrittenFiles({});
    compile(input);
}

// Takes the program folder's lock, compiles, and removes what a failed
// compile wrote.
void CompileCommand::compile(const CompileInput &input)
{
    m_baseName = input.baseName;
    m_scratch.clear();
    m_failed = false;
    try {
        textio::FileLock lock(textio::joinPath(m_programFolder, kLockFileName));
        const double start = m_platform.clock.seconds();
        for (;;) {
            const textio::FileLock::Result taken = lock.tryLock();
            if (taken == textio::FileLock::Result::Locked)
                break;
            if (taken == textio::FileLock::Result::Failed) {
                throw textio::Error(QStringLiteral("The compile cannot take its turn in the program folder "
                                                   "\"%1\": the lock file cannot be made there (%2).")
                                        .arg(m_programFolder, lock.errorString()));
            }
            if (m_platform.clock.seconds() - start >= kLockWaitSeconds) {
                throw textio::Error(QStringLiteral("Another compile has used the program folder \"%1\" for "
                                                   "%2 seconds; try again when it has ended.")
                                        .arg(m_programFolder).arg(kLockWaitSeconds));
            }
            progress(QStringLiteral("waiting for another compile to finish"));
            m_platform.busy.yield();
            m_platform.clock.pause(kPollSeconds);
        }
        compileLocked(input);
    } catch (const textio::Error &error) {
        fail(error.message());
    }
    if (m_failed) {
        for (const QString &path : std::as_const(m_scratch))
            textio::removeFile(path);
    }
    progress({});
}

void CompileCommand::compileLocked(const CompileInput &input)
{
    progress(QStringLiteral("cutting the text"));
    const QByteArray calcName = input.calcName.toLatin1();
    const textio::YieldFn yield = [this] { m_platform.busy.yield(); };
    const QString workFolder = this->workFolder(input.documentPath);
    if (m_readerProgram) {
        compileReader(input.documentPath, workFolder, textio::encodeText(input.programName), calcName);
        return;
    }
    qsizetype questionMarks = 0;
    const int nbLignes = DecouperLignes(input.documentPath, workFolder, yield, &questionMarks);
    m_scratch << textio::joinPath(workFolder, kLineFileName);
    const QByteArray programName = textio::encodeText(input.programName);

    // Each display line is a line of temp.ett followed by CR LF; in the
    // program it is followed by a zero.
    const qint64 lineFileBytes = QFileInfo(textio::joinPath(workFolder, kLineFileName)).size();
    const TextSize size{nbLignes, lineFileBytes - nbLignes, programName.size()};
    const CalculatorModel *calculators[2] = {&kTi83Model, &kTi83PlusModel};
    const ProgramFit fits[2] = {fitOn(kTi83Model, size), fitOn(kTi83PlusModel, size)};
    if (!fits[0].fits() && !fits[1].fits()) {
        QString text = QStringLiteral("The text is too long for both calculators, so nothing was compiled.\n\n%1\n\n%2")
                           .arg(tooLongText(kTi83Model, fits[0]), tooLongText(kTi83PlusModel, fits[1]));
        for (const CalculatorModel *calculator : calculators)
            text += removeOlderProgram(workFolder, *calculator);
        fail(text);
        return;
    }

    calcscreen::StandIns standIns;
    GenererSourceIon(workFolder, input.headerTemplate, programName, nbLignes,
                     [this](int nbEcrans) { m_platform.results.showScreenCount(nbEcrans); }, yield,
                     {m_calculatorCharacters, &standIns});
    m_scratch << textio::joinPath(workFolder, kSourceFileName);

    // The script reads the source in its own folder. Folder names are compared
    // as the folders they name: on a case-sensitive file system "Texts" and
    // "TEXTS" are two folders, and skipping the copy would assemble a stale
    // source.
    if (!sameFolder(workFolder, m_programFolder)) {
        textio::copyFile(textio::joinPath(workFolder, kSourceFileName), textio::joinPath(m_programFolder, kSourceFileName),
                         textio::LineWriter::Mode::Scratch);
        m_scratch << textio::joinPath(m_programFolder, kSourceFileName);
    }

    // From here on the source is the assembler's input: it stays, so that
    // what the assembler says about it can be looked up.
    m_scratch.clear();
    progress(QStringLiteral("assembling"));
    wait(m_timing.waitSeconds);
    const ScriptRun script = runScript();
    if (!script.finished)
        return;

    const bool wroteBoth = script.wrote[0] && script.wrote[1];
    const QString scriptFailed = QStringLiteral("The assembler script failed, so nothing was copied. It printed:\n\n%1")
                                     .arg(lastLines(m_platform.script.output()));
    if (!script.wrote[0] && !script.wrote[1]) {
        QString text = script.succeeded
            ? QStringLiteral("The assembler script did not write \"%1\", so nothing was copied. It printed:\n\n%2")
                  .arg(scriptOutputPath(kTi83Model), lastLines(m_platform.script.output()))
            : scriptFailed;
        for (const CalculatorModel *calculator : calculators)
            text += removeOlderProgram(workFolder, *calculator);
        fail(text);
        return;
    }
    if (wroteBoth && !script.succeeded) {
        fail(scriptFailed);
        return;
    }

    progress(QStringLiteral("copying"));
    QList<WrittenFile> written;
    for (int i = 0; i < 2; ++i) {
        if (script.wrote[i])
            written << collectOutput(workFolder, *calculators[i], calcName);
    }
    m_platform.busy.yield();
    if (script.wrote[0])
        m_platform.results.showProgramSize(QFileInfo(programPath(workFolder, kTi83Model)).size());
    m_platform.results.showWrittenFiles(written);
    // Only worth a word when the calculator shows something else than typed.
    QString standInsDetails;
    const QString standInsText = standInsMessage(standIns, questionMarks, &standInsDetails);
    const QString standInsNote = standInsText.isEmpty() ? QString() : QStringLiteral("\n\n") + standInsText;
    if (wroteBoth) {
        if (!standInsText.isEmpty())
            m_platform.messages.showWarningWithDetails(kTitle, standInsText, standInsDetails);
        return;
    }

    // One calculator could not take the text: the other one's program is
    // worth having all the same.
    const int made = script.wrote[0] ? 0 : 1;
    const int missing = 1 - made;
    const QString why = fits[missing].fits()
        ? QStringLiteral("The assembler could not make the %1 program. It printed:\n\n%2")
              .arg(calculators[missing]->name, lastLines(m_platform.script.output()))
        : tooLongText(*calculators[missing], fits[missing]);
    m_platform.messages.showWarningWithDetails(
        kTitle, QStringLiteral("%1\n\nThe %2 program was written: \"%3\".%4%5")
                    .arg(why, calculators[made]->name, written.constFirst().path,
                         removeOlderProgram(workFolder, *calculators[missing]), standInsNote),
        standInsDetails);
}

QString CompileCommand::workFolder(const QString &documentPath) const
{
    return m_workFolder.isEmpty() ? QFileInfo(documentPath).absolutePath() : m_workFolder;
}

// The document must not be one of the files that the compile writes: it
// would be emptied, or replaced by the source or by a program.
bool CompileCommand::refuseOverwriting(const QString &document, const QString &baseName)
{
    m_baseName = baseName; // the programs' names, which programPath() gives

    const QString workFolder = this->workFolder(document);
    QStringList targets{textio::joinPath(workFolder, kLineFileName), textio::joinPath(workFolder, kSourceFileName),
                        programPath(workFolder, kTi83Model), programPath(workFolder, kTi83PlusModel),
                        textio::joinPath(m_programFolder, kSourceFileName), scriptOutputPath(kTi83Model),
                        scriptOutputPath(kTi83PlusModel)};
    for (const QString &target : targets) {
        if (sameFile(document, target)) {
            fail(QStringLiteral("The document \"%1\" has the name of a file that the compile writes, so "
                                "compiling would overwrite it. Nothing was written.\n\nSave the document "
                                "under another name (File, Save as), then compile again.")
                     .arg(document));
            return true;
        }
    }
    return false;
}

// Waits while the window keeps repainting; a monotonic clock keeps a change
// of the system time from shortening or stretching it.
void CompileCommand::wait(double seconds)
{
    const double start = m_platform.clock.seconds();
    for (;;) {
        m_platform.busy.yield();
        if (m_platform.clock.seconds() - start >= seconds)
            return;
        m_platform.clock.pause(kPollSeconds);
    }
}

CompileCommand::ScriptRun CompileCommand::runScript()
{
    ScriptRun run;
    const QString script = textio::joinPath(m_programFolder, kScriptName);
    if (!QFileInfo::exists(script)) {
        fail(QStringLiteral("The assembler script \"%1\" is missing.").arg(script));
        return run;
    }
    const QString outputs[] = {scriptOutputPath(kTi83Model), scriptOutputPath(kTi83PlusModel)};
    const FileStamp before[] = {FileStamp::of(outputs[0]), FileStamp::of(outputs[1])};

    m_platform.script.start(script, {kScriptArgument});
    wait(m_timing.waitSeconds);

    // A slow script gets more time instead of having an older result taken
    // for its own.
    const double start = m_platform.clock.seconds();
    while (m_platform.script.isRunning() && m_platform.clock.seconds() - start < m_timing.scriptLimitSeconds) {
        m_platform.busy.yield();
        m_platform.clock.pause(kPollSeconds);
    }
    if (m_platform.script.isRunning()) {
        m_platform.script.kill();
        fail(QStringLiteral("The assembler script did not finish within %1 seconds and was stopped. "
                            "Nothing was copied. It printed:\n\n%2")
                 .arg(m_timing.waitSeconds + m_timing.scriptLimitSeconds)
                 .arg(lastLines(m_platform.script.output())));
        return run;
    }
    run.finished = true;
    run.succeeded = m_platform.script.succeeded();
    for (int i = 0; i < 2; ++i)
        run.wrote[i] = QFileInfo::exists(outputs[i]) && !(FileStamp::of(outputs[i]) == before[i]);
    return run;
}

QString CompileCommand::scriptOutputPath(const CalculatorModel &calculator) const
{
    return textio::joinPath(m_programFolder, kScriptArgument + u'.' + calculator.extension);
}

QString CompileCommand::programPath(const QString &workFolder, const CalculatorModel &calculator) const
{
    return textio::joinPath(workFolder, m_baseName + u'.' + calculator.extension);
}

// Copies tmp.83p or tmp.8xp next to the document under the document's base
// name, with the calculator name as the program's name inside.
WrittenFile CompileCommand::collectOutput(const QString &workFolder, const CalculatorModel &calculator,
                                          const QByteArray &calcName)
{
    const QString from = scriptOutputPath(calculator);
    const QString to = programPath(workFolder, calculator);
    QByteArray program = textio::readWholeFile(from);
    try {
        renameProgramVariable(program, calcName);
    } catch (const textio::Error &reason) {
        throw textio::Error(QStringLiteral("\"%1\" is not a usable program file: %2.").arg(from, reason.message()));
    }
    textio::writeWholeFile(to, program);
    return {to, program.size()};
}

// A program of an earlier compile no longer matches the text, and could be
// sent to the calculator by mistake. Returns what to tell the user.
QString CompileCommand::removeOlderProgram(const QString &workFolder, const CalculatorModel &calculator)
{
    QFile older(programPath(workFolder, calculator));
    if (!older.exists())
        return {};
    if (older.remove()) {
        return QStringLiteral("\n\nThe older \"%1\" was removed: it no longer matches the text.")
            .arg(older.fileName());
    }
    return QStringLiteral("\n\nThe older \"%1\" no longer matches the text but could not be removed (%2): "
                          "do not send it to the calculator.")
        .arg(older.fileName(), older.errorString());
}

void CompileCommand::copySourceToProgramFolder(const QString &workFolder)
{
    if (!sameFolder(workFolder, m_programFolder))
        textio::copyFile(textio::joinPath(workFolder, kSourceFileName), textio::joinPath(m_programFolder, kSourceFileName),
                         textio::LineWriter::Mode::Scratch);
}

QString CompileCommand::scriptSaid() const
{
    return lastLines(m_platform.script.output());
}

void CompileCommand::fail(const QString &text)
{
    m_failed = true;
    m_platform.messages.showError(kTitle, text);
}

void CompileCommand::progress(const QString &step)
{
    m_platform.results.showProgress(step);
}
