#pragma once

#include <QString>

// The tool's lines: results to standard output, problems to the error stream.
namespace AdminOutput {

void say(const QString& line);
void complain(const QString& line);

} // namespace AdminOutput
