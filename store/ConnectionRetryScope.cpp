/*
 * A per-thread counter of live scopes; isActive reports whether the calling thread holds any.
 */
#include "ConnectionRetryScope.h"

namespace {

thread_local int activeScopes = 0;

} // namespace

ConnectionRetryScope::ConnectionRetryScope()
{
    ++activeScopes;
}

ConnectionRetryScope::~ConnectionRetryScope()
{
    --activeScopes;
}

bool ConnectionRetryScope::isActive()
{
    return activeScopes > 0;
}
