#pragma once

#include <QWidget>

class BoundField;
class QLabel;

// The line under a field that tells the user what became of his text in it: another computer's text replaced it
// (a field bound to a record), or the field refused it (a note its field fills). Hidden otherwise.
class FieldNote : public QWidget {
    Q_OBJECT

public:
    static inline const QString lostEditText
        = QStringLiteral("Modifié sur un autre ordinateur : votre texte n’a pas été gardé.");

    explicit FieldNote(BoundField* field, QWidget* parent = nullptr);
    // A note its owner fills with tell().
    explicit FieldNote(QWidget* parent = nullptr);

    QLabel* label() const { return m_text; }
    // Shows the text; hides the note when it is empty.
    void tell(const QString& text);

private:
    void build(const QString& text);

    QLabel* m_text = nullptr;
};
