#pragma once

#include "PageView.h"

#include <QList>
#include <QString>

#include <memory>

class BillingDocument;

// The printed form of a quote, invoice or credit note: A4 pages for the PDF renderer and the suggested file name.
namespace DocumentPDF {

// The pages, never none. The first page holds at most 13 lines and every further page at most 24; a page ends
// earlier when its next row would not fit above the footer, a description taller than a page continues on the next
// page, and the closing blocks (totals, mentions, payment, notes) move to one more page when they do not fit under
// the last rows; a footer text taller than a page continues, line by line, on the pages after the closing blocks.
// The pages print a detached copy of the document: the document, its client, the seller, the footer and the
// branding are those of the moment of this call, so the pages may be drawn on another thread.
QList<PageView> pages(const std::shared_ptr<const BillingDocument>& document);
// The same pages printing copy, a detached copy of source (BillingDocument::detachedCopy) made on this thread; the
// seller and footer come from source's settings.
QList<PageView> pages(const BillingDocument& source, std::shared_ptr<const BillingDocument> copy);

// The number (or the kind's word and " brouillon" for a draft) and the buyer's company or name, joined by " — ",
// then ".pdf". A "/" of the number stays: callers that write to a folder make the name safe themselves.
QString defaultName(const BillingDocument& document);

} // namespace DocumentPDF
