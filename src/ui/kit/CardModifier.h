#pragma once

#include <QWidget>

class QVBoxLayout;

// The card look around any content: the content padded on all four edges, on a rounded rectangle of radius 12 in
// the mood's card tone with a border.
class CardModifier : public QWidget {
    Q_OBJECT

public:
    explicit CardModifier(int padding, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

// Wraps the content in a card with that padding.
CardModifier* card(QWidget* content, int padding);
