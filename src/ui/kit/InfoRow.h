#pragma once

#include <QWidget>

class QLabel;

// A small capital label over a value the user can select and copy, wrapped when its place is too narrow; an empty
// value shows a muted dash.
class InfoRow : public QWidget {
    Q_OBJECT

public:
    InfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    void setValue(const QString& value);

    QSize sizeHint() const override;

private:
    QLabel* m_value;
};
