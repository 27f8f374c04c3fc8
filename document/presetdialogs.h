#pragma once

#include "commandhost.h"

#include <QFileInfo>

#include <utility>

// Answers the next open dialog with a file chosen beforehand (one named on
// the command line, dropped on the window or picked from Recent files), so
// that the file opens exactly as through the dialog. Every other request goes
// to the dialogs behind, or is cancelled when there are none.
class PresetFileDialogs : public FileDialogs
{
public:
    explicit PresetFileDialogs(FileDialogs *behind = nullptr) : m_behind(behind) {}

    void answerNextOpen(const QString &path)
    {
        const QFileInfo file(path);
        m_answer = FileChoice{file.absoluteFilePath(), file.fileName()};
    }
    void forgetAnswer() { m_answer.reset(); }

    std::optional<FileChoice> choose(const FileDialogRequest &request) override
    {
        if (request.kind == FileDialogRequest::Kind::Open && m_answer)
            return std::exchange(m_answer, std::nullopt);
        return m_behind ? m_behind->choose(request) : std::nullopt;
    }

private:
    FileDialogs *m_behind;
    std::optional<FileChoice> m_answer;
};
