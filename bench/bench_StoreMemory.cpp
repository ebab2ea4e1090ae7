// The memory the ten-year library holds once it is open, before any screen is made.
//
//   bench_StoreMemory [folder]
//
// Generates the busy workshop's library in the folder (a temporary one by default; kept when the folder already holds
// a store), opens it in a child process of its own, waits for the index of the files' digests, and prints the
// resident memory then, with the peak of the open. The program must stay within 250 MB after every section was
// shown, so the records alone must come well below that.

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "model/ModelContext.h"
#include "model/TuneFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace BenchSupport;

// The child: opens the store and answers with its resident memory, its peak and the number of files.
int openOnly(const QString& folder)
{
    auto context = openOrDie(folder);
    (void)context->fileDigests();
    print(QStringLiteral("%1 %2 %3")
              .arg(statusKilobytes("VmRSS:"))
              .arg(statusKilobytes("VmHWM:"))
              .arg(context->fetchCount<TuneFile>()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (TenYearLibrary::generateIfAsked(argc, argv))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--open")
        return openOnly(arguments.at(2));

    QTemporaryDir temporary;
    const QString folder = arguments.size() > 1 ? arguments.at(1) : temporary.path();
    QDir().mkpath(folder);
    const QString self = QCoreApplication::applicationFilePath();
    if (!QFileInfo::exists(QDir(folder).filePath(ModelContext::storeFileName))
        && QProcess::execute(self, {QStringLiteral("--generate"), folder}) != 0) {
        print(QStringLiteral("The library could not be generated."));
        return 1;
    }
    QProcess child;
    child.start(self, {QStringLiteral("--open"), folder});
    child.waitForFinished(-1);
    const QList<QByteArray> answer = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || answer.size() != 3) {
        print(QStringLiteral("The library could not be opened."));
        return 1;
    }
    print(QStringLiteral("resident memory once the library is open (%1 files; peak %2 MB): %3 MB (goal <= 250 MB)")
              .arg(QString::fromLatin1(answer[2]))
              .arg(answer[1].toLongLong() / 1024)
              .arg(answer[0].toLongLong() / 1024));
    return 0;
}
