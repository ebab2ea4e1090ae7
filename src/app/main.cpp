#include "shell/AppAssembly.h"

#include "platform/SystemTimeZone.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    SystemTimeZone::pin(); // first: it sets a variable, which is safe only while no other thread runs
    QApplication application(argc, argv);
    return AppAssembly::run(application);
}
