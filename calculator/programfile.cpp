#include "programfile.h"

#include <QStringList>

namespace calculator {

namespace {

int wordAt(QByteArrayView bytes, qsizetype offset)
{
    return quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8;
}

QString kindOf(quint8 type)
{
    switch (type) {
    case 0x00: return QStringLiteral("a real number");
    case 0x01: return QStringLiteral("a list");
    case 0x02: return QStringLiteral("a matrix");
    case 0x03: return QStringLiteral("an equation");
    case 0x04: return QStringLiteral("a string");
    case 0x07: return QStringLiteral("a picture");
    case 0x08: return QStringLiteral("a graph database");
    case 0x0C: return QStringLiteral("a complex number");
    case 0x0D: return QStringLiteral("a complex list");
    case 0x15: return QStringLiteral("an application variable (AppVar)");
    case 0x17: return QStringLiteral("a group");
    }
    return QStringLiteral("a variable of type $%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
}

ProgramFile bad(const QString &problem)
{
    ProgramFile file;
    file.problem = problem;
    return file;
}

} // namespace

ProgramFile readProgramFile(QByteArrayView bytes)
{
    if (bytes.size() < kFileDataOffset + kFileChecksumBytes)
        return bad(QStringLiteral("the file is too short to be a calculator program file"));
    const QByteArrayView signature = bytes.first(kFileSignatureBytes);
    const ModelFacts *facts = nullptr;
    for (const ModelFacts *model : kModels) {
        if (signature == QByteArrayView(model->signature))
            facts = model;
    }
    if (!facts)
        return bad(QStringLiteral("the file is not a TI-83 or TI-83 Plus file (it does not start with "
                                  "\"**TI83**\" or \"**TI83F*\")"));

    const int dataLength = wordAt(bytes, kFileDataLengthOffset);
    if (bytes.size() != kFileDataOffset + dataLength + kFileChecksumBytes)
        return bad(QStringLiteral("the file is damaged: its length (%1 bytes) does not match its header "
                                  "(%2 bytes), so it was cut short or has bytes added")
                       .arg(bytes.size()).arg(kFileDataOffset + dataLength + kFileChecksumBytes));
    const QByteArrayView data = bytes.sliced(kFileDataOffset, dataLength);
    int sum = 0;
    for (char byte : data)
        sum += quint8(byte);
    if ((sum & 0xFFFF) != wordAt(bytes, kFileDataOffset + dataLength))
        return bad(QStringLiteral("the file is damaged: its checksum does not match its contents"));

    // The data section: variable entries, each a header and the variable's data.
    QList<QByteArrayView> entries;
    qsizetype at = 0;
    while (at < data.size()) {
        if (data.size() - at < 4)
            return bad(QStringLiteral("the file is damaged: a variable entry is cut short"));
        const int headerBytes = wordAt(data, at);
        const int variableBytes = wordAt(data, at + 2);
        const bool knownHeader = headerBytes == kTi83.entryHeaderBytes
            || (facts->model == Model::TI83Plus && headerBytes == kTi83Plus.entryHeaderBytes);
        const qsizetype entryBytes = 2 + headerBytes + 2 + variableBytes;
        if (!knownHeader || data.size() - at < entryBytes)
            return bad(QStringLiteral("the file is damaged: a variable entry does not fit its lengths"));
        if (wordAt(data, at + 2 + headerBytes) != variableBytes)
            return bad(QStringLiteral("the file is damaged: a variable's two lengths differ"));
        entries << data.sliced(at, entryBytes);
        at += entryBytes;
    }
    if (entries.size() != 1) {
        return bad(entries.isEmpty() ? QStringLiteral("the file holds no variable")
                                     : QStringLiteral("the file holds %1 variables, not one program")
                                           .arg(entries.size()));
    }
    const QByteArrayView entry = entries.constFirst();
    const auto type = quint8(entry[kEntryTypeOffset]);
    if (type != kProgramType && type != kProtectedProgramType)
        return bad(QStringLiteral("the file is not a program: it holds %1").arg(kindOf(type)));

    ProgramFile file;
    file.model = facts->model;
    QByteArray name = entry.sliced(kEntryNameOffset, kNameSize).toByteArray();
    while (name.endsWith('\0'))
        name.chop(1);
    file.name = name;
    file.program = entry.sliced(2 + wordAt(entry, 0)).toByteArray();
    return file;
}

QByteArray ionDescription(const ProgramFile &file)
{
    const QByteArrayView code = QByteArrayView(file.program).sliced(qMin(file.program.size(), 4 + facts(file.model).tokenBytes));
    if (code.size() < 3 || quint8(code[0]) != 0xC9 || quint8(code[1]) != 0x30)
        return {};
    const qsizetype end = code.indexOf('\0', 3);
    return end < 0 ? QByteArray() : code.sliced(3, end - 3).toByteArray();
}

} // namespace calculator
