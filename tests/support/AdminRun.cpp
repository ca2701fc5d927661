/*
 * Runs the program at $TAVRIN_ADMIN with `input` as its whole standard input and gathers its exit
 * code and both outputs as UTF-8.
 */
#include "AdminRun.h"

#include <QProcess>

AdminRun AdminRun::run(const QStringList& arguments, const QString& folder, const QByteArray& input,
                       const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(qEnvironmentVariable("TAVRIN_ADMIN"), arguments);
    process.write(input);
    process.closeWriteChannel();
    AdminRun result;
    // A run still going after two minutes comes back as not ended: status -1 and both outputs
    // empty.
    if (!process.waitForFinished(120000))
        return result;
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
