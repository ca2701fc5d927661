/*
 * Each line is written in the local 8-bit encoding and flushed at once, so results and complaints
 * keep their order when both streams share a terminal or file.
 */
#include "AdminOutput.h"

#include <QFileInfo>

#include <cstdio>

namespace AdminOutput {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void complain(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool archiveExists(const QString& archive)
{
    if (QFileInfo(archive).isFile()) {
        return true;
    }
    complain(QStringLiteral("檔案不存在."));
    return false;
}

} // namespace AdminOutput
