#pragma once

#include "document/commandhost.h"

#include <QFileInfo>
#include <QStringList>

#include <deque>
#include <functional>

// Stand-ins for the window and the platform. They write what happens to one
// shared log, so a test can check the order in which a command works.

struct ScriptedDialogs : FileDialogs
{
    QStringList *log = nullptr;
    std::deque<std::optional<FileChoice>> answers; // empty: Cancel
    QList<FileDialogRequest> requests;

    void answer(const QString &fullPath)
    {
        answers.push_back(FileChoice{fullPath, QFileInfo(fullPath).fileName()});
    }
    void cancel() { answers.push_back(std::nullopt); }

    std::optional<FileChoice> choose(const FileDialogRequest &request) override
    {
        requests.append(request);
        if (log)
            log->append(QStringLiteral("dialog:") + request.title);
        if (answers.empty())
            return std::nullopt;
        std::optional<FileChoice> choice = answers.front();
        answers.pop_front();
        return choice;
    }
};

struct RecordingMessages : Messages
{
    QStringList *log = nullptr;
    QStringList errors;
    QStringList warnings;

    void showError(const QString &, const QString &text) override
    {
        errors.append(text);
        if (log)
            log->append(QStringLiteral("error"));
    }
    void showWarning(const QString &, const QString &text) override
    {
        warnings.append(text);
        if (log)
            log->append(QStringLiteral("warning"));
    }
};
