#include "textfiles.h"

#include "error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textio {
namespace {

constexpr int kBuffersPerYield = 64;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeMark[] = "\xFF\xFE";
constexpr char kUtf16BeMark[] = "\xFE\xFF";

// Writes all of `size` bytes. A short write (a disk that fills up part way)
// sets no error of its own; writing the rest makes the system say why.
bool writeAll(QFileDevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The length of the UTF-8 sequence that `lead` starts; 0 when `lead` cannot
// start one.
int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// How many bytes at the end of `bytes` start a UTF-8 sequence that goes on
// past it.
qsizetype unfinishedUtf8Tail(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= qMin<qsizetype>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) != 0x80)
            return utf8SequenceLength(byte) > back ? back : 0;
    }
    return 0;
}

bool hasHighByte(QByteArrayView bytes)
{
    unsigned char all = 0;
    for (char byte : bytes)
        all |= static_cast<unsigned char>(byte);
    return all & 0x80;
}

// Whether a file is valid UTF-8 and holds a byte above 0x7F, fed a buffer at
// a time; a sequence may be cut between two buffers.
class Utf8Check
{
public:
    void add(QByteArrayView bytes)
    {
        if (!m_valid)
            return;
        if (!m_unfinished.isEmpty()) {
            const qsizetype missing = utf8SequenceLength(m_unfinished[0]) - m_unfinished.size();
            const qsizetype taken = qMin(missing, bytes.size());
            m_unfinished += bytes.first(taken);
            bytes = bytes.sliced(taken);
            if (taken < missing)
                return;
            m_valid = QByteArrayView(m_unfinished).isValidUtf8();
            m_unfinished.clear();
        }
        const qsizetype tail = unfinishedUtf8Tail(bytes);
        const QByteArrayView whole = bytes.chopped(tail);
        m_valid = m_valid && whole.isValidUtf8();
        m_highByte = m_highByte || hasHighByte(bytes);
        m_unfinished = bytes.last(tail).toByteArray();
    }
    bool isValid() const { return m_valid && m_unfinished.isEmpty(); }
    bool isUtf8Text() const { return isValid() && m_highByte; }
    bool isSettled() const { return !m_valid; }

private:
    QByteArray m_unfinished;
    bool m_valid = true;
    bool m_highByte = false;
};

// The longest line of a file, fed a buffer at a time, for one line-end byte:
// the line and its number when it passes a limit.
class LineLengths
{
public:
    LineLengths(char lineEnd, qsizetype limit) : m_lineEnd(lineEnd), m_limit(limit) {}

    void add(QByteArrayView bytes)
    {
        qsizetype start = 0;
        while (start < bytes.size()) {
            const qsizetype end = bytes.indexOf(m_lineEnd, start);
            m_run += (end < 0 ? bytes.size() : end) - start;
            if (m_run > m_limit && m_tooLong == 0)
                m_tooLong = m_line;
            if (end < 0)
                return;
            m_run = 0;
            ++m_line;
            start = end + 1;
        }
    }
    qint64 firstTooLong() const { return m_tooLong; } // 0: none

private:
    char m_lineEnd;
    qsizetype m_limit;
    qsizetype m_run = 0;
    qint64 m_line = 1;
    qint64 m_tooLong = 0;
};

// QByteArray::append goes through a general insert; lines are appended
// often enough for a plain copy to matter.
void appendBytes(QByteArray &to, const char *from, qsizetype count)
{
    const qsizetype size = to.size();
    to.resize(size + count);
    std::memcpy(to.data() + size, from, count);
}

} // namespace

LineReader::LineReader(const QString &path)
    : m_path(path), m_file(std::make_unique<QFile>(path))
{
    // Opening a pipe waits for a writer, and a device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        throw Error(describe(QStringLiteral("open"), path,
                             info.isDir() ? QStringLiteral("it is a folder, not a file")
                                          : QStringLiteral("it is not a regular file (a device "
                                                           "or a pipe, for instance)")));
    }
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(describe(QStringLiteral("open"), path, m_file->errorString()));
}

LineReader::~LineReader() = default;

bool LineReader::fill()
{
    if (m_eof || m_inMemory) {
        m_eof = true;
        return false;
    }
    m_buffer.resize(kIoBufferSize);
    const qint64 got = m_file->read(m_buffer.data(), kIoBufferSize);
    if (got < 0)
        throw Error(describe(QStringLiteral("read"), m_path, m_file->errorString()));
    m_buffer.resize(got);
    m_pos = 0;
    m_eof = (got == 0);
    return !m_eof;
}

TextFormat LineReader::detectFormat(const YieldFn &yield)
{
    bool carriageReturn = false;
    bool byteOrderMark = false;
    Utf8Check utf8;
    // With a line limit, the longest line is found here, before any is read.
    LineLengths crLines('\r', m_lineLimit);
    LineLengths lfLines('\n', m_lineLimit);
    for (int buffers = 1; fill(); ++buffers) {
        if (buffers == 1) {
            if (m_buffer.startsWith(kUtf16LeMark) || m_buffer.startsWith(kUtf16BeMark))
                return readUtf16();
            byteOrderMark = m_buffer.startsWith(kByteOrderMark);
        }
        carriageReturn = carriageReturn || m_buffer.contains('\r');
        utf8.add(m_buffer);
        if (m_lineLimit > 0) {
            crLines.add(m_buffer);
            lfLines.add(m_buffer);
        }
        // Windows-1252 with a CR: nothing further can change the choice.
        if (carriageReturn && utf8.isSettled() && m_lineLimit == 0)
            break;
        if (buffers % kBuffersPerYield == 0 && yield)
            yield();
    }

    TextFormat format;
    format.encoding = utf8.isUtf8Text() ? Encoding::Utf8 : Encoding::Windows1252;
    format.lfLineEnds = !carriageReturn;
    const qint64 tooLong = (carriageReturn ? crLines : lfLines).firstTooLong();
    if (tooLong > 0) {
        throw lineTooLong(tooLong);
    }
    format.byteOrderMark = byteOrderMark && format.encoding == Encoding::Utf8;

    if (!m_file->seek(0))
        throw Error(describe(QStringLiteral("read"), m_path, m_file->errorString()));
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
    m_lineNumber = 0;
    m_lfLineEnds = format.lfLineEnds;
    if (format.byteOrderMark && fill())
        m_pos = 3;
    return format;
}

// A UTF-16 file is read whole and its lines handed over in UTF-8: its line
// ends are two-byte characters, which the byte-wise line rule cannot see.
TextFormat LineReader::readUtf16()
{
    TextFormat format;
    format.encoding = m_buffer.startsWith(kUtf16LeMark) ? Encoding::Utf16LE : Encoding::Utf16BE;
    format.byteOrderMark = true;
    QByteArray bytes = m_buffer;
    while (fill())
        bytes += m_buffer;
    QStringDecoder decoder(format.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                : QStringConverter::Utf16BE);
    const QString text = decoder(QByteArrayView(bytes).sliced(2));
    if (decoder.hasError() || bytes.size() % 2 != 0) {
        throw Error(describe(QStringLiteral("read"), m_path,
                             QStringLiteral("it starts as UTF-16 text but is not valid UTF-16")));
    }
    format.lfLineEnds = !text.contains(u'\r');
    m_buffer = text.toUtf8();
    m_pos = 0;
    m_inMemory = true;
    m_eof = false;
    m_lineNumber = 0;
    m_lfLineEnds = format.lfLineEnds;
    return format;
}

bool LineReader::atEnd()
{
    return m_pos == m_buffer.size() && !fill();
}

Error LineReader::lineTooLong(qint64 lineNumber) const
{
    return Error(describe(QStringLiteral("read"), m_path,
                          QStringLiteral("line %1 is longer than %2 MB; a text with such a line "
                                         "cannot be edited here")
                              .arg(lineNumber)
                              .arg(m_lineLimit / (1024 * 1024))));
}

void LineReader::checkLineLength(const QByteArray &line) const
{
    if (m_lineLimit > 0 && line.size() > m_lineLimit)
        throw lineTooLong(m_lineNumber);
}

void LineReader::expectLine()
{
    if (atEnd()) {
        throw Error(describe(QStringLiteral("read"), m_path,
                             QStringLiteral("the file ends after line %1").arg(m_lineNumber)));
    }
}

void LineReader::readLine(QByteArray &line)
{
    expectLine();
    ++m_lineNumber;
    line.resize(0);
    for (;;) {
        if (m_pos == m_buffer.size() && !fill())
            return; // last line, no line end
        const char *start = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        const char lineEnd = m_lfLineEnds ? '\n' : '\r';
        const auto *end = static_cast<const char *>(std::memchr(start, lineEnd, available));
        if (!end) {
            appendBytes(line, start, available);
            m_pos = m_buffer.size();
            checkLineLength(line);
            continue;
        }
        appendBytes(line, start, end - start);
        checkLineLength(line);
        m_pos += (end - start) + 1;
        if (m_lfLineEnds)
            return;
        if (m_pos == m_buffer.size())
            fill();
        if (m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
            ++m_pos;
        return;
    }
}

QByteArray LineReader::readLine()
{
    QByteArray line;
    readLine(line);
    return line;
}

namespace {

// A compile's file, opened for writing without writing through anything that
// stood at its name. Replace writes a new file beside `target` and renames
// it over the name in commit(); Scratch removes what stood there and makes
// the file at the name itself.
class CompileFile : public QFile
{
public:
    CompileFile(const QString &target, LineWriter::Mode mode) : m_target(target), m_mode(mode) {}
    ~CompileFile() override { cancel(); }

    bool openNew()
    {
        const int fd = m_mode == LineWriter::Mode::Scratch ? createAtName() : createBeside();
        if (fd < 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    }

    bool commit()
    {
        const bool written = flush() && error() == QFileDevice::NoError;
        close();
        if (!written)
            return false;
        if (m_mode == LineWriter::Mode::Replace
            && ::rename(m_temporary.constData(), QFile::encodeName(m_target).constData()) != 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_temporary.clear();
        return true;
    }

    // Drops the write: the new file goes, and with Replace what was there stays.
    void cancel()
    {
        if (isOpen())
            close();
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
        m_temporary.clear();
    }

private:
    int createBeside()
    {
        const QFileInfo info(m_target);
        QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.")
                                               + info.fileName() + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return fd;
        // mkstemp makes the file private; give it what a new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        m_temporary = pattern;
        return fd;
    }

    // O_EXCL refuses whatever another process puts at the name between the
    // removal and the creation, a link included; a few tries get past that.
    int createAtName()
    {
        const QByteArray name = QFile::encodeName(m_target);
        int fd = -1;
        for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
            if (::unlink(name.constData()) != 0 && errno != ENOENT)
                return -1;
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return -1;
        }
        if (fd >= 0)
            m_temporary = name;
        return fd;
    }

    QString m_target;
    LineWriter::Mode m_mode;
    QByteArray m_temporary; // the file to remove when the write is dropped
};

std::unique_ptr<QFileDevice> openForWriting(const QString &path, LineWriter::Mode mode)
{
    if (mode != LineWriter::Mode::Atomic) {
        auto file = std::make_unique<CompileFile>(path, mode);
        if (!file->openNew())
            throw Error(describe(QStringLiteral("write"), path, file->errorString()));
        return file;
    }
    auto saveFile = std::make_unique<QSaveFile>(path);
    saveFile->setDirectWriteFallback(true);
    if (!saveFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(describe(QStringLiteral("write"), path, saveFile->errorString()));
    return saveFile;
}

// Ends the write of a file from openForWriting(): true when the target now
// holds everything written.
bool commitWrite(QFileDevice &file)
{
    if (auto *saveFile = qobject_cast<QSaveFile *>(&file))
        return saveFile->commit();
    return static_cast<CompileFile &>(file).commit();
}

void cancelWrite(QFileDevice &file)
{
    if (auto *saveFile = qobject_cast<QSaveFile *>(&file))
        saveFile->cancelWriting();
    else
        static_cast<CompileFile &>(file).cancel();
}

} // namespace

LineWriter::LineWriter(const QString &path, Mode mode)
    : m_path(path), m_file(openForWriting(path, mode))
{
    m_buffer.resize(kIoBufferSize);
}

LineWriter::~LineWriter()
{
    if (!m_finished)
        cancelWrite(*m_file);
}

void LineWriter::writeThroughBuffer(QByteArrayView bytes)
{
    flush();
    if (bytes.size() >= m_buffer.size()) {
        if (!writeAll(*m_file, bytes.data(), bytes.size()))
            throw Error(describe(QStringLiteral("write"), m_path, m_file->errorString()));
        return;
    }
    std::memcpy(m_buffer.data(), bytes.data(), bytes.size());
    m_used = bytes.size();
}

void LineWriter::flush()
{
    if (m_used == 0)
        return;
    if (!writeAll(*m_file, m_buffer.constData(), m_used))
        throw Error(describe(QStringLiteral("write"), m_path, m_file->errorString()));
    m_used = 0;
}

void LineWriter::finish()
{
    flush();
    m_finished = true;
    if (!commitWrite(*m_file))
        throw Error(describe(QStringLiteral("write"), m_path, m_file->errorString()));
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(describe(QStringLiteral("read"), path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(describe(QStringLiteral("read"), path, file.errorString()));
    return bytes;
}

void writeWholeFile(const QString &path, QByteArrayView bytes, LineWriter::Mode mode)
{
    LineWriter writer(path, mode);
    writer.write(bytes);
    writer.finish();
}

void copyFile(const QString &from, const QString &to, LineWriter::Mode mode)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(describe(QStringLiteral("read"), from, in.errorString()));
    LineWriter out(to, mode);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        out.write(chunk);
    if (in.error() != QFileDevice::NoError)
        throw Error(describe(QStringLiteral("read"), from, in.errorString()));
    out.finish();
}

void removeFile(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace textio
