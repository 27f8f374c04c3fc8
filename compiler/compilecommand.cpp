#include "compilecommand.h"

#include "iongenerator.h"
#include "linesplitter.h"
#include "tiprogramfile.h"
#include "document/documentcommands.h"
#include "textio/calcname.h"
#include "textio/codepage.h"
#include "textio/error.h"
#include "textio/textfiles.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Compile for ion");
constexpr int kScriptLinesShown = 12;
constexpr double kPollSeconds = 0.02;

// Keeps the window disabled with the hourglass for as long as it lives, so
// that every way out of the command ends the busy state.
class BusyScope
{
public:
    explicit BusyScope(BusyState &busy) : m_busy(busy)
    {
        m_busy.beginWindowHourglass();
        m_busy.disableWindow();
    }
    ~BusyScope()
    {
        m_busy.enableWindow();
        m_busy.endWindowHourglass();
    }

private:
    BusyState &m_busy;
};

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

} // namespace

QString standInsMessage(const calcscreen::StandIns &standIns)
{
    constexpr int kKindsShown = 12;
    if (standIns.count == 0)
        return {};
    QStringList kinds;
    for (int byte = 0; byte < 256; ++byte) {
        if (!standIns.characters[byte])
            continue;
        if (kinds.size() == kKindsShown) {
            kinds << QStringLiteral("...");
            break;
        }
        kinds << QStringLiteral("%1 as %2").arg(characterName(uint8_t(byte)),
                                                characterName(calcscreen::calcChar(uint8_t(byte)).code));
    }
    return QStringLiteral("%1 of the text had no glyph of its own on the calculator. "
                          "The programs show the nearest one instead: %2.")
        .arg(standIns.count == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(standIns.count),
             kinds.join(QStringLiteral(", ")));
}

CompileCommand::CompileCommand(DocumentCommands &documents, const Platform &platform,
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

    BusyScope busy(m_platform.busy);
    m_platform.busy.yield();
    try {
        compile(calcName.toLatin1());
    } catch (const textio::Error &error) {
        fail(error.message());
    }
}

void CompileCommand::compile(const QByteArray &calcName)
{
    if (m_documents.enregistrer() != DocumentCommands::SaveResult::Saved)
        return; // cancelled quietly, or the save has said what went wrong

    const textio::YieldFn yield = [this] { m_platform.busy.yield(); };
    const QString workFolder = m_documents.initDir();
    const int nbLignes = DecouperLignes(m_documents.cheminFichier(), workFolder, yield);
    calcscreen::StandIns standIns;
    GenererSourceIon(workFolder, m_platform.fields.enteteModele(), textio::encodeText(m_platform.fields.programName()),
                     nbLignes, [this](int nbEcrans) { m_platform.results.showScreenCount(nbEcrans); }, yield,
                     {m_calculatorCharacters, &standIns});

    // The script reads the source in its own folder. Folder names are compared
    // as the folders they name: on a case-sensitive file system "Texts" and
    // "TEXTS" are two folders, and skipping the copy would assemble a stale
    // source.
    if (!sameFolder(workFolder, m_programFolder))
        textio::copyFile(textio::joinPath(workFolder, kSourceFileName), textio::joinPath(m_programFolder, kSourceFileName));

    wait(m_timing.waitSeconds);
    if (!runScript())
        return;

    collectOutput(QStringLiteral(".83p"), calcName);
    collectOutput(QStringLiteral(".8xp"), calcName);
    m_platform.busy.yield();

    const QString ti83File = textio::joinPath(workFolder, m_documents.titreFichier() + QStringLiteral(".83p"));
    m_platform.results.showProgramSize(QFileInfo(ti83File).size());
    // Only worth a word when the calculator shows something else than typed.
    if (standIns.count > 0)
        m_platform.messages.showWarning(kTitle, standInsMessage(standIns));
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

bool CompileCommand::runScript()
{
    const QString script = textio::joinPath(m_programFolder, kScriptName);
    if (!QFileInfo::exists(script)) {
        fail(QStringLiteral("The assembler script \"%1\" is missing.").arg(script));
        return false;
    }
    const QString outputs[] = {
        textio::joinPath(m_programFolder, kScriptArgument + QStringLiteral(".83p")),
        textio::joinPath(m_programFolder, kScriptArgument + QStringLiteral(".8xp")),
    };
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
        return false;
    }
    if (!m_platform.script.succeeded()) {
        fail(QStringLiteral("The assembler script failed, so nothing was copied. It printed:\n\n%1")
                 .arg(lastLines(m_platform.script.output())));
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (!QFileInfo::exists(outputs[i]) || FileStamp::of(outputs[i]) == before[i]) {
            fail(QStringLiteral("The assembler script did not write \"%1\", so nothing was copied. It printed:\n\n%2")
                     .arg(outputs[i], lastLines(m_platform.script.output())));
            return false;
        }
    }
    return true;
}

// Copies tmp.83p or tmp.8xp into the work folder under the document's base
// name, with the calculator name as the program's name inside.
void CompileCommand::collectOutput(const QString &suffix, const QByteArray &calcName)
{
    const QString from = textio::joinPath(m_programFolder, kScriptArgument + suffix);
    const QString to = textio::joinPath(m_documents.initDir(), m_documents.titreFichier() + suffix);
    QByteArray program = textio::readWholeFile(from);
    try {
        renameProgramVariable(program, calcName);
    } catch (const textio::Error &reason) {
        throw textio::Error(QStringLiteral("\"%1\" is not a usable program file: %2.").arg(from, reason.message()));
    }
    textio::writeWholeFile(to, program);
}

void CompileCommand::fail(const QString &text)
{
    m_platform.messages.showError(kTitle, text);
}
