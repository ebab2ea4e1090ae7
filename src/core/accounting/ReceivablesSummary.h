#pragma once

#include "billing/Receivable.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The "À encaisser" tab: the open invoices split by lateness, and what each of their rows shows.
struct ReceivablesSummary {
    struct Row {
        QString client; // the buyer's company, else its name, else "Client"
        QString detail; // "F2026-001 · échéance 14 mars 2026 · 2 rappel(s)"
        QString lateness; // "À L’HEURE" or "3 J DE RETARD"
        bool late = false;
        QString amount;

        friend bool operator==(const Row&, const Row&) = default;
    };

    qint64 totalCents = 0;
    qint64 notYetDueCents = 0; // up to the due date, and without one
    qint64 lateUpTo30Cents = 0; // 1 to 30 days late
    qint64 lateOver30Cents = 0; // 31 days late and more
    QList<Row> rows; // in the order of the receivables given

    static ReceivablesSummary of(const QList<Receivable>& receivables);
    static Row rowOf(const Receivable& receivable);

    friend bool operator==(const ReceivablesSummary&, const ReceivablesSummary&) = default;
};
