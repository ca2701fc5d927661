#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

struct Employee
{
    std::int64_t oid = 0;
    std::int32_t id = 0; // employee number
    std::string name;
    std::string hkid;
    std::string phone;
    std::string address;
    std::string email;
    std::string remark;
    std::string urgentPerson;
    std::string urgentPhone;
    std::string urgentRelation;
    std::string password; // salted one-way hash, empty = none
    DateTime birthDate;
    DateTime hireDate;
    bool married = false;
    bool sex = false; // true = male
    bool quit = false;
    std::int32_t salary = 0;
    std::int64_t branch = 0;          // oid of the Branch
    std::int64_t position = 0;        // oid of the POsition
    std::vector<std::uint8_t> finger; // enrolled template, empty = none
};
