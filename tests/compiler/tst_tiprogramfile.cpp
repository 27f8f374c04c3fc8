#include "compiler/tiprogramfile.h"
#include "testfiles.h"
#include "textio/error.h"

#include <QTest>


class TestTiProgramFile : public QObject
{
    Q_OBJECT

private slots:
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
        renameProgramVariable(file, "STORY2");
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
            QVERIFY_THROWS_EXCEPTION(textio::Error, renameProgramVariable(file, "NEW"));
            QCOMPARE(file, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestTiProgramFile)
#include "tst_tiprogramfile.moc"
