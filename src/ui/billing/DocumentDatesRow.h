#pragma once

#include "billing/DocumentEditorTexts.h"

#include <QWidget>

#include <memory>

class BillingDocument;
class Clock;
class DocumentStatusBadge;
class QHBoxLayout;
class QLabel;

// The line under the editor's header: the status badge, then the dates that apply (issue, due date, sending, last
// reminder, validity), each on one line in 11.
class DocumentDatesRow : public QWidget {
    Q_OBJECT

public:
    DocumentDatesRow(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent = nullptr);

    void refresh();
    // The texts after the badge, as shown.
    QStringList texts() const;
    DocumentStatusBadge* badge() const { return m_badge; }

    static QColor colour(DocumentEditorTexts::Tone tone);

private:
    std::shared_ptr<BillingDocument> m_document;
    const Clock& m_clock;
    QHBoxLayout* m_layout;
    DocumentStatusBadge* m_badge;
    QList<QLabel*> m_pieces;
};
