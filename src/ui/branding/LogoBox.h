#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

// The box of the branding settings that shows the logo in use, the workshop's own or the product's, and takes a
// picture file dropped on it. While a file is dragged over it, its border turns to a dashed line in the accent.
class LogoBox : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize boxSize{220, 110};

    explicit LogoBox(QWidget* parent = nullptr);

    // A file is being dragged over the box.
    bool isDropTargeted() const { return m_dropTargeted; }
    // Whether the product logo is shown, for want of the workshop's own.
    bool showsProductLogo() const;

signals:
    // The first of the dropped addresses, as a local path (empty for an address that is not a file).
    void dropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLogo();
    void setDropTargeted(bool targeted);

    QWidget* m_productLogo;
    bool m_dropTargeted = false;
};
