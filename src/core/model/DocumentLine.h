#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class TextPool;

// One line of a billing document.
struct DocumentLine {
    QUuid id = QUuid::createUuid();
    QString description;
    double quantity = 1;
    qint64 unitCents = 0; // unit price before VAT
    double vatRate = 21; // percent
    double discountPercent = 0;

    // Unit price × quantity less the discount, rounded to the cent, halves away from zero.
    qint64 netCents() const;

    QJsonObject toJson() const;
    // Needs all six keys with the right types; anything less fails the whole line.
    static std::optional<DocumentLine> fromJson(const QJsonValue& value);

    static QJsonArray toJsonArray(const QList<DocumentLine>& lines);
    static std::optional<QList<DocumentLine>> fromJsonArray(const QJsonValue& value);

    // The lines as the store keeps them whole (StoreBlob), and back; nothing when the bytes do not decode.
    static QByteArray toBlobArray(const QList<DocumentLine>& lines);
    static std::optional<QList<DocumentLine>> fromBlobArray(QByteArrayView bytes, TextPool& pool);

    friend bool operator==(const DocumentLine&, const DocumentLine&) = default;
};
