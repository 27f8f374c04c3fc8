// The compile command's reader path: the body laid out and packed, one source
// a part, asm.bat for each, and the programs named after the document, with
// a part number when there are several.

#include "compilecommand.h"

#include "iongenerator.h"
#include "readerlayout.h"
#include "readerprogram.h"
#include "tiprogramfile.h"
#include "calculator/programfile.h"
#include "document/documentcommands.h"
#include "document/documentformat.h"
#include "textio/calcname.h"
#include "textio/error.h"
#include "textio/textfiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Compile for ion");

// The calculator name of a part: cut so that the part number still fits
// the eight characters (STORYBOO, 2 parts: STORYBO1, STORYBO2).
QByteArray partCalcName(const QByteArray &calcName, int part, int partCount)
{
    if (partCount <= 1)
        return calcName;
    const QByteArray number = QByteArray::number(part + 1);
    return calcName.left(textio::kCalcNameSize - number.size()) + number;
}

// The part number a reader program file says it is, from the end of its Ion
// description ("My story 2/3" is part 2), or 0 when the file is no part of a
// reader: another program, another kind of file, or none at all.
int readerPartNumber(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > calculator::kMaxProgramFileBytes)
        return 0;
    const QByteArray description = calculator::ionDescription(calculator::readProgramFile(file.readAll()));
    const qsizetype space = description.lastIndexOf(' ');
    const QList<QByteArray> numbers = description.mid(space + 1).split('/');
    if (space < 0 || numbers.size() != 2)
        return 0;
    bool partOk = false;
    bool countOk = false;
    const int part = numbers[0].toInt(&partOk);
    const int count = numbers[1].toInt(&countOk);
    return partOk && countOk && part >= 1 && part <= count && count <= reader::kMaxParts ? part : 0;
}

} // namespace

QString CompileCommand::readerProgramPath(const QString &workFolder, const CalculatorModel &calculator, int part,
                                          int partCount) const
{
    const QString number = partCount > 1 ? QString::number(part + 1) : QString();
    return textio::joinPath(workFolder, m_baseName + number + u'.' + calculator.extension);
}

// Programs of an earlier compile that no longer match the text: the single
// program when there are parts now (or none), the parts past the last one.
// A numbered file goes only when it is that part of a reader: story2.83p may
// as well be the program of story2.txt beside this document.
QString CompileCommand::removeOlderParts(const QString &workFolder, int partCount)
{
    QString said;
    for (const CalculatorModel *calculator : {&kTi83Model, &kTi83PlusModel}) {
        QStringList stale;
        if (partCount != 1)
            stale << readerProgramPath(workFolder, *calculator, 0, 1);
        for (int part = partCount == 1 ? 0 : partCount; part < reader::kMaxParts; ++part) {
            const QString path = readerProgramPath(workFolder, *calculator, part, reader::kMaxParts);
            if (readerPartNumber(path) == part + 1)
                stale << path;
        }
        for (const QString &path : stale) {
            QFile older(path);
            if (!older.exists())
                continue;
            if (older.remove())
                said += QStringLiteral("\n\nThe older \"%1\" was removed: it no longer matches the text.").arg(path);
            else
                said += QStringLiteral("\n\nThe older \"%1\" no longer matches the text but could not be removed "
                                       "(%2): do not send it to the calculator.").arg(path, older.errorString());
        }
    }
    return said;
}

void CompileCommand::compileReader(const QString &documentPath, const QString &workFolder,
                                   const QByteArray &programName, const QByteArray &calcName)
{
    const DocumentBytes document = readDocumentIn1252(documentPath);
    calcscreen::StandIns standIns;
    const QList<QByteArray> rows = reader::layoutRows(document.body, m_calculatorCharacters, &standIns);
    const QByteArray name = m_calculatorCharacters ? calcscreen::toCalcCodes(programName) : programName;
    const reader::ReaderPlan plan = reader::planReader(rows, name.size());
    m_platform.results.showScreenCount(plan.pageCount);
    if (plan.tooLong()) {
        fail(reader::readerTooLongText(plan) + removeOlderParts(workFolder, 0));
        return;
    }

    const int partCount = int(plan.parts.size());
    const CalculatorModel *calculators[2] = {&kTi83Model, &kTi83PlusModel};
    QList<WrittenFile> written;
    qint64 ti83Bytes = 0;
    for (int part = 0; part < partCount; ++part) {
        textio::writeWholeFile(textio::joinPath(workFolder, kSourceFileName),
                               reader::readerSource(plan, part, reader::partDescription(name, part, partCount)),
                               textio::LineWriter::Mode::Scratch);
        copySourceToProgramFolder(workFolder);
        wait(m_timing.waitSeconds);
        const ScriptRun script = runScript();
        if (!script.finished)
            return;
        if (!script.succeeded || !script.wrote[0] || !script.wrote[1]) {
            fail(QStringLiteral("The assembler script failed on program %1 of %2, so it and the ones after it "
                                "were not written. It printed:\n\n%3")
                     .arg(part + 1).arg(partCount).arg(scriptSaid()));
            m_platform.results.showWrittenFiles(written);
            return;
        }
        for (int i = 0; i < 2; ++i) {
            QByteArray program = textio::readWholeFile(scriptOutputPath(*calculators[i]));
            try {
                renameProgramVariable(program, partCalcName(calcName, part, partCount));
            } catch (const textio::Error &reason) {
                throw textio::Error(QStringLiteral("\"%1\" is not a usable program file: %2.")
                                        .arg(scriptOutputPath(*calculators[i]), reason.message()));
            }
            const QString path = readerProgramPath(workFolder, *calculators[i], part, partCount);
            textio::writeWholeFile(path, program);
            written << WrittenFile{path, program.size()};
            if (i == 0)
                ti83Bytes += program.size();
        }
        m_platform.busy.yield();
    }
    const QString older = removeOlderParts(workFolder, partCount);
    m_platform.results.showProgramSize(ti83Bytes);
    m_platform.results.showWrittenFiles(written);
    QString note = older;
    if (standIns.count > 0)
        note += QStringLiteral("\n\n") + standInsMessage(standIns);
    if (!note.isEmpty())
        m_platform.messages.showWarning(kTitle, note.mid(2));
}
