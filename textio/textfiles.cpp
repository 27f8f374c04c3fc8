#include "textfiles.h"

#include "error.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace textio {
namespace {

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

bool LineReader::atEnd()
{
    return m_pos == m_buffer.size() && !fill();
}

void LineReader::readLine(QByteArray &line)
{
    if (atEnd()) {
        throw Error(describe(QStringLiteral("read"), m_path,
                             QStringLiteral("the file ends after line %1").arg(m_lineNumber)));
    }
    ++m_lineNumber;
    line.resize(0);
    for (;;) {
        if (m_pos == m_buffer.size() && !fill())
            return; // last line, no line end
        const char *start = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        const auto *cr = static_cast<const char *>(std::memchr(start, '\r', available));
        if (!cr) {
            appendBytes(line, start, available);
            m_pos = m_buffer.size();
            continue;
        }
        appendBytes(line, start, cr - start);
        m_pos += (cr - start) + 1;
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
    if (mode == Mode::Atomic)
        m_file = std::make_unique<QSaveFile>(path);
    else
        m_file = std::make_unique<QFile>(path);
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
        if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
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
    if (m_file->write(m_buffer.constData(), m_used) != m_used)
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
    bool ok = file->open(QIODevice::WriteOnly) && file->write(bytes.data(), bytes.size()) == bytes.size();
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
    if (!out.open(QIODevice::WriteOnly))
        throw Error(describe(QStringLiteral("write"), to, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            throw Error(describe(QStringLiteral("write"), to, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        throw Error(describe(QStringLiteral("read"), from, in.errorString()));
    if (!out.commit())
        throw Error(describe(QStringLiteral("write"), to, out.errorString()));
}

} // namespace textio
