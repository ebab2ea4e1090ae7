/*
 * Hosts the editor that the wiring's factory makes for one document, in a column under the bar
 * with the close button. Construction and setDocument() both go through rebuildEditor(), which
 * retires the current editor, names the window and calls makeEditor(). The new editor gets two
 * callbacks: one hands over another document and leads back into setDocument(), the other rejects
 * the dialog. The sheet also follows the document's model context, to rename its window and to
 * close when the document is removed.
 */
#include "DocumentSheet.h"

#include "kit/EditingFocus.h"
#include "kit/GhostButtonStyle.h"
#include "kit/ReadingOrder.h"
#include "model/BillingDocument.h"
#include "model/DocumentKindLabel.h"
#include "model/ModelContext.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

DocumentSheet::DocumentSheet(std::shared_ptr<BillingDocument> document, const AppServices& environment,
    const ScreenWiring& wiring, QWidget* parent)
    : Sheet(sheetSize, {}, parent), m_document(std::move(document)), m_environment(environment), m_wiring(wiring)
{
    setObjectName(QStringLiteral("documentSheet"));
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(14, 14, 14, 0);
    bar->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Fermer"), content);
    m_close->setObjectName(QStringLiteral("closeSheet"));
    m_close->setAutoDefault(false);
    GhostButtonStyle::apply(m_close);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(m_close);
    column->addLayout(bar);
    m_editorPlace = new QWidget(content);
    auto* place = new QVBoxLayout(m_editorPlace);
    place->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_editorPlace, 1);
    setContent(content);

    // A document deleted elsewhere (with its client, by a pull) must not stay open in an editor.
    closeWhenRemoved(m_document->modelContext(), [this] { return m_document.get(); });
    // The signal carries whichever record changed, so the pointer comparison keeps the shown
    // document only. The lambda reads m_document when it runs, so the filter follows
    // setDocument().
    if (ModelContext* context = m_document->modelContext())
        connect(context, &ModelContext::recordChanged, this, [this](Record* changed) {
            if (changed == m_document.get())
                nameWindow();
        });
    rebuildEditor();
}

void DocumentSheet::setDocument(std::shared_ptr<BillingDocument> document)
{
    // A null document or the one already shown leaves the editor, and whatever is being typed in
    // it, as it is.
    if (!document || document == m_document)
        return;
    m_document = std::move(document);
    rebuildEditor();
}

void DocumentSheet::nameWindow()
{
    const std::optional<QString> number = m_document->number();
    setWindowTitle(documentKindLabel(m_document->kind())
        + (number ? QStringLiteral(" ") + *number : QStringLiteral(" — brouillon")));
}

void DocumentSheet::rebuildEditor()
{
    // m_editor is emptied first, so editor() answers null if the factory makes nothing. The old
    // editor is held by a QPointer, which turns null if the widget is destroyed during the steps
    // below.
    const QPointer<QWidget> old = std::exchange(m_editor, nullptr);
    const QWidget* focused = focusWidget();
    const bool keyboardInOld = old && focused && old->isAncestorOf(focused);
    if (old)
        EditingFocus::endWithin(*old);
    nameWindow();
    makeEditor();
    // The keyboard goes on in the new document before the old one hides: hiding it would hand the keyboard to the
    // sheet's bar.
    if (m_editor && keyboardInOld && isVisible()) {
        m_editor->show();
        // Lays the new editor out now rather than at a later event, so that it has its place
        // before its first field is looked for.
        m_editorPlace->layout()->activate();
        if (QWidget* first = ReadingOrder::firstField(m_editor))
            ReadingOrder::focus(first, true);
    }
    // The old editor may be the caller (its onOpen): it goes once its call has returned.
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void DocumentSheet::makeEditor()
{
    if (!m_wiring.actions.documentEditor)
        return;
    // The editor may keep these callbacks longer than the sheet lives; through the QPointer they
    // then do nothing.
    QPointer<DocumentSheet> self(this);
    m_editor = m_wiring.actions.documentEditor(
        m_document,
        [self](const std::shared_ptr<BillingDocument>& other) {
            if (self)
                self->setDocument(other);
        },
        [self] {
            if (self)
                self->reject();
        },
        m_editorPlace);
    if (m_editor)
        m_editorPlace->layout()->addWidget(m_editor);
}
