/*
 * Sets or clears one employee's password from the command line. The employee number is parsed and
 * looked up in a read unit of work. The new password is then read, typed twice without echo on a
 * terminal or taken as one line when piped. It is checked against the other employees' logins,
 * hashed, and stored in a separate write unit. An empty password stores an empty hash, which is
 * what clears it.
 */
#include "PasswordCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"

#include "clock/LoginGate.h"
#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

// One line of standard input, without its line break; none at the end of the input.
std::optional<std::string> readLine()
{
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    // A trailing carriage return is dropped so that a line piped from a file with CRLF endings
    // gives the same password as one typed, e.g. "abc\r" becomes "abc".
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// Asks on the terminal with the typed characters hidden.
std::optional<std::string> askHidden(const QString& prompt)
{
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios hidden = saved;
    // Only echo is switched off; canonical input stays on, so the read still ends at Enter. The
    // saved settings are put back right after the read, even when it hit end of input.
    hidden.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    std::optional<std::string> line = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Stands in for the line break that Enter would have echoed.
    std::fputs("\n", stderr);
    return line;
}

// The new password, or none (after saying why) when it could not be read.
std::optional<std::string> newPassword()
{
    // Piped input is read once with no confirmation, so scripts can pass the password on one line.
    if (!isatty(STDIN_FILENO)) {
        std::optional<std::string> piped = readLine();
        if (!piped) {
            AdminOutput::complain(QStringLiteral("沒有讀到新密碼."));
        }
        return piped;
    }
    const std::optional<std::string> first = askHidden(QStringLiteral("新密碼 (空白即清除密碼): "));
    // The second prompt is only asked when the first read succeeded, so checking `second` covers
    // end of input at either prompt.
    const std::optional<std::string> second =
        first ? askHidden(QStringLiteral("再輸入一次: ")) : std::nullopt;
    if (!second) {
        AdminOutput::complain(QStringLiteral("沒有讀到新密碼."));
        return std::nullopt;
    }
    if (*first != *second) {
        AdminOutput::complain(QStringLiteral("兩次輸入的密碼不相同, 密碼沒有更改."));
        return std::nullopt;
    }
    return first;
}

} // namespace

int PasswordCommand::run(const AdminArguments& arguments)
{
    bool isNumber = false;
    const std::int32_t number = arguments.plain().first().toInt(&isNumber);
    if (!isNumber) {
        AdminOutput::complain(QStringLiteral("員工編號要是數字: %1").arg(arguments.plain().first()));
        return 2;
    }
    quorvDatabase db;
    if (!AdminDatabase::openExisting(db)) {
        return 1;
    }
    UnitOfWork reading(db, UnitOfWork::Read);
    const std::optional<Employee> employee = EmployeeTable::findByNumber(db, number);
    reading.commit();
    if (!employee) {
        AdminOutput::complain(QStringLiteral("沒有員工編號 %1.").arg(number));
        return 1;
    }
    const std::optional<std::string> password = newPassword();
    if (!password) {
        return 1;
    }
    std::string hash;
    if (!password->empty()) {
        UnitOfWork checking(db, UnitOfWork::Read);
        // The new password is tried as a login. If it already lets in a different employee it is
        // refused, because logins are told apart by password alone; the same employee may keep
        // their own.
        const std::optional<Employee> holder = LoginGate::login(db, *password);
        checking.commit();
        if (holder && holder->oid != employee->oid) {
            AdminOutput::complain(QStringLiteral("員工登入密碼已存在."));
            return 1;
        }
        hash = PasswordHash::hash(*password);
        // An empty hash from a non-empty password is taken as an allocation failure, and nothing
        // is written.
        if (hash.empty()) {
            AdminOutput::complain(QStringLiteral("記憶體不足, 密碼沒有更改."));
            return 1;
        }
    }
    // The write runs in its own unit, opened only after both read units have been committed.
    UnitOfWork writing(db);
    EmployeeTable::setPassword(db, employee->oid, hash);
    writing.commit();
    const QString who = QStringLiteral("員工") + QString::fromStdString(employee->name);
    AdminOutput::say(hash.empty() ? who + QStringLiteral("的密碼已清除.")
                                  : who + QStringLiteral("的密碼已設定."));
    return 0;
}
