// Writes the application's icon at the given sizes, as "<size>.png" in a folder, for the installed menu entry. Run at
// build time: the icons are the window's own drawing, not a copy of it.
//
// Usage: mervalon_icons <desktop file name> <folder> <size>...

#include "kit/Fonts.h"
#include "shell/AppIcon.h"
#include "shell/MervalonApp.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // No display is needed to draw into an image, and a build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        err << "usage: mervalon_icons <desktop file name> <folder> <size>...\n";
        return 2;
    }
    // The menu entry's files are named after the desktop file the window announces; both must agree.
    if (arguments.at(1) != MervalonApp::desktopFileName) {
        err << "the window announces the desktop file " << MervalonApp::desktopFileName << ", not " << arguments.at(1)
            << "\n";
        return 1;
    }
    if (!Fonts::load()) {
        err << "the application's fonts are missing\n";
        return 1;
    }
    const QDir folder(arguments.at(2));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << "\n";
        return 1;
    }
    for (const QString& text : arguments.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0) {
            err << "not a size: " << text << "\n";
            return 2;
        }
        const QString path = folder.filePath(QString::number(size) + QStringLiteral(".png"));
        if (!AppIcon::image(size).save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
