#pragma once

#include <QObject>
#include <QString>

#include <cstdlib>

// The child of `parent` (at any depth) that carries `name` as its object
// name: the windows name every control and action after the program's names
// for them (TxtCorps, MunCompillerIon, ...). A missing one ends the test run.
template <typename T>
T *named(const QObject *parent, const QString &name)
{
    T *child = parent->findChild<T *>(name);
    if (!child)
        qFatal("no child named %s of the expected type", qPrintable(name));
    return child;
}
