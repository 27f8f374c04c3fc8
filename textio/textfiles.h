#pragma once

#include "codepage.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <functional>
#include <memory>

class QFileDevice;

namespace textio { class Error; }

namespace textio {

// Lets the window repaint during long work: processes pending events, returns.
using YieldFn = std::function<void()>;

// Paths are a folder, the separator and a name, nothing more: a folder that
// already ends in a separator gets a second one.
inline const QString kPathSeparator = QStringLiteral("/");
inline QString joinPath(const QString &folder, const QString &name)
{
    return folder + kPathSeparator + name;
}

// How many bytes a LineReader reads, and a LineWriter gathers, at a time.
inline constexpr qsizetype kIoBufferSize = 256 * 1024;

// How to read a text file that may come from another program.
struct TextFormat
{
    Encoding encoding = Encoding::Windows1252;
    bool lfLineEnds = false;    // the file holds no CR at all: its lines end at LF
    bool byteOrderMark = false; // the file starts with one (always so in UTF-16)

    bool operator==(const TextFormat &other) const
    {
        return encoding == other.encoding && lfLineEnds == other.lfLineEnds
            && byteOrderMark == other.byteOrderMark;
    }
};

// Reads a text file line by line. A line ends at CR LF or at a CR alone; a
// line feed on its own is an ordinary character. The last line needs no line
// end, and the file is at its end when no byte follows the line just read.
// Only regular files are read: a folder, a device or a pipe is refused before
// it is opened, so that nothing waits on a pipe or reads without end.
class LineReader
{
public:
    explicit LineReader(const QString &path); // throws Error
    ~LineReader();

    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // Reads the whole file once, a buffer at a time, to choose how to read
    // it: as UTF-16 when it starts with a UTF-16 byte-order mark; as UTF-8
    // when it is valid UTF-8 and holds a multi-byte sequence (a byte-order
    // mark is one), otherwise as Windows-1252; with lines ending at LF when it
    // holds no CR at all (as editors on Linux write), otherwise by the rule
    // above. Then goes back to the start, past a byte-order mark, and reads
    // its lines by the chosen rule. The lines of a UTF-16 file come in UTF-8.
    // Call it before reading a line; `yield` runs every few megabytes.
    TextFormat detectFormat(const YieldFn &yield = {}); // throws Error

    // Makes reading a line longer than `bytes` throw an Error that names the
    // line; 0, the default, sets no limit. Set before detectFormat(), which
    // then finds such a line before any line is read.
    void setLineLimit(qsizetype bytes) { m_lineLimit = bytes; }

    bool atEnd();
    // Throws the error of reading past the end when the file is at its end.
    void expectLine();
    // Reads the next line into `line` (its capacity is reused). Reading when
    // the file is at its end throws Error, as does a failing read.
    void readLine(QByteArray &line);
    QByteArray readLine();

    QString path() const { return m_path; }
    qint64 lineNumber() const { return m_lineNumber; }

private:
    bool fill();
    TextFormat readUtf16();
    void checkLineLength(const QByteArray &line) const;
    Error lineTooLong(qint64 lineNumber) const;

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    qint64 m_lineNumber = 0;
    bool m_lfLineEnds = false;
    bool m_inMemory = false; // the whole file is in m_buffer
    qsizetype m_lineLimit = 0;
};

// Writes a text file through a buffer of its own, in one of two ways:
// - Replace (for the files a compile writes) writes a new file beside the
//   target and renames it over the target's name when finish() succeeds: a
//   symbolic link, a pipe or any other file standing at that name is replaced,
//   never written through, and a failure leaves what was there.
// - Scratch (for a compile's working files, temp.ett and tmp.z80) removes
//   whatever stands at the name (a link itself, never its target) and makes
//   a new file there. It is not atomic: a failed write removes the file,
//   and what stood there is gone either way. It spares the file system the
//   forced write-out that replacing a file by renaming costs (about 0.4 ms
//   a file on ext4), which is most of a small compile's own time.
// - Atomic (for documents) writes through a temporary file too, but keeps a
//   symbolic link and writes its target, as the user meant; where no
//   temporary file may be made (a writable file in a folder the user may not
//   write to), it writes the file in place instead.
class LineWriter
{
public:
    enum class Mode { Replace, Scratch, Atomic };

    explicit LineWriter(const QString &path, Mode mode = Mode::Replace); // throws Error
    ~LineWriter(); // without finish(): the write is dropped

    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void write(QByteArrayView bytes)
    {
        // Inline for the common case: the generator writes millions of pieces.
        if (m_used + bytes.size() <= m_buffer.size()) {
            std::memcpy(m_buffer.data() + m_used, bytes.data(), bytes.size());
            m_used += bytes.size();
            return;
        }
        writeThroughBuffer(bytes);
    }
    void writeLine(QByteArrayView line) // the line, then CR LF
    {
        write(line);
        write("\r\n");
    }
    void finish();                       // throws Error

private:
    void writeThroughBuffer(QByteArrayView bytes);
    void flush();

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_finished = false;
};

// Whole files as bytes. Each throws Error naming the file and the reason.
QByteArray readWholeFile(const QString &path);
// Written as LineWriter writes in `mode`: with Replace and Atomic a failed
// write leaves the old file.
void writeWholeFile(const QString &path, QByteArrayView bytes,
                    LineWriter::Mode mode = LineWriter::Mode::Replace);
// Copies in chunks to a new file at `to`, written as LineWriter writes in `mode`.
void copyFile(const QString &from, const QString &to, LineWriter::Mode mode = LineWriter::Mode::Replace);
// Removes the file at `path` (a link itself, not its target), if there is one.
void removeFile(const QString &path);

} // namespace textio
