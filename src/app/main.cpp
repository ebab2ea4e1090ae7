#include "shell/AppAssembly.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return AppAssembly::run(application);
}
