/*
 * Maps each section to its French title and to its symbol name through two parallel switches,
 * which hold no state and must both gain a case when a section is added.
 */
#include "AppSection.h"

QString sectionTitle(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return QStringLiteral("Tableau de bord");
    case AppSection::clients:
        return QStringLiteral("Clients");
    case AppSection::vehicles:
        return QStringLiteral("Véhicules");
    case AppSection::jobs:
        return QStringLiteral("Interventions");
    case AppSection::agenda:
        return QStringLiteral("Agenda");
    case AppSection::billing:
        return QStringLiteral("Facturation");
    case AppSection::accounting:
        return QStringLiteral("Comptabilité");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a section left without a case.
    return QString();
}

QString sectionSystemImage(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return QStringLiteral("gauge.with.dots.needle.67percent");
    case AppSection::clients:
        return QStringLiteral("person.2.fill");
    case AppSection::vehicles:
        return QStringLiteral("car.side.fill");
    case AppSection::jobs:
        return QStringLiteral("cpu");
    case AppSection::agenda:
        return QStringLiteral("calendar");
    case AppSection::billing:
        return QStringLiteral("doc.text.fill");
    case AppSection::accounting:
        return QStringLiteral("building.columns.fill");
    }
    return QString();
}
