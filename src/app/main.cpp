#include "shell/MervalonApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    MervalonApp app(application);
    app.show();
    return application.exec();
}
