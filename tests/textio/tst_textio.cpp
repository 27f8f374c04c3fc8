// Text I/O shared by the editor and the assembler: the line rule, the code
// page, the calculator-name rule, and writes that fail part way.

#include "filesizelimit.h"
#include "testfiles.h"
#include "textio/calcname.h"
#include "textio/codepage.h"
#include "textio/error.h"
#include "textio/filelock.h"
#include "textio/textfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using textio::kIoBufferSize;

class TestTextIo : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void readsLinesByTheLineRule_data();
    void readsLinesByTheLineRule();
    void codePageKeepsEveryByte();
    void codePageCountsWhatItCannotHold();
    void calculatorNames_data();
    void calculatorNames();
    void writeThatFailsPartWay_data();
    void writeThatFailsPartWay();
    void fileLockTakesTurns();

private:
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextIo::readsLinesByTheLineRule_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"};
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"};
    QTest::newRow("LF alone is a character") << QByteArray("a\nb\n") << QByteArrayList{"a\nb\n"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QByteArrayList{"a", "b"};
    QTest::newRow("CR LF CR LF at the end") << QByteArray("a\r\n\r\n") << QByteArrayList{"a", ""};
    QTest::newRow("LF CR is a character then an end") << QByteArray("a\n\rb") << QByteArrayList{"a\n", "b"};
    QTest::newRow("byte-order mark stays") << QByteArray("\xEF\xBB\xBFx\r\n") << QByteArrayList{"\xEF\xBB\xBFx"};

    // The reader takes the file a buffer at a time; a line end or a line
    // may straddle two of them.
    const QByteArray fill(kIoBufferSize - 1, 'a');
    QTest::newRow("CR at the end of a buffer, its LF at the start of the next")
        << fill + "\r\nb" << QByteArrayList{fill, "b"};
    QTest::newRow("CR alone at the end of a buffer") << fill + "\rb" << QByteArrayList{fill, "b"};
    QTest::newRow("CR as the file's last byte, at the end of a buffer") << fill + "\r" << QByteArrayList{fill};
    QTest::newRow("LF alone at the start of a buffer") << fill + "x\nb" << QByteArrayList{fill + "x\nb"};
    const QByteArray longLine = QByteArray("0123456789").repeated(kIoBufferSize / 4);
    QTest::newRow("a line longer than two buffers")
        << "first\r\n" + longLine + "\r\nlast" << QByteArrayList{"first", longLine, "last"};
}

void TestTextIo::readsLinesByTheLineRule()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, lines);
    writeBytes(path("lines.txt"), file);
    textio::LineReader reader(path("lines.txt"));
    QByteArrayList read;
    while (!reader.atEnd())
        read << reader.readLine();
    QCOMPARE(read.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(read[i] == lines[i], qPrintable(QStringLiteral("line %1 differs").arg(i + 1)));
    QCOMPARE(reader.lineNumber(), qint64(lines.size()));
}

void TestTextIo::codePageKeepsEveryByte()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = textio::decodeText(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x81), QChar(0x81));
    qsizetype replaced = -1;
    QCOMPARE(textio::encodeText(text, &replaced), all);
    QCOMPARE(replaced, 0);
}

void TestTextIo::codePageCountsWhatItCannotHold()
{
    qsizetype replaced = 0;
    const QString text = QStringLiteral("a\u4E2D\U0001F600é\u0080");
    QCOMPARE(textio::encodeText(text, &replaced), QByteArray("a??\xE9?"));
    QCOMPARE(replaced, 3);
}

void TestTextIo::calculatorNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::newRow("letters") << "NOTITLE" << QString();
    QTest::newRow("letters and digits") << "A1B2C3D4" << QString();
    QTest::newRow("empty") << "" << "is empty";
    QTest::newRow("starts with a digit") << "1ABC" << "must start with a letter";
    QTest::newRow("blank") << "MY TEXT" << "may hold only";
    QTest::newRow("lower case") << "story" << "must start with a letter";
    QTest::newRow("accented") << "CAFÉ" << "may hold only";
    QTest::newRow("too long") << "ABCDEFGHI" << "longer than 8";
}

void TestTextIo::calculatorNames()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    try {
        textio::checkCalculatorName(name);
        QVERIFY2(problem.isEmpty(), "accepted");
    } catch (const textio::Error &error) {
        QVERIFY2(!problem.isEmpty() && error.message().contains(problem), qPrintable(error.message()));
    }
}

void TestTextIo::writeThatFailsPartWay_data()
{
    using Write = std::function<void(const QString &path, const QByteArray &bytes)>;
    QTest::addColumn<Write>("write");
    QTest::addColumn<bool>("keepsTheOldFile"); // otherwise nothing is left at the name
    QTest::newRow("line writer, atomic") << Write([](const QString &path, const QByteArray &bytes) {
        textio::LineWriter writer(path, textio::LineWriter::Mode::Atomic);
        for (qsizetype at = 0; at < bytes.size(); at += 1000)
            writer.writeLine(bytes.mid(at, 998));
        writer.finish();
    }) << true;
    QTest::newRow("line writer, replace") << Write([](const QString &path, const QByteArray &bytes) {
        textio::LineWriter writer(path);
        writer.write(bytes);
        writer.finish();
    }) << true;
    QTest::newRow("line writer, scratch") << Write([](const QString &path, const QByteArray &bytes) {
        textio::LineWriter writer(path, textio::LineWriter::Mode::Scratch);
        writer.write(bytes);
        writer.finish();
    }) << false;
    QTest::newRow("whole file") << Write([](const QString &path, const QByteArray &bytes) {
        textio::writeWholeFile(path, bytes);
    }) << true;
    QTest::newRow("copy") << Write([](const QString &path, const QByteArray &) {
        textio::copyFile(QFileInfo(path).dir().filePath(QStringLiteral("source.bin")), path);
    }) << true;
}

void TestTextIo::writeThatFailsPartWay()
{
    using Write = std::function<void(const QString &path, const QByteArray &bytes)>;
    QFETCH(Write, write);
    QFETCH(bool, keepsTheOldFile);
    const QByteArray old = "the old file\r\n";
    const QByteArray large = QByteArray("0123456789").repeated(100 * 1000); // 1 MB
    writeBytes(path("target.txt"), old);
    writeBytes(path("source.bin"), large); // what the copy copies
    try {
        const FileSizeLimit limit(100 * 1000);
        QVERIFY(limit.active());
        write(path("target.txt"), large);
        QFAIL("the failed write went unnoticed");
    } catch (const textio::Error &error) {
        // The system's reason, not "Unknown error": a write cut short sets none.
        QVERIFY2(error.message().contains(path("target.txt") + "\": File too large"),
                 qPrintable(error.message()));
    }
    QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("source.bin"));
    if (keepsTheOldFile) {
        QCOMPARE(readBytes(path("target.txt")), old);
        QCOMPARE(left, QStringList{"target.txt"}); // no temporary file stays
    } else {
        QCOMPARE(left, QStringList()); // no part of a file
    }
}

void TestTextIo::fileLockTakesTurns()
{
    const QString name = path(".lock");
    {
        textio::FileLock first(name);
        QCOMPARE(first.tryLock(), textio::FileLock::Result::Locked);
        textio::FileLock second(name); // another open file, as another process has
        QCOMPARE(second.tryLock(), textio::FileLock::Result::Busy);
    }
    QVERIFY2(!QFileInfo::exists(name), "the lock file outlived its holder");
    textio::FileLock again(name);
    QCOMPARE(again.tryLock(), textio::FileLock::Result::Locked);

    // A link at the lock's name is not followed.
    const QString other = path("other.lock");
    writeBytes(path("precious.txt"), "precious");
    QVERIFY(QFile::link(path("precious.txt"), other));
    textio::FileLock throughLink(other);
    QCOMPARE(throughLink.tryLock(), textio::FileLock::Result::Failed);
    QVERIFY(!throughLink.errorString().isEmpty());
    QCOMPARE(readBytes(path("precious.txt")), QByteArray("precious"));
}

QTEST_GUILESS_MAIN(TestTextIo)
#include "tst_textio.moc"
