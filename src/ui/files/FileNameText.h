#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

// A file's name over one or two lines, as narrow places show it: broken only at its separators (before a ".", after a
// "_", a "-" or a space), never inside a word; what two lines cannot hold is cut in the middle, keeping the end and
// its extension, and the whole name is then its tool tip. Painted, the name is still named for assistive technologies.
class FileNameText : public QWidget {
    Q_OBJECT

public:
    FileNameText(const QString& name, const QFont& font, QWidget* parent = nullptr);

    const QString& text() const { return m_name; }
    // The lines as drawn at the current width.
    QStringList shownLines() const;
    // The lines the name takes at the width.
    static QStringList linesAt(const QString& name, const QFont& font, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_name;
    QFont m_font;
};
