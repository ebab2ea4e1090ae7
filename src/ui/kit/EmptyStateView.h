#pragma once

#include <QWidget>

// The placeholder of an empty list or screen: a large accent symbol, a bold title and a centred message, in the
// middle of all the space offered, over the page background.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    EmptyStateView(const QString& title, const QString& message, const QString& systemImage, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
