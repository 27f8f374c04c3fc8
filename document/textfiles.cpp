#include "textfiles.h"

#include "fileerror.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

constexpr qsizetype kBufferSize = 256 * 1024;

// QByteArray::append goes through a general insert; lines are appended
// often enough for a plain copy to matter.
void appendBytes(QByteArray &to, const char *from, qsizetype count)
{
    const qsizetype size = to.size();
    to.resize(size + count);
    std::memcpy(to.data() + size, from, count);
}

QString describe(const QString &action, const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot %1 \"%2\": %3").arg(action, path, reason);
}

} // namespace

LineReader::LineReader(const QString &path)
    : m_path(path), m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(describe(QStringLiteral("open"), path, m_file->errorString()));
}

LineReader::~LineReader() = default;

bool LineReader::fill()
{
    if (m_eof)
        return false;
    m_buffer.resize(kBufferSize);
    const qint64 got = m_file->read(m_buffer.data(), kBufferSize);
    if (got < 0)
        throw FileError(describe(QStringLiteral("read"), m_path, m_file->errorString()));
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
        throw FileError(describe(QStringLiteral("read"), m_path,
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
        throw FileError(describe(QStringLiteral("write"), path, m_file->errorString()));
    m_buffer.resize(kBufferSize);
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
            throw FileError(describe(QStringLiteral("write"), m_path, m_file->errorString()));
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
        throw FileError(describe(QStringLiteral("write"), m_path, m_file->errorString()));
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
        throw FileError(describe(QStringLiteral("write"), m_path, m_file->errorString()));
}
