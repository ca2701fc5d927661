#pragma once

#include <QString>
#include <QStringList>

// The tool's lines: results to standard output, problems to the error stream.
namespace AdminOutput {

void say(const QString& line);
void complain(const QString& line);
// The one existing archive a verb works on. Returns 0, or after complaining the exit status:
// 2 for wrong arguments, 1 for a missing file.
int takeArchiveArgument(const QStringList& arguments, const QString& usage, QString* archive);

} // namespace AdminOutput
