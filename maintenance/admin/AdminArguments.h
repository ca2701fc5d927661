#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A verb's arguments: the plain ones in their order, and the options ("--max-size 60000")
// wherever they stand among them.
class AdminArguments
{
public:
    // valueOptions: the options of the verb, each taking one value; "--help" and "-h" are known
    // to every verb. False with a Chinese reason on an unknown option or a missing value.
    bool parse(const QStringList& arguments, const QStringList& valueOptions, QString& error);

    const QStringList& plain() const { return m_plain; }
    bool has(const QString& option) const { return m_values.contains(option); }
    QString value(const QString& option) const { return m_values.value(option); }
    bool wantsHelp() const { return m_help; }

private:
    QStringList m_plain;
    QMap<QString, QString> m_values;
    bool m_help = false;
};
