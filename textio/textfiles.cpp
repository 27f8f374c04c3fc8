#include "textfiles.h"

#include "error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace textio {
namespace {

constexpr int kBuffersPerYield = 64;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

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
    if (m_eof)
        return false;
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
    for (int buffers = 1; fill(); ++buffers) {
        if (buffers == 1)
            byteOrderMark = m_buffer.startsWith(kByteOrderMark);
        carriageReturn = carriageReturn || m_buffer.contains('\r');
        utf8.add(m_buffer);
        // Windows-1252 with a CR: nothing further can change the choice.
        if (carriageReturn && utf8.isSettled())
            break;
        if (buffers % kBuffersPerYield == 0 && yield)
            yield();
    }

    TextFormat format;
    format.encoding = utf8.isUtf8Text() ? Encoding::Utf8 : Encoding::Windows1252;
    format.lfLineEnds = !carriageReturn;

    if (!m_file->seek(0))
        throw Error(describe(QStringLiteral("read"), m_path, m_file->errorString()));
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
    m_lineNumber = 0;
    m_lfLineEnds = format.lfLineEnds;
    if (byteOrderMark && format.encoding == Encoding::Utf8 && fill())
        m_pos = 3;
    return format;
}

bool LineReader::atEnd()
{
    return m_pos == m_buffer.size() && !fill();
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
            continue;
        }
        appendBytes(line, start, end - start);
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

LineWriter::LineWriter(const QString &path, Mode mode)
    : m_path(path)
{
    if (mode == Mode::Atomic) {
        auto saveFile = std::make_unique<QSaveFile>(path);
        saveFile->setDirectWriteFallback(true);
        m_file = std::move(saveFile);
    } else {
        m_file = std::make_unique<QFile>(path);
    }
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(describe(QStringLiteral("write"), path, m_file->errorString()));
    m_buffer.resize(kIoBufferSize);
}

LineWriter::~LineWriter()
{
    if (m_finished)
        return;
    // A QSaveFile drops its temporary file when destroyed without commit().
    if (auto *saveFile = qobject_cast<QSaveFile *>(m_file.get()))
        saveFile->cancelWriting();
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
    bool ok = true;
    if (auto *saveFile = qobject_cast<QSaveFile *>(m_file.get())) {
        ok = saveFile->commit();
    } else {
        auto *file = static_cast<QFile *>(m_file.get());
        ok = file->flush() && file->error() == QFileDevice::NoError;
        file->close();
    }
    m_finished = true;
    if (!ok)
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
    std::unique_ptr<QFileDevice> file;
    if (mode == LineWriter::Mode::Atomic)
        file = std::make_unique<QSaveFile>(path);
    else
        file = std::make_unique<QFile>(path);
    bool ok = file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)
              && writeAll(*file, bytes.data(), bytes.size());
    if (auto *saveFile = qobject_cast<QSaveFile *>(file.get()))
        ok = ok && saveFile->commit();
    else
        ok = ok && file->flush();
    if (!ok)
        throw Error(describe(QStringLiteral("write"), path, file->errorString()));
}

void copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(describe(QStringLiteral("read"), from, in.errorString()));
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(describe(QStringLiteral("write"), to, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (!writeAll(out, chunk.constData(), chunk.size()))
            throw Error(describe(QStringLiteral("write"), to, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        throw Error(describe(QStringLiteral("read"), from, in.errorString()));
    if (!out.commit())
        throw Error(describe(QStringLiteral("write"), to, out.errorString()));
}

} // namespace textio
