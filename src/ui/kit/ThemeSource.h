#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the theme follows: the accent colour text and the background mood (its raw text) that the workshop's
// branding chooses. Each setter notifies only on a real change; every themed widget repaints on these signals.
class ThemeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // "#" and six hexadecimal digits as the branding holds it; absent means the product accent.
    const std::optional<QString>& accentHex() const { return m_accentHex; }
    void setAccentHex(const std::optional<QString>& accentHex);

    // The raw text of the background mood ("noir", "anthracite", "nuit", "foret", "bordeaux").
    const QString& mood() const { return m_mood; }
    void setMood(const QString& mood);

signals:
    void accentChanged();
    void moodChanged();

private:
    std::optional<QString> m_accentHex;
    QString m_mood = QStringLiteral("noir");
};
