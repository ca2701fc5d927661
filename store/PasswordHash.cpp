#include "PasswordHash.h"

#include <sodium.h>

namespace {

// Argon2id with 19 MiB and two passes, the commonly recommended minimum: a login tries every
// employee who has a password, so the cost is paid once per candidate. Stored texts carry their
// own parameters, so older hashes still verify.
constexpr unsigned long long opsLimit = 2;
constexpr std::size_t memLimit = 19 * 1024 * 1024;

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

} // namespace

std::string PasswordHash::hash(const std::string& password)
{
    char stored[crypto_pwhash_STRBYTES];
    if (!ready() || crypto_pwhash_str(stored, password.data(), password.size(), opsLimit, memLimit) != 0) {
        return {};
    }
    return stored;
}

bool PasswordHash::verify(const std::string& stored, const std::string& password)
{
    return ready() && !stored.empty() &&
           crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}
