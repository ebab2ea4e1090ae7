/*
 * Holds the French choice lists as constants that are built when first asked for and then shared
 * by reference. Each function owns one static list, which C++ initializes once even when several
 * threads call it together, and which lasts until the program ends. The order of the entries is
 * the order callers receive.
 */
#include "Catalog.h"

namespace Catalog {

const QStringList& services()
{
    static const QStringList list{
        QStringLiteral("Reprogrammation moteur"),
        QStringLiteral("Reprogrammation moteur (domicile)"),
        QStringLiteral("Pack All In"),
        QStringLiteral("Reprogrammation boîte automatique"),
        QStringLiteral("Suppression vitesse maximale"),
        QStringLiteral("Conversion E85 / Éthanol"),
        QStringLiteral("Diagnostic"),
        QStringLiteral("Retour origine"),
        QStringLiteral("Autre"),
    };
    return list;
}

// The dash is an entry like the others and comes first, here and in tools() and readMethods();
// services(), fuels() and gearboxes() start directly with a real choice. Code that takes the first
// entry therefore gets "—" from some lists only.
const QStringList& stages()
{
    static const QStringList list{
        QStringLiteral("—"),
        QStringLiteral("Stage 1"),
        QStringLiteral("Stage 1+"),
        QStringLiteral("Stage 2"),
        QStringLiteral("Stage 2+"),
        QStringLiteral("Stage 3"),
        QStringLiteral("Sur mesure"),
    };
    return list;
}

// "Autre" closes this list and services(), so a new entry belongs before it to keep it last.
const QStringList& tools()
{
    static const QStringList list{
        QStringLiteral("—"),
        QStringLiteral("KESS3"),
        QStringLiteral("K-TAG"),
        QStringLiteral("Autotuner"),
        QStringLiteral("Magic Motorsport Flex"),
        QStringLiteral("bFlash"),
        QStringLiteral("CMDFlash"),
        QStringLiteral("PCMFlash"),
        QStringLiteral("Autre"),
    };
    return list;
}

const QStringList& readMethods()
{
    static const QStringList list{
        QStringLiteral("—"),
        QStringLiteral("OBD"),
        QStringLiteral("Bench"),
        QStringLiteral("Boot"),
        QStringLiteral("BDM"),
    };
    return list;
}

const QStringList& fuels()
{
    static const QStringList list{
        QStringLiteral("Essence"),
        QStringLiteral("Diesel"),
        QStringLiteral("Hybride"),
        QStringLiteral("E85"),
        QStringLiteral("GPL"),
        QStringLiteral("Électrique"),
    };
    return list;
}

const QStringList& gearboxes()
{
    static const QStringList list{
        QStringLiteral("Manuelle"),
        QStringLiteral("Automatique"),
        QStringLiteral("DSG / Double embrayage"),
    };
    return list;
}

} // namespace Catalog
