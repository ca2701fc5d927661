#pragma once

#include <QString>

#include <stdexcept>

// The database server cannot be reached. Thrown only inside a ConnectionRetryScope; the unit of
// work in progress is lost, never half-committed.
class StoreUnavailable : public std::runtime_error
{
public:
    explicit StoreUnavailable(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
