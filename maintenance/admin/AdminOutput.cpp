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

int takeArchiveArgument(const QStringList& arguments, const QString& usage, QString* archive)
{
    if (arguments.size() != 1) {
        complain(usage);
        return 2;
    }
    if (!QFileInfo(arguments.first()).isFile()) {
        complain(QStringLiteral("檔案不存在."));
        return 1;
    }
    *archive = arguments.first();
    return 0;
}

} // namespace AdminOutput
