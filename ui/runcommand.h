#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// ziza --run FILE [--keys right,down,...] [--screens DIR]: runs a program file
// on the virtual calculator of its model without a window. At each key wait
// it saves the screen as DIR/screenN.png (DIR made if missing) and gives the
// next key of `keys`, then CLEAR again and again once they run out (at most
// kMaxKeys keys in all). One line per key wait and at the end on `out`: the
// key that started that stretch, its T-states and instructions, and how it
// ended. Returns 0 when the program ended, 1 otherwise (with the reason on
// `err`).
struct RunRequest
{
    QString file;
    QList<quint8> keys;   // _GetKey codes
    QString screensFolder; // empty: no images
};

constexpr int kMaxKeys = 10'000;

int runProgramFile(const RunRequest &request, QTextStream &out, QTextStream &err);
