#include "AdminVerbs.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return AdminVerbs::run(app.arguments().mid(1));
}
