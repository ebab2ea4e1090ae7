#pragma once

#include <QLineEdit>

#include <functional>

// The plain input of a sign-in field: no frame or background of its own (the field draws them). A field may have a
// Return action of its own; without one, Return goes on to the card, whose default button takes it.
class AuthLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit AuthLineEdit(QWidget* parent = nullptr);

    void setReturnAction(std::function<void()> action) { m_returnAction = std::move(action); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_returnAction;
};
