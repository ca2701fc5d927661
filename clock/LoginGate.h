#pragma once

#include "store/Employee.h"

#include <optional>
#include <string>

class quorvDatabase;

// Who may open the settings. Runs inside the caller's unit of work.
class LoginGate
{
public:
    // Whether a login is asked: a position holding both rights is held by an employee who has
    // not left and has a password, so that a firm can never lock itself out.
    static bool isRequired(quorvDatabase& db);
    // The first employee in table order who has not left and whose password this is. An empty
    // password logs nobody in.
    static std::optional<Employee> login(quorvDatabase& db, const std::string& password);
    static bool maySettings(quorvDatabase& db, const Employee& employee);
};
