#include "tiprogram.h"

#include "textio/error.h"

#include <glib.h>

#include <cstring>
#include <memory>

namespace ionasm {

namespace {

QString libraryMessage(int code)
{
    char *text = nullptr;
    tifiles_error_get(code, &text);
    const QString message = text ? QString::fromLocal8Bit(text).trimmed() : QString::number(code);
    g_free(text);
    return message;
}

struct ContentDeleter
{
    void operator()(FileContent *content) const { tifiles_content_delete_regular(content); }
};

} // namespace

void writeProgramFile(const QString &path, CalcModel model, const QByteArray &name,
                      const QByteArray &program)
{
    if (name.isEmpty() || name.size() >= VARNAME_MAX)
        throw textio::Error(QStringLiteral("bad program name \"%1\"").arg(QString::fromLatin1(name)));
    const uint32_t length = uint32_t(program.size());
    if (length > 0xFFFF)
        throw textio::Error(QStringLiteral("program of %1 bytes does not fit a calculator variable").arg(length));

    std::unique_ptr<FileContent, ContentDeleter> content(tifiles_content_create_regular(model));
    VarEntry *entry = tifiles_ve_create_alloc_data(length + 2);
    if (!content || !entry)
        throw textio::Error(QStringLiteral("out of memory"));
    std::strncpy(content->comment, kFileComment, sizeof content->comment - 1);
    std::strncpy(entry->name, name.constData(), VARNAME_MAX - 1);
    entry->type = kProtectedProgramType;
    entry->attr = ATTRB_NONE;
    entry->size = length + 2;
    entry->data[0] = uint8_t(length & 0xFF);
    entry->data[1] = uint8_t(length >> 8);
    std::memcpy(entry->data + 2, program.constData(), length);
    tifiles_content_add_entry(content.get(), entry); // the content owns the entry now

    const int code = tifiles_file_write_regular(path.toLocal8Bit().constData(), content.get(), nullptr);
    if (code != 0)
        throw textio::Error(QStringLiteral("cannot write %1: %2").arg(path, libraryMessage(code)));
}

} // namespace ionasm
