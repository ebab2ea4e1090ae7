#pragma once

#include <QWidget>

class QLabel;

// The top of every sign-in card: the section title "Espace pro", the card's title in large black italic capitals
// and its subtitle, wrapped over as many lines as it needs.
class CardHeader : public QWidget {
    Q_OBJECT

public:
    CardHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};
