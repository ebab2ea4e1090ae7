/*
 * Lays out a centred column of icon, heading, explanation, two buttons and note, over the theme's
 * background. The constructor uses the client count once, to word the explanation through
 * message(), and keeps no copy of it. A click on either button only emits the matching signal: the
 * widget neither closes itself nor touches any data.
 */
#include "LocalImportOffer.h"

#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "platform/PlatformWords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

LocalImportOffer::LocalImportOffer(int localClients, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("localImportOffer"));
    Theme::repaintOnChange(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->setSpacing(18);
    // This stretch and the one after the note share the spare height equally, which keeps the
    // column vertically centred.
    outer->addStretch(1);

    outer->addWidget(new SymbolView(
                         QStringLiteral("externaldrive.badge.icloud"), [] { return Theme::accent(); }, 42, this),
        0, Qt::AlignHCenter);

    auto* heading = KitLabel::make(title, Fonts::font(22, QFont::Black, true), Qt::white, this);
    heading->setObjectName(QStringLiteral("title"));
    outer->addWidget(heading, 0, Qt::AlignHCenter);

    auto* text = KitLabel::make(message(localClients), Fonts::font(13), Theme::textSecondary(), this);
    text->setObjectName(QStringLiteral("message"));
    text->setAlignment(Qt::AlignHCenter);
    // Wrapped text can take many widths, so the fixed 480 decides where lines break, and the
    // height follows from it.
    text->setWordWrap(true);
    text->setFixedWidth(480);
    outer->addWidget(text, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_keep = new QPushButton(keepLabel, this);
    m_keep->setObjectName(QStringLiteral("keepSeparate"));
    GhostButtonStyle::apply(m_keep);
    m_keep->setCursor(Qt::PointingHandCursor);
    m_import = new QPushButton(importLabel, this);
    m_import->setObjectName(QStringLiteral("importLocal"));
    PrimaryButtonStyle::apply(m_import);
    m_import->setCursor(Qt::PointingHandCursor);
    buttons->addStretch(1);
    buttons->addWidget(m_keep);
    buttons->addWidget(m_import);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    auto* noteLabel = KitLabel::make(note, Fonts::font(11), Theme::textMuted(), this);
    noteLabel->setObjectName(QStringLiteral("note"));
    outer->addWidget(noteLabel, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // Each click is forwarded straight to a signal of this widget; the checked argument of clicked
    // is dropped, as these signals take none.
    connect(m_keep, &QPushButton::clicked, this, &LocalImportOffer::keepSeparate);
    connect(m_import, &QPushButton::clicked, this, &LocalImportOffer::importData);
}

QString LocalImportOffer::message(int localClients)
{
    // The plural starts at two, as French has it: 1 gives "1 client enregistré", 3 gives "3
    // clients enregistrés", and 0 stays singular. One suffix serves both the noun and the
    // participle.
    const QString plural = localClients >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("Vous avez ") + QString::number(localClients) + QStringLiteral(" client") + plural
        + QStringLiteral(" enregistré") + plural + QStringLiteral(" en mode local sur ")
        + PlatformWords::text(PlatformWords::Word::thisComputer)
        + QStringLiteral(". Vous pouvez les ajouter à votre compte : ils seront envoyés sur votre espace pro et "
                         "synchronisés avec ")
        + PlatformWords::text(PlatformWords::Word::otherComputers) + u'.';
}

// Qt paints a parent before its children, so this fill lies beneath the labels and buttons.
void LocalImportOffer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
