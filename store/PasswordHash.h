#pragma once

#include <string>

// Salted, slow one-way hashing of login passwords (Argon2id). The stored text carries its own
// salt and parameters.
class PasswordHash
{
public:
    // Empty on failure (out of memory).
    static std::string hash(const std::string& password);
    static bool verify(const std::string& stored, const std::string& password);
};
