#pragma once

#include "account/BackgroundMood.h"

#include <QAbstractButton>

// One background mood of the branding settings: a small picture of a screen in the mood's page tone with a raised
// tile in its corner, and the mood's name under it. The mood in use is framed in the accent and named in bold.
class MoodSwatch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize swatchSize{76, 50};

    explicit MoodSwatch(BackgroundMood mood, QWidget* parent = nullptr);

    BackgroundMood mood() const { return m_mood; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    BackgroundMood m_mood;
    bool m_current = false;
};
