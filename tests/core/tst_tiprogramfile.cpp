#include "compiler/tiprogramfile.h"

#include <QTest>

namespace {

// A well-formed program file of one variable holding `program`.
QByteArray programFile(bool plus, const QByteArray &name, const QByteArray &program)
{
    QByteArray data;
    auto word = [](QByteArray &to, int value) { to += char(value & 0xFF); to += char(value >> 8); };
    word(data, plus ? 13 : 11);
    word(data, program.size() + 2);
    data += char(0x06);
    data += name.leftJustified(8, '\0');
    if (plus)
        data += QByteArray(2, '\0');
    word(data, program.size() + 2);
    word(data, program.size());
    data += program;

    QByteArray file = plus ? "**TI83F*" : "**TI83**";
    file += "\x1A\x0A";
    file += char(0);
    file += QByteArray("made by a test").leftJustified(42, '\0');
    word(file, data.size());
    file += data;
    int sum = 0;
    for (char byte : data)
        sum += quint8(byte);
    word(file, sum & 0xFFFF);
    return file;
}

} // namespace

class TestTiProgramFile : public QObject
{
    Q_OBJECT

private slots:
    void calculatorNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters") << "NOTITLE" << true;
        QTest::newRow("letters and digits") << "A1B2C3D4" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("starts with a digit") << "1ABC" << false;
        QTest::newRow("blank") << "MY TEXT" << false;
        QTest::newRow("accented") << "CAFÉ" << false;
        QTest::newRow("too long") << "ABCDEFGHI" << false;
    }
    void calculatorNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(calculatorNameProblem(name).isEmpty(), accepted);
    }

    void renamesAndKeepsTheChecksumRight_data()
    {
        QTest::addColumn<bool>("plus");
        QTest::newRow("TI-83") << false;
        QTest::newRow("TI-83 Plus") << true;
    }
    void renamesAndKeepsTheChecksumRight()
    {
        QFETCH(bool, plus);
        QByteArray file = programFile(plus, "TMP", "\xC9\x30\x01");
        QString error;
        QVERIFY2(renameProgramVariable(file, "STORY2", &error), qPrintable(error));
        QCOMPARE(file, programFile(plus, "STORY2", "\xC9\x30\x01"));
    }

    void refusesWhatIsNotAProgramFile()
    {
        const QByteArray good = programFile(false, "TMP", "\xC9");
        QByteArray badChecksum = good;
        badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 1);
        QByteArray otherModel = good;
        otherModel.replace(0, 8, "**TI82**");
        for (QByteArray file : {good.left(good.size() - 1), badChecksum, otherModel, QByteArray("hello")}) {
            const QByteArray before = file;
            QString error;
            QVERIFY(!renameProgramVariable(file, "NEW", &error));
            QVERIFY(!error.isEmpty());
            QCOMPARE(file, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestTiProgramFile)
#include "tst_tiprogramfile.moc"
