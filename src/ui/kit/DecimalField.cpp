/*
 * Edits an optional number as text, with a note under the line that tells why a text is refused.
 * Each accepted text goes straight to the binding; a refused one puts back m_before, the value
 * from before the current run of typing. startsFromValue() sets that starting point and
 * followTyping() moves it as the user edits.
 */
#include "DecimalField.h"

#include "kit/FieldNote.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

DecimalField::DecimalField(const QString& title, Binding<std::optional<double>> value, QWidget* parent)
    : NumericField(title, parent), m_value(std::move(value))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(4);
    m_row->addWidget(lineEdit(), 1);
    column->addLayout(m_row);
    m_note = new FieldNote(this);
    m_note->setObjectName(QStringLiteral("refusalNote"));
    column->addWidget(m_note);
}

QString DecimalField::refusal(NumericEntry::Reading kind, const RefusalWords& words, const QString& limit)
{
    switch (kind) {
    case NumericEntry::Reading::negative:
        return QStringLiteral("%1 : pas de %2 ici.").arg(words.refused, words.negative);
    case NumericEntry::Reading::beyondLimit:
        return QStringLiteral("%1 : plus de %2.").arg(words.refused, limit);
    case NumericEntry::Reading::unreadable:
        return QStringLiteral("%1 : illisible (ex. %2).").arg(words.refused, words.example);
    // No refusal: read() and reformatted() take an empty string as an accepted text.
    case NumericEntry::Reading::empty:
    case NumericEntry::Reading::number:
        break;
    }
    return QString();
}

QString DecimalField::formattedValue() const
{
    return shown(m_value.get());
}

QString DecimalField::reformatted(const QString& text) const
{
    const Taken taken = take(text);
    return taken.refusal.isEmpty() ? shown(taken.value) : QString();
}

void DecimalField::read(const QString& text)
{
    // The fallback must be settled before store() changes the value. While the field rewrites its
    // own text, neither the fallback nor the note changes, and a refused text stores nothing.
    if (!isRewriting())
        followTyping(text);
    const Taken taken = take(text);
    if (taken.refusal.isEmpty()) {
        if (!isRewriting())
            tell(QString());
        store(taken.value);
        return;
    }
    if (isRewriting())
        return;
    // What the earlier keystrokes of this text stored goes too: "1000000,01" never leaves 1 000 000,00 behind.
    store(m_before);
    m_refusedOver = m_before;
    tell(taken.refusal);
}

void DecimalField::startsFromValue()
{
    m_before = m_value.get();
    m_lastText = lineEdit()->text();
    m_adding = false;
    // The note stays while the value is still the one the last refusal fell back to; any other
    // value makes it out of date.
    if (m_before != m_refusedOver)
        tell(QString());
}

// "10" selected and typed over with "150" falls back to 10, not to what "1" and "15" stored on the way, nor to the
// value the field held when it got the keyboard.
void DecimalField::followTyping(const QString& text)
{
    const QString& last = m_lastText;
    qsizetype prefix = 0;
    while (prefix < last.size() && prefix < text.size() && last[prefix] == text[prefix])
        ++prefix;
    // The suffix stops where the prefix ended, so no character counts twice: from "11" to "111"
    // the prefix is 2 and the suffix 0.
    qsizetype suffix = 0;
    while (suffix < last.size() - prefix && suffix < text.size() - prefix
        && last[last.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    // True for a pure insertion, where all the old characters remain around the new ones: from
    // "12" to "132", prefix 1 and suffix 1 cover both.
    const bool adds = text.size() > last.size() && prefix + suffix >= last.size();
    // Only the first removal or replacement after an insertion moves the fallback; further
    // deletions in a row keep it. The binding still holds the previous text's value here.
    if (!adds && m_adding)
        m_before = m_value.get();
    m_adding = adds;
    m_lastText = text;
}

void DecimalField::store(std::optional<double> value)
{
    if (m_value.get() != value)
        m_value.set(value);
}

void DecimalField::tell(const QString& why)
{
    // The accessible description doubles as the record of what was last told, so noteChanged() is
    // emitted only when the words change.
    if (why == lineEdit()->accessibleDescription())
        return;
    m_note->tell(why);
    lineEdit()->setAccessibleDescription(why);
    emit noteChanged();
}
