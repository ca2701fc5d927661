#pragma once

#include <cstdint>
#include <string>

// One branch of the firm. Its employees are found through Employee::branch.
struct Branch
{
    std::int64_t oid = 0;
    std::string name;
    std::string district;
    std::string phone;
    std::string address;
    std::string remark;
};
