// ionasm BASE: assembles BASE.z80 of the current folder into BASE.83p for the
// TI-83 and BASE.8xp for the TI-83 Plus. Exits 0 only when both are written.

#include "ionbuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].isEmpty() || args[1].startsWith('-')) {
        say(QStringLiteral("usage: ionasm NAME  (assembles NAME.z80 into NAME.83p and NAME.8xp)"));
        return 2;
    }
    const QString base = args[1];
    tifiles_library_init();

    QStringList messages;
    int failures = 0;
    for (const ionasm::CalcTarget *target : {&ionasm::kTi83, &ionasm::kTi83Plus}) {
        try {
            ionasm::buildProgramFile(QDir::currentPath(), base, *target);
        } catch (const textio::Error &e) {
            ++failures;
            if (!messages.contains(e.message())) // a fault of the source shows once, not per model
                messages << e.message();
            messages << QStringLiteral("%1.%2 not written (%3)")
                            .arg(base, QLatin1String(target->extension), QLatin1String(target->modelName));
        }
    }
    for (const QString &m : messages)
        say(m);
    tifiles_library_exit();
    return failures == 0 ? 0 : 1;
}
