#include "AdminOutput.h"
#include "BackupCommand.h"
#include "RestoreCommand.h"
#include "VerifyCommand.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const QString verb = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (verb == QLatin1String("backup"))
        return BackupCommand::run(arguments);
    if (verb == QLatin1String("restore"))
        return RestoreCommand::run(arguments);
    if (verb == QLatin1String("verify"))
        return VerifyCommand::run(arguments);
    AdminOutput::complain(QStringLiteral("usage: tavrin-admin backup ARCHIVE [--max-size BYTES]\n"
                                         "       tavrin-admin restore ARCHIVE\n"
                                         "       tavrin-admin verify ARCHIVE"));
    return 2;
}
