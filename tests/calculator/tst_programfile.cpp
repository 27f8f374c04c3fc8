// The checked reader of program files that stands before every send: sound
// files of both models, and damaged or foreign files, the fuzzed ones
// included, each refused with what is wrong.

#include "testfiles.h"
#include "calculator/programfile.h"

#include <QRandomGenerator>
#include <QTest>

using calculator::Model;
using calculator::readProgramFile;

// Every file comes from programFile or is a hand-damaged copy of one, and each slot checks what
// readProgramFile returns: the model, name and program for a sound file, or a problem text for a
// refused one.
class TestProgramFile : public QObject
{
    Q_OBJECT

private slots:
    void soundFiles_data();
    void soundFiles();
    void refusedFiles_data();
    void refusedFiles();
    void fuzzedFilesNeverCrash();
    void ionDescriptions_data();
    void ionDescriptions();
};

void TestProgramFile::soundFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Model>("model");
    // programFile's first argument picks the model (false for the TI83, true for the TI83Plus);
    // its optional fourth argument sets the type byte.
    QTest::newRow("TI-83, protected program") << programFile(false, "STORY", "\xC9") << Model::TI83;
    QTest::newRow("TI-83 Plus, program") << programFile(true, "READER", "\xBB\x6D\xC9", 0x05) << Model::TI83Plus;
    // A name that fills all eight letters is still accepted.
    QTest::newRow("name of eight letters") << programFile(true, "ABCDEFGH", "x") << Model::TI83Plus;
}

void TestProgramFile::soundFiles()
{
    QFETCH(QByteArray, file);
    const calculator::ProgramFile read = readProgramFile(file);
    QVERIFY2(read.isProgram(), qPrintable(read.problem));
    QTEST(read.model, "model");
    // The program body lies at the very end of the file, just before the two checksum bytes.
    QCOMPARE(read.program, file.mid(file.size() - 2 - read.program.size(), read.program.size()));
    // The name comes back without its NUL padding.
    QVERIFY(!read.name.isEmpty() && !read.name.contains('\0'));
}

void TestProgramFile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");
    const QByteArray sound = programFile(true, "A", "xyz");
    QByteArray checksum = sound;
    // Size − 3 is the last program byte before the two-byte checksum, so only the checksum stops
    // matching.
    checksum[checksum.size() - 3] = 'Q';
    QByteArray twoLengths = sound;
    twoLengths[0x37 + 2 + 13] = 9; // the variable's second length word
    QByteArray twoVariables = programFile(true, "A", "xyz");
    {
        // The same entry twice, with the header's length and the checksum to match.
        const QByteArray entry = twoVariables.mid(0x37, twoVariables.size() - 0x37 - 2);
        QByteArray data = entry + entry;
        // The header is kept up to 0x35; the new data length is then written as a little-endian
        // word at 0x35 and 0x36.
        twoVariables = twoVariables.left(0x35);
        twoVariables += char(data.size() & 0xFF);
        twoVariables += char(data.size() >> 8);
        twoVariables += data;
        // The checksum is the sum of the data bytes, stored as its low 16 bits, little-endian.
        int sum = 0;
        for (char byte : data)
            sum += quint8(byte);
        twoVariables += char(sum & 0xFF);
        twoVariables += char((sum >> 8) & 0xFF);
    }
    QTest::newRow("empty") << QByteArray() << "too short";
    QTest::newRow("a text") << QByteArray(100, 'a') << "not a TI-83 or TI-83 Plus file";
    // Both removing bytes and adding them leave the file at a size other than the one its header
    // gives.
    QTest::newRow("cut short") << sound.left(sound.size() - 5) << "does not match its header";
    QTest::newRow("bytes added") << sound + "junk" << "does not match its header";
    QTest::newRow("wrong checksum") << checksum << "checksum";
    QTest::newRow("two lengths differ") << twoLengths << "checksum"; // the checksum sees it first
    QTest::newRow("two variables") << twoVariables << "2 variables";
    // Nine zero bytes with type byte 0x00 are refused by the variable's type, not by its layout.
    QTest::newRow("a real number") << programFile(false, "X", QByteArray(9, '\0'), 0x00) << "a real number";
    QTest::newRow("an AppVar") << programFile(true, "NOTES", "hello", 0x15) << "application variable";
}

void TestProgramFile::refusedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    const calculator::ProgramFile read = readProgramFile(file);
    QVERIFY(!read.isProgram());
    QVERIFY2(read.problem.contains(problem), qPrintable(read.problem));
}

void TestProgramFile::fuzzedFilesNeverCrash()
{
    // Sound files with bytes changed, cut or added at random: the reader
    // must answer every one, and what it takes for a program must add up.
    QRandomGenerator random(1983);
    const QByteArray seeds[] = {programFile(false, "STORY", QByteArray(300, '\x21')),
                                programFile(true, "READER", "\xBB\x6D\xC9" + QByteArray(40, 'z'), 0x05)};
    int taken = 0;
    constexpr int kInputs = 20000;
    for (int i = 0; i < kInputs; ++i) {
        QByteArray file = seeds[i % 2];
        // Each input takes 1 to 4 changes, applied one after another.
        const int changes = 1 + int(random.bounded(4));
        for (int c = 0; c < changes; ++c) {
            // at is below the current size, so every write and insert below stays inside the file.
            const int at = int(random.bounded(quint32(file.size())));
            switch (random.bounded(4)) {
            case 0: file[at] = char(random.bounded(256)); break;
            case 1: file.truncate(at); break;
            case 2: file.insert(at, char(random.bounded(256))); break;
            // qMin keeps at in range and aims at offsets up to 0x36, where the header's length
            // word ends.
            default: file[qMin<qsizetype>(at, 0x36)] = char(random.bounded(256)); break; // the header's lengths
            }
            // Truncation at 0 can empty the file, and an empty file can take no further change at
            // a position.
            if (file.isEmpty())
                break;
        }
        const calculator::ProgramFile read = readProgramFile(file);
        if (read.isProgram()) {
            ++taken;
            // A file taken as a program holds at least two program bytes, and they must come from
            // inside the file, not past its end.
            QVERIFY(read.program.size() >= 2 && read.program.size() < file.size());
        } else {
            // Every refusal must carry a reason.
            QVERIFY(!read.problem.isEmpty());
        }
    }
    qInfo("%d fuzzed files read, %d taken as programs, no crash", kInputs, taken);
}

void TestProgramFile::ionDescriptions_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("description");
    // The explicit length keeps the NUL and the bytes after it, where a C string would stop.
    const QByteArray ion("\xC9\x30\x0CMy story 2/3\0code", 18);
    QTest::newRow("TI-83") << programFile(false, "STORY2", ion) << QByteArray("My story 2/3");
    QTest::newRow("TI-83 Plus, after its token") << programFile(true, "STORY2", "\xBB\x6D" + ion)
                                                 << QByteArray("My story 2/3");
    // 0x18 where 0x30 was expected breaks the pattern the reader looks for, so no description is
    // found.
    QTest::newRow("no ret and jr nc: not for Ion") << programFile(false, "STORY", "\xC9\x18\x02Hi\0")
                                                   << QByteArray();
    QTest::newRow("no zero after the string") << programFile(false, "STORY", "\xC9\x30\x02Hi") << QByteArray();
    // A header with no program gives an empty description rather than an error.
    QTest::newRow("no program") << QByteArray("**TI83**") << QByteArray();
}

void TestProgramFile::ionDescriptions()
{
    QFETCH(QByteArray, file);
    // ionDescription works from the read result; an empty QByteArray means no description.
    QTEST(calculator::ionDescription(readProgramFile(file)), "description");
}

QTEST_GUILESS_MAIN(TestProgramFile)
#include "tst_programfile.moc"
