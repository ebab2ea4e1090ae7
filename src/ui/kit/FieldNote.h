#pragma once

#include <QWidget>

class BoundField;
class QLabel;

// The line under a field bound to a record that tells the user his text in it was not kept: another computer's
// text replaced it. Hidden otherwise.
class FieldNote : public QWidget {
    Q_OBJECT

public:
    static inline const QString lostEditText
        = QStringLiteral("Modifié sur un autre ordinateur : votre texte n’a pas été gardé.");

    explicit FieldNote(BoundField* field, QWidget* parent = nullptr);

    QLabel* label() const { return m_text; }

private:
    QLabel* m_text;
};
