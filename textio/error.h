#pragma once

#include <QString>

#include <stdexcept>

namespace textio {

// Where a line of source came from, for error messages: "tmp.z80:12".
struct SourcePlace
{
    QString file; // as shown to the user: the name given on the command line or in #include
    int line = 0;

    QString text() const { return line > 0 ? file + ':' + QString::number(line) : file; }
};

// A file could not be read or written, or what it holds is unusable. The
// message names the file (or the source line) and the reason, ready to be
// shown to the user as it stands.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    // "file:line: what"
    Error(const SourcePlace &place, const QString &what)
        : Error(place.text() + QStringLiteral(": ") + what) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

// "Cannot <action> "<path>": <reason>", the wording of every file failure.
QString describe(const QString &action, const QString &path, const QString &reason);

} // namespace textio
