// The employee flows on a firm of 1,000 employees: saving an employee with a new password through
// the settings hub (20 employees have passwords, each verified against the typed one), and the
// check of a freshly enrolled template against 1,000 stored templates for a finger already owned.
#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "Random.h"
#include "SyntheticFinger.h"
#include "clock/EnrolledFingers.h"
#include "gui/ModalDialog.h"
#include "master/TEmployeeForm.h"
#include "master/TEmployeeSearchForm.h"
#include "master/TSettingForm.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int employeeCount = 1000;
constexpr int withPasswords = 20;
constexpr int repeats = 9;
constexpr int minutiaePerSample = 40;

// A template of three samples of random minutiae spread over the frame: matching costs what a
// real one costs, and none of them matches the fresh finger.
std::vector<std::uint8_t> randomTemplate(ftrsim::Random& random)
{
    // Three samples of 40 minutiae each, with x in 40..280, y in 60..420 and the angle in 0..2π
    // radians.
    std::vector<std::vector<engine::Minutia>> samples(3);
    for (auto& sample : samples) {
        for (int m = 0; m < minutiaePerSample; ++m) {
            engine::Minutia minutia;
            minutia.x = float(random.uniform(40, 280));
            minutia.y = float(random.uniform(60, 420));
            minutia.angle = float(random.uniform(0, 6.283185307179586));
            minutia.type =
                random.uniform(0, 1) < 0.5 ? engine::Minutia::Ending : engine::Minutia::Bifurcation;
            sample.push_back(minutia);
        }
    }
    return engine::FingerTemplate::toBytes(samples);
}

// Builds a template the way enrollment does, from minutiae extracted from impressions 1 to 3 of
// one synthetic finger.
std::vector<std::uint8_t> enrolledFinger(std::uint32_t finger)
{
    const ftrsim::SyntheticFinger synthetic{finger};
    std::vector<std::vector<engine::Minutia>> samples;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        samples.push_back(engine::MinutiaeExtractor::extract(synthetic.impression(n)));
    }
    return engine::FingerTemplate::toBytes(samples);
}

std::vector<std::int64_t> fillFirm(quorvDatabase& db)
{
    // A fixed seed of 7 gives the same random templates on every run, so the timings are
    // comparable between runs.
    ftrsim::Random random(7);
    // All inserts belong to this one unit of work, which is committed after the last employee.
    UnitOfWork writing(db);
    const std::int64_t branch = BranchTable::insert(db, Branch{0, "總行", "中環", "", "", ""});
    POsition position;
    position.name = "經理";
    // The position grants both punching and settings.
    position.permission = POsition::Punch | POsition::Settings;
    const std::int64_t positionOid = PositionTable::insert(db, position);
    std::vector<std::int64_t> oids;
    for (int e = 0; e < employeeCount; ++e) {
        Employee employee;
        employee.id = e + 1;
        employee.name = "員工" + std::to_string(e + 1);
        employee.branch = branch;
        employee.position = positionOid;
        employee.finger = randomTemplate(random);
        // employeeCount / withPasswords is 50, so employees 0, 50, ..., 950 get a password: 20 in
        // all, each with its own plain text.
        if (e % (employeeCount / withPasswords) == 0) {
            employee.password = PasswordHash::hash("password" + std::to_string(e));
        }
        oids.push_back(EmployeeTable::insert(db, employee));
    }
    writing.commit();
    return oids;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // The vector is copied and sorted; with 9 times the median is element 4, and with an even
    // count it takes the upper of the two middle values.
    return times[times.size() / 2];
}

// The whole change flow of the hub: pick employee 1, type a new password, save.
double savingWithNewPassword(quorvDatabase& db)
{
    TSettingForm hub(db, nullptr);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        // The hook handles both dialogs the action opens. The search form selects the first row
        // and accepts it through the double-click handler. Any other dialog is taken to be the
        // employee editor: it gets a new password and is saved. The timer starts only just before
        // the save, so the search is not timed.
        ModalDialog::setHook([&timer, i](QDialog& dialog) {
            if (auto* search = qobject_cast<TEmployeeSearchForm*>(&dialog)) {
                search->list->setCurrentCell(0, 0);
                search->listDblClick();
                return search->result();
            }
            auto* editor = qobject_cast<TEmployeeForm*>(&dialog);
            editor->password->setText(QStringLiteral("new password %1").arg(i));
            timer.start();
            editor->saveActionExecute();
            return editor->result();
        });
        hub.updateEmployeeAction->trigger();
        // The timer was started inside the hook, so this reads only the time taken by the save.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Clearing the hook stops it from driving dialogs opened later in the run.
    ModalDialog::setHook({});
    return median(times);
}

// The unit the save is made of: the typed password is verified against each of the 20 stored
// hashes (as many at once as there are cores) and hashed once.
double oneHash()
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The result is thrown away; only the time of one hash is kept.
        PasswordHash::hash("password");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

double duplicateCheck(quorvDatabase& db)
{
    // The stored templates are random minutiae and finger 901 is synthetic, so no owner is
    // expected. Any owner found is printed as unexpected.
    const std::vector<std::uint8_t> fresh = enrolledFinger(901);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The read unit of work is opened and committed inside the timed span, so the figure
        // includes its cost.
        UnitOfWork reading(db, UnitOfWork::Read);
        const std::optional<Employee> owner = EnrolledFingers::ownerOf(db, fresh, 0);
        reading.commit();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (owner) {
            std::fprintf(stderr, "unexpected owner %s\n", owner->name.c_str());
        }
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // Both defaults apply only when the environment does not already set the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("TAVRIN_SCANNER_LIBRARY")) {
        qputenv("TAVRIN_SCANNER_LIBRARY", SCANNER_LIBRARY);
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    fillFirm(db);
    std::printf("%d employees, %d with passwords, each with a stored template (median of %d):\n",
                employeeCount, withPasswords, repeats);
    std::printf("  saving with a new password (OK to commit): %8.1f ms\n", savingWithNewPassword(db));
    std::printf("  one password hash, for scale:              %8.1f ms (%u cores)\n", oneHash(),
                std::thread::hardware_concurrency());
    std::printf("  duplicate-finger check of a fresh template: %7.1f ms\n", duplicateCheck(db));
    db.close();
    return 0;
}
