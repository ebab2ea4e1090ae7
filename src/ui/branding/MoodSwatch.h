#pragma once

#include "account/BackgroundMood.h"

#include <QAbstractButton>

// One background mood of the branding settings: a small picture of a screen in the mood's page tone with a raised
// tile in its corner, and the mood's name under it. The mood in use is framed in the accent and named in bold. The
// moods are one choice, heard as radio buttons with the mood in use checked; the one with the keyboard on it is
// outlined a little away from its picture.
class MoodSwatch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize swatchSize{76, 50};
    // The room around the picture where the keyboard's outline is drawn.
    static constexpr int focusMargin = 4;

    explicit MoodSwatch(BackgroundMood mood, QWidget* parent = nullptr);

    BackgroundMood mood() const { return m_mood; }
    bool isCurrent() const { return isChecked(); }
    void setCurrent(bool current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    BackgroundMood m_mood;
};
