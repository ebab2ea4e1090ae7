#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// What the server read from a supplier invoice. The texts are empty when the server found nothing.
struct InvoiceFields {
    QString supplier;
    QString supplierVat;
    QString reference;
    QString date; // "yyyy-MM-dd"
    QString description;
    QString category; // raw text of an expense category
    bool isCredit = false;
    std::optional<qint64> netCents;
    std::optional<qint64> vatCents;
    std::optional<qint64> grossCents;
    std::optional<double> vatRate; // percent, between 0 and 100

    static std::optional<InvoiceFields> fromJson(const QJsonValue& value);

    friend bool operator==(const InvoiceFields&, const InvoiceFields&) = default;
};

// The reply of a receipt reading: the fields, where they came from, sentences for the user and the names of the
// fields the server is not sure of.
struct InvoiceReading {
    QString source;
    InvoiceFields fields;
    QStringList warnings;
    QStringList uncertain;

    // A rate outside 0 to 100, or an amount that is no whole number of cents within 64 bits, is dropped and its
    // field named uncertain, so that nobody uses it unchecked.
    static std::optional<InvoiceReading> fromJson(const QJsonValue& value);

    friend bool operator==(const InvoiceReading&, const InvoiceReading&) = default;
};
