#pragma once

#include <QString>
#include <QStringList>

// The tool's lines: results to standard output, problems to the error stream.
namespace AdminOutput {

void say(const QString& line);
void complain(const QString& line);
// Whether the archive a verb reads exists; complains when it does not.
bool archiveExists(const QString& archive);

} // namespace AdminOutput
