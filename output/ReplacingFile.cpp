#include "output/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& [bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target)
    : m_target(target), m_temporary(QFileInfo(target).absoluteDir().filePath(
                            QStringLiteral(".%1.XXXXXX").arg(QFileInfo(target).fileName())))
{
}

bool ReplacingFile::create(QString& error)
{
    if (!m_temporary.open()) {
        error = m_temporary.errorString();
        return false;
    }
    m_temporary.close();
    return true;
}

bool ReplacingFile::commit(QString& error)
{
    const QString path = temporaryPath();
    QFile::setPermissions(path,
                          QFileInfo::exists(m_target) ? QFile::permissions(m_target) : newFilePermissions());
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(m_target).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_temporary.setAutoRemove(false);
    return true;
}
