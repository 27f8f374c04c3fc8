// ionasm BASE: assembles BASE.z80 of the current folder into BASE.83p for the
// TI-83 and BASE.8xp for the TI-83 Plus. Exits 0 only when both are written.

#include "exitguard.h"
#include "ionbuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    ionasm::exitguard::installSignalHandlers();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].isEmpty() || args[1].startsWith('-')) {
        say(QStringLiteral("usage: ionasm NAME  (assembles NAME.z80 into NAME.83p and NAME.8xp)"));
        return 2;
    }
    tifiles_library_init();
    QStringList messages;
    try {
        messages = ionasm::buildProgramFiles(QDir::currentPath(), args[1]);
    } catch (const std::exception &e) {
        // Out of memory or a like fault of this machine: whatever was under
        // way has been undone on the way here.
        messages << QStringLiteral("ionasm: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    for (const QString &m : messages)
        say(m);
    tifiles_library_exit();
    return messages.isEmpty() ? 0 : 1;
}
