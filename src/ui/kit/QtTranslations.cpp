#include "QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's French file leaves out the texts of the file icon provider: a folder's type in the file panel would say
// "Folder". They are answered here when the file has nothing.
class QtFrench final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString translated = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!translated.isEmpty() || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return translated;
        static const QHash<QByteArray, QString> missing{{"Folder", QStringLiteral("Dossier")},
            {"File Folder", QStringLiteral("Dossier")}, {"Drive", QStringLiteral("Lecteur")},
            {"Shortcut", QStringLiteral("Raccourci")}, {"Alias", QStringLiteral("Alias")},
            {"Unknown", QStringLiteral("Inconnu")}, {"File", QStringLiteral("Fichier")}};
        return missing.value(QByteArray(sourceText));
    }
};

} // namespace

namespace QtTranslations {

bool install(QCoreApplication& application)
{
    const QString name = QStringLiteral("qtTranslations");
    if (application.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QtFrench(&application);
    translator->setObjectName(name);
    // "qtbase_fr_BE" is not shipped: the loader falls back to "qtbase_fr".
    if (!translator->load(QLocale(QStringLiteral("fr_BE")), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtTranslations
