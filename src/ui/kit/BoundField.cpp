#include "BoundField.h"

#include "kit/EditingFocus.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

bool isReadOnly(const QWidget* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(control))
        return box->isReadOnly();
    return false;
}

// A multi-line control keeps its text as paragraphs: every kind of line end it reads is shown as one paragraph
// separator, and its no-break spaces and line separators are told apart only by its raw text.
bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

} // namespace

BoundField::BoundField(QWidget* control) : QObject(control), m_control(control)
{
    control->installEventFilter(this);
}

BoundField* BoundField::text(QLineEdit* edit, Binding<QString> value)
{
    auto* field = new BoundField(edit);
    field->bindText(std::move(value),
        {.read = [edit] { return edit->text(); },
            .put =
                [edit](const QString& text) {
                    const int cursor = edit->cursorPosition();
                    edit->setText(text);
                    edit->setCursorPosition(std::min(cursor, int(text.size())));
                },
            .group = [](const QString&, qsizetype) -> qsizetype { return 1; },
            .shownAs = [](const QString& text, qsizetype at) { return text.at(at); },
            .typed = [](const QString& typed) { return typed; },
            .selection =
                [edit] {
                    const qsizetype from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                    const qsizetype to = edit->hasSelectedText() ? edit->selectionEnd() : from;
                    return std::optional<TextMerge::Edit>(TextMerge::Edit{from, to, QString()});
                },
            .setReadOnly = [edit](bool readOnly) { edit->setReadOnly(readOnly); }});
    connect(edit, &QLineEdit::textChanged, field, &BoundField::write);
    return field;
}

BoundField* BoundField::text(QPlainTextEdit* edit, Binding<QString> value)
{
    auto* field = new BoundField(edit);
    field->bindText(std::move(value),
        {.read = [edit] { return edit->document()->toRawText(); },
            .put =
                [edit](const QString& text) {
                    // The reader keeps his place in a long text that changes elsewhere.
                    const int cursor = edit->textCursor().position();
                    const int scrolled = edit->verticalScrollBar()->value();
                    edit->setPlainText(text);
                    QTextCursor kept = edit->textCursor();
                    kept.setPosition(std::min(cursor, int(edit->document()->characterCount()) - 1));
                    edit->setTextCursor(kept);
                    edit->verticalScrollBar()->setValue(scrolled);
                },
            .group = [](const QString& text, qsizetype at) -> qsizetype {
                return text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
            },
            .shownAs
            = [](const QString& text,
                  qsizetype at) { return isLineEnd(text.at(at)) ? QChar(QChar::ParagraphSeparator) : text.at(at); },
            .typed =
                [](QString typed) {
                    typed.replace(QChar::ParagraphSeparator, u'\n');
                    typed.replace(QChar::LineSeparator, u'\n');
                    return typed;
                },
            .selection =
                [edit] {
                    const QTextCursor cursor = edit->textCursor();
                    return std::optional<TextMerge::Edit>(
                        TextMerge::Edit{cursor.selectionStart(), cursor.selectionEnd(), QString()});
                },
            .setReadOnly = [edit](bool readOnly) { edit->setReadOnly(readOnly); }});
    connect(edit, &QPlainTextEdit::textChanged, field, &BoundField::write);
    return field;
}

BoundField* BoundField::control(QWidget* widget, std::function<bool()> inStep, std::function<void()> show)
{
    auto* field = new BoundField(widget);
    field->m_inStep = std::move(inStep);
    field->m_show = std::move(show);
    return field;
}

void BoundField::bindText(Binding<QString> value, Shown shown)
{
    m_value = std::move(value);
    m_shown = std::move(shown);
    m_inStep = [this] { return m_value.get() == m_text; };
    m_show = [this] { showText(); };
    m_showing = true;
    m_show();
    m_showing = false;
}

QString BoundField::shownForm(const QString& stored, QList<qsizetype>& places) const
{
    QString shown;
    shown.reserve(stored.size());
    places.clear();
    places.reserve(stored.size() + 1);
    for (qsizetype at = 0; at < stored.size();) {
        const qsizetype length = m_shown.group(stored, at);
        places.append(at);
        shown.append(m_shown.shownAs(stored, at));
        at += length;
    }
    places.append(stored.size());
    return shown;
}

void BoundField::showText()
{
    m_written = m_value.get();
    m_text = m_written;
    m_shownText = shownForm(m_text, m_places);
    m_typed = false;
    m_shown.put(m_shownText);
    const QString held = m_shown.read();
    m_cut = held != m_shownText;
    if (m_cut) {
        // Written back, the part the control holds would replace the whole stored text.
        m_shownText = held;
        if (!isReadOnly(m_control)) {
            m_shown.setReadOnly(true);
            m_madeReadOnly = true;
            m_control->setToolTip(QStringLiteral("Ce texte est trop long pour être modifié ici."));
        }
    } else if (m_madeReadOnly) {
        m_shown.setReadOnly(false);
        m_madeReadOnly = false;
        m_control->setToolTip(QString());
    }
}

bool BoundField::isEditing() const
{
    return m_focused && m_control->isEnabled() && !isReadOnly(m_control);
}

void BoundField::follow()
{
    // The record tells of the control's own write while it is being written.
    if (m_writing)
        return;
    if (isEditing()) {
        if (m_value.get)
            heard(m_value.get());
        return;
    }
    if (m_inStep())
        return;
    m_showing = true;
    m_show();
    m_showing = false;
}

void BoundField::write()
{
    if (m_showing || m_writing)
        return;
    const QString typed = m_shown.read();
    if (typed == m_shownText)
        return;
    if (m_cut) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_showing = true;
                m_show();
                m_showing = false;
            },
            Qt::QueuedConnection);
        return;
    }
    const TextMerge::Edit onScreen = TextMerge::edit(m_shownText, typed, m_selected);
    m_selected.reset();
    TextMerge::Edit mine{m_places.at(onScreen.from), m_places.at(onScreen.to), m_shown.typed(onScreen.inserted)};
    // A line feed typed right after a lone carriage return would make one line end with it: it comes as a whole
    // CR LF of its own, and the text keeps the two line ends the user sees.
    if (mine.inserted.startsWith(u'\n') && mine.from > 0 && m_text.at(mine.from - 1) == u'\r')
        mine.inserted.prepend(u'\r');
    const QString stored = m_value.get();
    heard(stored);
    const QString written = TextMerge::rebase(m_text, mine, stored);
    m_text.replace(mine.from, mine.to - mine.from, mine.inserted);
    m_shownText = typed;
    const QString form = shownForm(m_text, m_places);
    if (written != stored) {
        // The user's edit as it lands in the stored text.
        const TextMerge::Edit placed = TextMerge::edit(stored, written);
        const qsizetype end = placed.from + placed.inserted.size();
        if (m_typed) {
            m_typedFrom = std::min(TextMerge::moved(m_typedFrom, {placed}), placed.from);
            m_typedTo = std::max(TextMerge::moved(m_typedTo, {placed}), end);
        } else {
            m_typedFrom = placed.from;
            m_typedTo = end;
        }
        m_typed = true;
    }
    m_writing = true;
    if (written != stored)
        m_value.set(written);
    m_writing = false;
    m_written = written;
    // A line end typed right after a lone carriage return makes one with it: the control shows the text as stored.
    if (form.size() != typed.size()) {
        m_showing = true;
        m_shown.put(form);
        m_shownText = m_shown.read();
        m_showing = false;
    }
    // Typed without the focus (a value put in by the program): the control shows the stored text once the change
    // is over.
    if (written != m_text && !isEditing())
        QMetaObject::invokeMethod(this, &BoundField::follow, Qt::QueuedConnection);
    emit edited();
}

void BoundField::heard(const QString& stored)
{
    if (stored == m_written)
        return;
    if (m_typed) {
        const QList<TextMerge::Edit> theirs = TextMerge::changes(m_written, stored);
        // Another writer removed characters the user typed: his version was not built on the user's text.
        for (const TextMerge::Edit& change : theirs) {
            if (std::max(change.from, m_typedFrom) < std::min(change.to, m_typedTo))
                setLostEdit(true);
        }
        m_typedFrom = TextMerge::moved(m_typedFrom, theirs);
        m_typedTo = std::max(m_typedFrom, TextMerge::moved(m_typedTo, theirs));
    }
    m_written = stored;
}

void BoundField::setLostEdit(bool lost)
{
    if (lost == m_lostEdit)
        return;
    m_lostEdit = lost;
    emit lostEditChanged(lost);
}

bool BoundField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        const EditingFocus::Change change = EditingFocus::of(*event);
        if (change == EditingFocus::Change::begins) {
            // Back in the control after it showed the stored text, the user has seen what was kept.
            if (!m_focused)
                setLostEdit(false);
            m_focused = true;
        } else if (change == EditingFocus::Change::ends) {
            m_focused = false;
            follow();
        } else if (m_shown.selection && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
            m_selected = m_shown.selection();
        }
    }
    return QObject::eventFilter(watched, event);
}
