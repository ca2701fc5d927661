#include "TestEnvironment.h"

#include <QByteArray>
#include <QList>

#include <ctime>

namespace {

void setDefault(const QByteArray& name, const QByteArray& value)
{
    if (!qEnvironmentVariableIsSet(name.constData())) {
        qputenv(name.constData(), value);
    }
}

} // namespace

void TestEnvironment::prepare(const char* builtIn)
{
    setDefault("TZ", "Asia/Hong_Kong");
    setDefault("QT_QPA_PLATFORM", "offscreen");
    // As in the programs: GLib's default main context stays free for a libfprint reader's thread.
    setDefault("QT_NO_GLIB", "1");
    const QList<QByteArray> settings = QByteArray(builtIn).split('|');
    for (const QByteArray& setting : settings) {
        const qsizetype equals = setting.indexOf('=');
        if (equals > 0) {
            setDefault(setting.left(equals), setting.mid(equals + 1));
        }
    }
    tzset();
}
