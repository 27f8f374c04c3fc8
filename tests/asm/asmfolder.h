#pragma once

#include "compiler/iongenerator.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test: copies of asm.bat, ion.inc and
// ionasm from the build's program folder, in a fresh temporary folder.
class AsmFolder
{
public:
    AsmFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QByteArray read(const QString &name) const;
    void write(const QString &name, const QByteArray &bytes) const;
    bool exists(const QString &name) const;
    // The program inside the program file `name` (.83p or .8xp): the
    // variable's data without its length word; empty when it has none.
    QByteArray program(const QString &name) const;

    // Writes tmp.z80 the way the editor does: a document holding `body`
    // (lines separated by CR LF), cut by the splitter, then the generator.
    // Returns the display lines the splitter made.
    QList<QByteArray> generateSource(const QByteArray &programName, const QByteArray &body,
                                     StringCodes codes = {}) const;

    struct Result
    {
        int exitCode;
        QString errors; // standard error
    };
    // Runs asm.bat with `arguments`, from a current folder that is not this
    // one, in `environment` (by default ours).
    Result runAsmBat(const QStringList &arguments = {QStringLiteral("tmp")},
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;

private:
    QTemporaryDir m_dir;
};
