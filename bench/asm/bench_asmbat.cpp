// Times asm.bat on real sources of 100, 600 and 1000 display lines, made by
// the splitter and the generator, in a copy of the program folder. The editor
// collects the two files 2 seconds after starting the script, so this is the
// figure that matters. Run by hand: build/bench/asm/bench_asmbat [runs]

#include "asmfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray text(int lines, int width)
{
    QByteArrayList body;
    for (int i = 1; i <= lines; ++i)
        body << QByteArray("Line " + QByteArray::number(i)).leftJustified(width, '.', true);
    return body.join("\r\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::printf("%-6s %-6s %10s %10s  %s\n", "lines", "width", "median ms", "min ms", "asm.bat exit");
    for (int width : {12, 23}) {
        for (int lines : {100, 600, 1000}) {
            const AsmFolder folder;
            folder.generateSource("Bench", text(lines, width));
            std::vector<double> times;
            int exitCode = 0;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer clock;
                clock.start();
                exitCode = folder.runAsmBat().exitCode;
                times.push_back(clock.nsecsElapsed() / 1e6);
            }
            std::sort(times.begin(), times.end());
            std::printf("%-6d %-6d %10.1f %10.1f  %d\n", lines, width, times[times.size() / 2], times.front(), exitCode);
        }
    }
    return 0;
}
