#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of tavrin-admin ($TAVRIN_ADMIN) as its own process, as an administrator runs it.
struct AdminRun
{
    int status = -1; // -1: it did not end normally
    QString out;
    QString err;

    static AdminRun run(const QStringList& arguments, const QString& folder = {},
                        const QByteArray& input = {},
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};
