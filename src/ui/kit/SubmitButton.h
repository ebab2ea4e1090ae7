#pragma once

#include <QPushButton>

class QTimer;

// The main button of a sign-in card, across the card's width in the primary look. While loading it shows a small
// turning ring and its loading title and cannot be pressed; while not enabled it cannot be pressed either and is
// drawn at 60 % opacity (loading alone does not dim it). It is the card's default button: Return anywhere in the
// card that no field takes for itself presses it.
class SubmitButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr double dimmedOpacity = 0.6;

    SubmitButton(const QString& title, const QString& loadingTitle, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSubmitEnabled() const { return m_enabled; }
    bool isDimmed() const { return !m_enabled; }
    void setLoading(bool loading);
    void setSubmitEnabled(bool enabled);

    // Makes this the default button of the card: a Return that reaches the card unhandled presses it.
    void makeDefaultOf(QWidget* card);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString m_title;
    QString m_loadingTitle;
    bool m_loading = false;
    bool m_enabled = true;
    QTimer* m_spin;
    int m_step = 0;
};
