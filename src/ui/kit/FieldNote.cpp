/*
 * Shows a warning in one of two ways: a fixed text switched by a bound field's signal, or the text
 * its owner passes to tell().
 */
#include "FieldNote.h"

#include "kit/BoundField.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

FieldNote::FieldNote(BoundField* field, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lostEditNote"));
    build(lostEditText);
    // The signal tells later changes alone, so an edit already lost when the note is made has to
    // be read here.
    setVisible(field->lostEdit());
    connect(field, &BoundField::lostEditChanged, this, &FieldNote::setVisible);
}

FieldNote::FieldNote(QWidget* parent) : QWidget(parent)
{
    build(QString());
    setVisible(false);
}

void FieldNote::tell(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

// Called once by each constructor: it installs the layout and makes the label that tell() writes
// to.
void FieldNote::build(const QString& text)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::accent, 11, this), 0, Qt::AlignTop);
    m_text = KitLabel::make(text, Fonts::font(11, Fonts::semibold), Theme::textSecondary(), this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    setAccessibleName(text);
}
