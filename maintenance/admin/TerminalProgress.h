#pragma once

#include <QString>

class TBackupFile;

// Shows an archive's progress on the terminal: one line rewritten in place, only when the
// error stream is a terminal, so scripts see only the outcome.
class TerminalProgress
{
public:
    explicit TerminalProgress(TBackupFile& archive);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

private:
    void show(const QString& fileName, int percent);

    TBackupFile& m_archive;
    bool m_enabled;
    bool m_shown = false;
    int m_lastPercent = -1;
    QString m_lastName;
};
