#pragma once

#include "kit/Sheet.h"

#include <QColor>

#include <functional>

class QVBoxLayout;

// The frame of the sheets that hand over a link of the account server: the section heading, the title in capitals,
// an explanation that wraps and "Terminé" (Return), above a divider and the sheet's own content in a column 14
// apart. The frame is 640 wide and as tall as what it shows, on the mood's background.
class LinkSheetFrame : public Sheet {
    Q_OBJECT

public:
    static constexpr int frameWidth = 640;

    LinkSheetFrame(const QString& section, const QString& systemImage, const QString& title, const QString& message,
        QWidget* parent = nullptr);

    QPushButton* doneButton() const { return m_done; }

    // A short message in a colour with its symbol before it, wrapping over as many lines as it needs. The text is
    // shown as it is, never read as rich text; the colour is asked for again when the accent changes.
    static QWidget* notice(const QString& text, const QString& systemImage, std::function<QColor()> colour);

protected:
    // Removes every view of the content.
    void clearContent();
    void addContent(QWidget* view, Qt::Alignment alignment = {});
    // Makes the sheet as tall as its header and content at its width; called after each change of the content.
    void fitHeight();

    // Each presentation of the sheet starts its first load once, when shown, and loses its state when closed.
    virtual void presented() = 0;
    virtual void dismissed() = 0;
    // Counts the closings: the answer of a load begun before the last one belongs to a presentation that is over.
    quint64 presentation() const { return m_presentation; }

    void showEvent(QShowEvent* event) override;

private:
    bool m_presented = false;
    quint64 m_presentation = 0;
    QPushButton* m_done;
    QWidget* m_content;
    QVBoxLayout* m_column;
};
