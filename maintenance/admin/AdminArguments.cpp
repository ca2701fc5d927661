/*
 * Splits a verb's arguments in a single pass into plain arguments, option values and a help flag.
 * It stops at the first unknown option or an option that has no value.
 */
#include "AdminArguments.h"

bool AdminArguments::parse(const QStringList& arguments, const QStringList& valueOptions, QString& error)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as a plain argument. After "--", every argument is plain, "--help"
        // included.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            m_plain.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            m_help = true;
        } else if (!valueOptions.contains(argument)) {
            error = QStringLiteral("不明的選項 %1.").arg(argument);
            return false;
        } else if (i + 1 == arguments.size()) {
            error = QStringLiteral("選項 %1 缺少數值.").arg(argument);
            return false;
        } else {
            // The value is taken from the next argument and skipped. A repeated option overwrites
            // its earlier value, so the last one wins.
            m_values.insert(argument, arguments.at(++i));
        }
    }
    return true;
}
