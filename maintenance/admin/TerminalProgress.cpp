/*
 * Shows an archive's progress while this object lives. It hooks the archive's OnProgress callback
 * and unhooks it again when destroyed. Each change prints the file's base name and a percentage,
 * rewriting one line with a carriage return.
 */
#include "TerminalProgress.h"

#include "maintenance/TBackupFile.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

TerminalProgress::TerminalProgress(TBackupFile& archive)
    : m_archive(archive), m_enabled(::isatty(STDERR_FILENO))
{
    if (m_enabled)
        m_archive.OnProgress = [this](const QString& fileName, int percent) { show(fileName, percent); };
}

TerminalProgress::~TerminalProgress()
{
    // The callback is cleared so that the archive never calls into a destroyed object; a line
    // break is printed only when something was shown.
    m_archive.OnProgress = nullptr;
    if (m_shown)
        std::fputs("\n", stderr);
}

void TerminalProgress::show(const QString& fileName, int percent)
{
    // Repeated identical reports are skipped; m_lastPercent starts at -1 so that the first report,
    // even at 0%, is printed.
    if (percent == m_lastPercent && fileName == m_lastName)
        return;
    m_lastPercent = percent;
    m_lastName = fileName;
    m_shown = true;
    std::fprintf(stderr, "\r%s %3d%%", QFileInfo(fileName).fileName().toLocal8Bit().constData(), percent);
    std::fflush(stderr);
}
