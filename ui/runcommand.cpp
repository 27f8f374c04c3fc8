#include "runcommand.h"

#include "screenimage.h"

#include "emulator/keyscript.h"
#include "emulator/programfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

int runProgramFile(const RunRequest &request, QTextStream &out, QTextStream &err)
{
    const calcemu::ProgramFile file = calcemu::loadProgramFile(request.file);
    if (!file.error.isEmpty()) {
        err << "ziza: " << request.file << ": " << file.error << Qt::endl;
        return 1;
    }
    QDir screens(request.screensFolder);
    if (!request.screensFolder.isEmpty() && !screens.mkpath(QStringLiteral("."))) {
        err << "ziza: cannot make the folder \"" << request.screensFolder << "\"." << Qt::endl;
        return 1;
    }
    calcemu::Calculator calculator(file.model);
    calculator.setEventLog(false);
    if (!calculator.load(file.program)) {
        err << "ziza: " << request.file << ": " << calculator.fault() << Qt::endl;
        return 1;
    }
    out << request.file << ": " << calculator::facts(file.model).name << " program " << QString::fromLatin1(file.name)
        << Qt::endl;

    const QLocale c = QLocale::c();
    QString stretch = QStringLiteral("start");
    for (int waits = 0;; ++waits) {
        const calcemu::Calculator::State state = calculator.run();
        out << stretch << ": " << c.toString(calculator.tStatesSinceKey()) << " T-states, "
            << c.toString(calculator.instructionsSinceKey()) << " instructions, ";
        if (state == calcemu::Calculator::State::Ended) {
            out << "ended" << Qt::endl;
            return 0;
        }
        if (state != calcemu::Calculator::State::WaitingForKey) {
            out << "stopped" << Qt::endl;
            err << "ziza: " << request.file << ": " << calculator.fault() << Qt::endl;
            return 1;
        }
        out << "waits for a key";
        if (!request.screensFolder.isEmpty()) {
            const QString name = QStringLiteral("screen%1.png").arg(waits + 1);
            if (!screenImage(calculator.screen()).save(screens.filePath(name), "PNG")) {
                out << Qt::endl;
                err << "ziza: cannot write \"" << screens.filePath(name) << "\"." << Qt::endl;
                return 1;
            }
            out << " (" << name << ")";
        }
        out << Qt::endl;
        if (waits >= kMaxKeys) {
            err << "ziza: " << request.file << ": still waiting for a key after " << kMaxKeys << " keys." << Qt::endl;
            return 1;
        }
        const quint8 key = waits < request.keys.size() ? request.keys[waits] : calcemu::key::Clear;
        stretch = calcemu::keyNameOf(key);
        calculator.pressKey(key);
    }
}
