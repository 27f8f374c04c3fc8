#include "commandline.h"

#include "compiler/batchcompile.h"
#include "compiler/programfolder.h"
#include "emulator/romtable.h"
#include "settings/appsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

const QString kCompile = QStringLiteral("compile");
const QString kOut = QStringLiteral("out");
const QString kRawBytes = QStringLiteral("raw-bytes");
const QString kReader = QStringLiteral("reader");
const QString kClassic = QStringLiteral("classic");
const QString kSend = QStringLiteral("send");
const QString kCalc = QStringLiteral("calc");
const QString kCable = QStringLiteral("cable");
const QString kPort = QStringLiteral("port");
const QString kRun = QStringLiteral("run");
const QString kKeys = QStringLiteral("keys");
const QString kScreens = QStringLiteral("screens");

void printTo(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// Every line of a message, after the document it is about: "ziza: story.txt:
// ..." or, for a message about one of its lines, "ziza: story.txt, line 2: ...".
void printProblem(const QString &document, const QString &kind, const QString &text)
{
    const QString separator = text.startsWith(QLatin1String("line ")) ? QStringLiteral(", ") : QStringLiteral(": ");
    printTo(stderr, QStringLiteral("ziza: %1%2%3%4").arg(document, separator, kind, text));
}

} // namespace

void addCommandLineOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Turns texts into Ion programs for the TI-83 (.83p) and TI-83 Plus (.8xp).\n"
        "Without options it opens the editor, with FILE opened if one is given."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({kCompile, QStringLiteral(
        "Compile each FILE without opening a window, as F9 does in the editor: "
        "the programs are written next to it. Exit status: 0 when every file compiled, "
        "1 when one failed, 2 for a usage error.")});
    parser.addOption({kOut, QStringLiteral("With --compile: write the outputs into DIR instead."),
                      QStringLiteral("DIR")});
    parser.addOption({kRawBytes, QStringLiteral(
        "With --compile: the programs' strings hold the document's bytes as they are, "
        "instead of the calculator's codes for its characters.")});
    parser.addOption({kReader, QStringLiteral(
        "With --compile: the reader program, whatever Compile > Reader program says. Its rows are "
        "wrapped between words to the screen's width, ten a page; down, right and ENTER turn to the "
        "next page, up and left to the one before, CLEAR ends it and it opens on that page the next "
        "time; any other key shows \"Page N of M\". A text too long for one program becomes up to "
        "9 programs (FILE1.83p, FILE2.83p, ...), each a reader of the pages that follow.")});
    parser.addOption({kClassic, QStringLiteral(
        "With --compile: the classic program (23 characters a row, any key the next screen), "
        "whatever Compile > Reader program says.")});
    parser.addOption({kSend, QStringLiteral(
        "Send the program file FILE (.83p or .8xp) to the calculator, without opening a window. "
        "Exit status: 0 when the calculator has it, 1 when the send failed, 2 for a usage error."),
                      QStringLiteral("FILE")});
    parser.addOption({kCalc, QStringLiteral(
        "With --send: the calculator, ti83, ti83p or ti84p (the TI-84 Plus and Silver Edition; "
        "default: the file's own, or the TI-84 Plus chosen in Compile > Link settings)."),
                      QStringLiteral("MODEL")});
    parser.addOption({kCable, QStringLiteral(
        "With --send: the cable, detect, silverlink, blacklink, graylink, vti, or directlink "
        "(a TI-84 Plus on its own USB port; default: the one chosen in Compile > Link settings)."),
                      QStringLiteral("CABLE")});
    parser.addOption({kPort, QStringLiteral("With --send: the cable's port, 1 to 4."), QStringLiteral("N")});
    parser.addOption({kRun, QStringLiteral(
        "Run the program file FILE (.83p or .8xp) on the virtual calculator, without a window, "
        "and print what each key cost. Exit status: 0 when the program ended, 1 otherwise, "
        "2 for a usage error."), QStringLiteral("FILE")});
    parser.addOption({kKeys, QStringLiteral(
        "With --run: the keys to give at the program's key waits, in order (right, left, up, down, "
        "enter, clear, mode); CLEAR after them."), QStringLiteral("K,...")});
    parser.addOption({kScreens, QStringLiteral(
        "With --run: save the screen at each key wait as DIR/screenN.png."), QStringLiteral("DIR")});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A document (a text file with its two header lines)."),
                                 QStringLiteral("[FILE...]"));
}

namespace {

// The bytes of a name as a reader can see them: printable ASCII as it is,
// anything else as \xNN.
QString escapedBytes(const QByteArray &bytes)
{
    QString text;
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += value >= 0x20 && value < 0x7F ? QString(QChar(value))
                                              : QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return text;
}

bool survivesQt(const QByteArray &bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

} // namespace

QString unreadableArgument(int argc, char *argv[])
{
    const QString problem = QStringLiteral("\"%1\": the name is not valid UTF-8, so the program cannot "
                                           "reach it; rename it (or the folder) with UTF-8 characters only.");
    bool needsFolder = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!survivesQt(arg))
            return problem.arg(escapedBytes(arg));
        needsFolder = needsFolder || (!arg.startsWith('-') && !arg.startsWith('/'));
    }
    // A relative name is made absolute with the current folder.
    char *folder = needsFolder ? ::getcwd(nullptr, 0) : nullptr;
    const QByteArray current = folder ? QByteArray(folder) : QByteArray();
    std::free(folder);
    if (!current.isEmpty() && !survivesQt(current))
        return QStringLiteral("The current folder %1").arg(problem.arg(escapedBytes(current)));
    return {};
}

namespace {

bool parseKeyList(const QString &list, QList<quint8> *keys, QString *error)
{
    keys->clear();
    for (const QString &name : list.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<quint8> code = calcemu::keyCodeOf(name.trimmed());
        if (!code) {
            *error = QStringLiteral("--keys: \"%1\" is no key; the keys are %2.").arg(name.trimmed(), calcemu::keyNames());
            return false;
        }
        keys->append(*code);
    }
    return true;
}

} // namespace

CommandLine readCommandLine(QCommandLineParser &parser, const QStringList &arguments)
{
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.error = parser.errorText();
        return line;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    line.files = parser.positionalArguments();
    line.compile = parser.isSet(kCompile);
    line.outFolder = parser.value(kOut);
    line.rawBytes = parser.isSet(kRawBytes);
    if (parser.isSet(kReader) || parser.isSet(kClassic))
        line.readerProgram = parser.isSet(kReader);
    line.sendFile = parser.value(kSend);
    line.calc = parser.value(kCalc);
    line.cable = parser.value(kCable);
    line.port = parser.value(kPort);
    line.run = parser.isSet(kRun);
    line.runFile = parser.value(kRun);
    line.screensFolder = parser.value(kScreens);
    const bool runOption = parser.isSet(kKeys) || parser.isSet(kScreens);
    const bool send = line.send = parser.isSet(kSend);
    const bool sendOption = parser.isSet(kCalc) || parser.isSet(kCable) || parser.isSet(kPort);
    if (line.run && (send || line.compile || !line.files.isEmpty())) {
        line.error = QStringLiteral("--run runs one program file and takes nothing else.");
    } else if (runOption && !line.run) {
        line.error = QStringLiteral("--keys and --screens go with --run.");
    } else if (line.run) {
        parseKeyList(parser.value(kKeys), &line.keys, &line.error);
    } else if (send && (line.compile || !line.files.isEmpty())) {
        line.error = QStringLiteral("--send sends one program file and takes nothing else.");
    } else if (sendOption && !send) {
        line.error = QStringLiteral("--calc, --cable and --port go with --send.");
    } else if (send) {
        // The send checks its own options.
    } else if (line.compile) {
        if (parser.isSet(kReader) && parser.isSet(kClassic))
            line.error = QStringLiteral("--reader and --classic cannot go together.");
        else if (line.files.isEmpty())
            line.error = QStringLiteral("--compile needs at least one FILE.");
        else if (parser.isSet(kOut) && !QFileInfo(line.outFolder).isDir())
            line.error = QStringLiteral("--out: \"%1\" is not a folder.").arg(line.outFolder);
    } else if (parser.isSet(kOut) || line.rawBytes || line.readerProgram) {
        const QString option = line.rawBytes ? kRawBytes
                             : line.readerProgram ? (*line.readerProgram ? kReader : kClassic)
                                                  : kOut;
        line.error = QStringLiteral("--%1 goes with --compile.").arg(option);
    } else if (line.files.size() > 1) {
        line.error = QStringLiteral("The editor opens one FILE; use --compile for several.");
    }
    return line;
}

int compileDocuments(const CommandLine &commandLine)
{
    const ProgramFolder program = findProgramFolder(programFolderLookup());
    if (!program.problem.isEmpty()) {
        printTo(stderr, QStringLiteral("ziza: ") + program.problem);
        return 1;
    }
    const QString outFolder = commandLine.outFolder.isEmpty()
        ? QString() : QFileInfo(commandLine.outFolder).absoluteFilePath();
    const QString settingsProblem = settings::takeProblem();
    if (!settingsProblem.isEmpty())
        printTo(stderr, QStringLiteral("ziza: warning: ") + settingsProblem);
    BatchCompiler compiler(program.folder, outFolder);
    // The window's choice, unless the command line asks for the bytes.
    compiler.setCalculatorCharacters(!commandLine.rawBytes && settings::calculatorCharacters());
    compiler.setReaderProgram(commandLine.readerProgram.value_or(settings::readerProgram()));
    int status = 0;
    for (const QString &file : commandLine.files) {
        const BatchResult result = compiler.compile(file);
        for (const QString &warning : result.warnings)
            printProblem(file, QStringLiteral("warning: "), warning);
        for (const QString &error : result.errors)
            printProblem(file, QString(), error);
        if (!result.summary.isEmpty())
            printTo(stdout, result.summary);
        if (!result.ok)
            status = 1;
        std::fflush(stdout);
    }
    return status;
}

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("ziza"));
    QCoreApplication::setOrganizationName(QStringLiteral("ziza"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZIZA_VERSION));
}

std::optional<int> readProgramCommandLine(int argc, char *argv[], CommandLine *line)
{
    nameTheProgram();
    QCommandLineParser parser;
    addCommandLineOptions(parser);
    *line = readCommandLine(parser, QCoreApplication::arguments());
    if (!line->error.isEmpty()) {
        std::fprintf(stderr, "ziza: %s\nTry 'ziza --help' for more information.\n", qPrintable(line->error));
        return kUsageError;
    }
    const QString nameProblem = unreadableArgument(argc, argv);
    if (!nameProblem.isEmpty()) {
        printTo(stderr, QStringLiteral("ziza: ") + nameProblem);
        return 1;
    }
    return std::nullopt;
}

bool editorHasDisplay()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    printTo(stderr, QStringLiteral("ziza: the editor needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not "
                                   "set); without one, use --compile, --send or --run (see ziza --help)."));
    return false;
}
