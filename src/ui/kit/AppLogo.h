#pragma once

#include <QWidget>

#include <memory>

class Wordmark;

// The product's logo at a given width, its height following from its proportions: the wordmark in white with its
// accent letter.
class AppLogo : public QWidget {
    Q_OBJECT

public:
    explicit AppLogo(double width, QWidget* parent = nullptr);
    ~AppLogo() override;

    // The logo as wide as it can be while it fits in the box.
    static AppLogo* fitting(const QSizeF& box, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale() const;

    std::unique_ptr<Wordmark> m_mark; // drawn at a reference size, then scaled
    double m_width;
};
