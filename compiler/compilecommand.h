#pragma once

#include "compileplatform.h"
#include "document/commandhost.h"

class DocumentCommands;

// Where the compile command shows its results.
class CompileResults
{
public:
    virtual ~CompileResults() = default;
    virtual void showScreenCount(int nbEcrans) = 0;    // TxtNbEcran
    virtual void showProgramSize(qint64 bytes) = 0;    // txtTailleFichier
};

struct CompileTiming
{
    double waitSeconds = 2.0;           // each of the two waits around the script's start
    double scriptLimitSeconds = 60.0;   // how much longer a slow script may take
};

inline const QString kScriptName = QStringLiteral("asm.bat");
inline const QString kScriptArgument = QStringLiteral("tmp");

// The compile command: saves the document, cuts its body into display lines,
// writes the Ion source, has asm.bat assemble it in the program folder and
// copies the two program files into the work folder under the document's
// base name, with the calculator name inside.
class CompileCommand
{
public:
    struct Platform
    {
        DocumentFields &fields;
        BusyState &busy;
        Messages &messages;
        CompileResults &results;
        ScriptProcess &script;
        Clock &clock;
    };

    CompileCommand(DocumentCommands &documents, const Platform &platform,
                   const QString &programFolder, CompileTiming timing = {});

    // Whether the program's strings hold the calculator's codes for the
    // characters (on by default) or the document's bytes as they are.
    void setCalculatorCharacters(bool on) { m_calculatorCharacters = on; }

    void run(); // MunCompillerIon

private:
    void compile(const QByteArray &calcName);
    void wait(double seconds);
    bool runScript();
    void collectOutput(const QString &suffix, const QByteArray &calcName);
    void fail(const QString &text);

    DocumentCommands &m_documents;
    Platform m_platform;
    QString m_programFolder;
    CompileTiming m_timing;
    bool m_calculatorCharacters = true;
};

namespace calcscreen { struct StandIns; }

// What the compile says about characters the calculator cannot draw, with
// what the programs show instead; empty when there were none.
QString standInsMessage(const calcscreen::StandIns &standIns);
