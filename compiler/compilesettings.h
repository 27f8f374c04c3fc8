#pragma once

#include <QSettings>
#include <QString>

// The choices the program keeps between runs, in ~/.config/ziza/ziza.conf
// ($XDG_CONFIG_HOME/ziza/ziza.conf): one place for the file and the keys, so
// that the window and the command line read the same values.
inline QSettings zizaSettings()
{
    return QSettings(QStringLiteral("ziza"), QStringLiteral("ziza"));
}

// Compile > Calculator characters: on unless the user turned it off.
inline const QString kCalculatorCharactersKey = QStringLiteral("compile/calculatorCharacters");
inline bool calculatorCharactersSetting()
{
    return zizaSettings().value(kCalculatorCharactersKey, true).toBool();
}
