#pragma once

#include <QString>

#include <stdexcept>

// Where a line of source came from, for error messages: "tmp.z80:12".
struct SourcePlace
{
    QString file; // as shown to the user: the name given on the command line or in #include
    int line = 0;

    QString text() const { return line > 0 ? file + ':' + QString::number(line) : file; }
};

// A fault in the source or in the run. The message reads "file:line: what".
class AsmError : public std::runtime_error
{
public:
    AsmError(const SourcePlace &place, const QString &what)
        : AsmError(place.text() + QStringLiteral(": ") + what) {}
    explicit AsmError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
