#pragma once

#include <QStringList>

// The verbs of tavrin-admin, their help and their dispatch.
namespace AdminVerbs {

// Runs the verb named first in `arguments`. Exit status: 0 done, 1 failed, 2 wrong arguments.
int run(const QStringList& arguments);

} // namespace AdminVerbs
