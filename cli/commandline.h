#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// The command line, shared by the two executables: `ziza`, which compiles
// itself and starts `ziza-editor` for everything else, and `ziza-editor`,
// which holds the window, the link cable and the virtual calculator. The
// split keeps `ziza --compile` free of the libraries of the window and the
// cable, whose loading alone would cost more than a small compile.
//
// What the command line asks for:
//   ziza                      the editor with a new document
//   ziza FILE                 the editor with FILE opened
//   ziza --compile FILE...    each document compiled, without a window
//   ziza --send FILE [--calc ti83|ti83p] [--cable C] [--port N]
//                             a program file sent to the calculator
//   ziza --run FILE [--keys K,...] [--screens DIR]
//                             a program file run on the virtual calculator
struct CommandLine
{
    QStringList files;
    bool compile = false;
    QString outFolder; // --out: where compiled documents' outputs go
    bool rawBytes = false; // --raw-bytes: strings hold the document's bytes
    std::optional<bool> readerProgram; // --reader, --classic; neither: the window's choice
    bool send = false;
    QString sendFile;  // --send: the program file to send
    QString calc;      // --calc, --cable, --port: as given, checked by the send
    QString cable;
    QString port;
    bool run = false;
    QString runFile;   // --run: the program file to run
    QList<quint8> keys; // --keys, as _GetKey codes
    QString screensFolder; // --screens
    QString error;     // a usage error, ready to print
};

// Every option the program knows, in one place, so a new one is added here
// and read in readCommandLine().
void addCommandLineOptions(QCommandLineParser &parser);

// A file named on the command line that the program could not reach by its
// name: Qt holds names as Unicode, so a name whose bytes are not valid UTF-8
// (or a relative name inside such a folder) would become another name.
// Returns what to tell the user, or nothing when every name is fine.
QString unreadableArgument(int argc, char *argv[]);

// Parses `arguments` (the program's name first) with a parser built by
// addCommandLineOptions(). --help and --version print and end the program.
CommandLine readCommandLine(QCommandLineParser &parser, const QStringList &arguments);

// Compiles the documents of a --compile command line: one line per compiled
// document on standard output, the failures' messages on standard error.
// Returns the exit status: 0 when every document compiled, 1 otherwise.
int compileDocuments(const CommandLine &commandLine);

// The exit status of a usage error.
constexpr int kUsageError = 2;

// Gives the running application (a QCoreApplication or a QApplication) the
// program's name, organisation and version.
void nameTheProgram();

// Reads the command line of the running application into `line`: the
// options, then that every name reached Qt intact. Returns the exit status
// when the program should end at once (a usage error, already printed);
// --help and --version print and end the program themselves.
std::optional<int> readProgramCommandLine(int argc, char *argv[], CommandLine *line);

// Whether the editor can open its window here; when no display is there,
// says so on standard error (Qt would abort with a message meant for
// developers).
bool editorHasDisplay();
