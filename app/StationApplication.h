#pragma once

#include "store/ConnectionRetryScope.h"

#include <QApplication>

// The station's application. A unit of work on the window thread that loses the database server
// ends only the action it belongs to: the user is told, and the window goes on; the next unit of
// work reaches the server again once it is back.
class StationApplication : public QApplication
{
public:
    StationApplication(int& argc, char** argv);

    // The last resort for an action not run through StoreGuard.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ConnectionRetryScope m_windowThreadRetries;
};
