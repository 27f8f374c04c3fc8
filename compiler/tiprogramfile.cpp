#include "tiprogramfile.h"

namespace {

constexpr int kSignatureSize = 8;
constexpr int kDataLengthOffset = 0x35;
constexpr int kDataOffset = 0x37;
constexpr int kNameSize = 8;
constexpr int kNameOffsetInEntry = 5; // after header length, data length, type
constexpr int kTi83EntryHeader = 11;
constexpr int kTi83PlusEntryHeader = 13; // one version and one flag byte more

quint16 readWord(const QByteArray &bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8);
}

void writeWord(QByteArray &bytes, int offset, quint16 value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

quint16 checksum(const QByteArray &bytes, int offset, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; ++i)
        sum += quint8(bytes[offset + i]);
    return quint16(sum);
}

} // namespace

QString calculatorNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("The calculator name is empty.");
    if (name.size() > kNameSize)
        return QStringLiteral("The calculator name \"%1\" is longer than %2 characters.").arg(name).arg(kNameSize);
    if (!(name[0] >= u'A' && name[0] <= u'Z'))
        return QStringLiteral("The calculator name \"%1\" must start with a letter.").arg(name);
    for (QChar c : name) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return QStringLiteral("The calculator name \"%1\" may hold only the letters A to Z and the digits 0 to 9.").arg(name);
    }
    return {};
}

bool renameProgramVariable(QByteArray &file, const QByteArray &name, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (file.size() < kDataOffset + kTi83EntryHeader + 2)
        return fail(QStringLiteral("the file is too short for a calculator program"));
    const QByteArray signature = file.left(kSignatureSize);
    const bool plus = signature == "**TI83F*";
    if (!plus && signature != "**TI83**")
        return fail(QStringLiteral("the file is not a TI-83 or TI-83 Plus file"));
    const int dataLength = readWord(file, kDataLengthOffset);
    if (file.size() != kDataOffset + dataLength + 2)
        return fail(QStringLiteral("the file's length does not match its header"));
    if (checksum(file, kDataOffset, dataLength) != readWord(file, kDataOffset + dataLength))
        return fail(QStringLiteral("the file's checksum is wrong"));
    if (readWord(file, kDataOffset) != (plus ? kTi83PlusEntryHeader : kTi83EntryHeader))
        return fail(QStringLiteral("the file's variable entry is not of the expected kind"));

    const int nameOffset = kDataOffset + kNameOffsetInEntry;
    for (int i = 0; i < kNameSize; ++i)
        file[nameOffset + i] = i < name.size() ? name[i] : '\0';
    writeWord(file, kDataOffset + dataLength, checksum(file, kDataOffset, dataLength));
    return true;
}
