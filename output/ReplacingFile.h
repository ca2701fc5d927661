#pragma once

#include <QString>
#include <QTemporaryFile>

// A file written under a temporary name beside its target and renamed over the target only when
// complete, for writers that open the file by name themselves. Until commit, the target is as it
// was; an uncommitted temporary file is removed.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString& target);

    // Reserves the temporary name; false with error when the folder takes no new file.
    [[nodiscard]] bool create(QString& error);
    QString temporaryPath() const { return m_temporary.fileName(); }
    // Gives the file the target's mode (a new file's one otherwise) and renames it into place.
    [[nodiscard]] bool commit(QString& error);

private:
    QString m_target;
    QTemporaryFile m_temporary;
};
