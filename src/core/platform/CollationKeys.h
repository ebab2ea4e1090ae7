#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <memory>

struct UCollator;

// Sort keys of texts in a locale's order (Belgian French unless told otherwise) with case set aside: two keys compare
// as bytes (QByteArray::compare) as a case-insensitive QCollator of that locale compares the texts, so that a long list
// is ordered once per edit of a text rather than by collating at every comparison.
class CollationKeys {
public:
    explicit CollationKeys(const QLocale& locale = QLocale(QLocale::French, QLocale::Belgium));
    // With numeric set, runs of digits order by their value, as a QCollator in numeric mode.
    CollationKeys(const QLocale& locale, bool numeric);

    QByteArray of(const QString& text) const;

private:
    // None for the C locale, which QCollator orders by code units.
    std::shared_ptr<UCollator> m_collator;
};
