#pragma once

// While one lives on a thread, a lost server connection throws StoreUnavailable there instead of
// ending the process: the code that made it reconnects and tries again.
class ConnectionRetryScope
{
public:
    ConnectionRetryScope();
    ~ConnectionRetryScope();
    ConnectionRetryScope(const ConnectionRetryScope&) = delete;
    ConnectionRetryScope& operator=(const ConnectionRetryScope&) = delete;

    static bool isActive();
};
