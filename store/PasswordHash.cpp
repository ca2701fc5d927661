#include "PasswordHash.h"

#include <sodium.h>

namespace {

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

} // namespace

std::string PasswordHash::hash(const std::string& password)
{
    char stored[crypto_pwhash_STRBYTES];
    if (!ready() ||
        crypto_pwhash_str(stored, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return {};
    }
    return stored;
}

bool PasswordHash::verify(const std::string& stored, const std::string& password)
{
    return ready() && !stored.empty() &&
           crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}
