#include "LinkRow.h"

#include "kit/ElidedText.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RoundedFill.h"

#include "account/ServerLink.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QPushButton>

LinkRow::LinkRow(const QString& url, Workspace* workspace, QWidget* parent) : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("linkRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The link's field: black at 35 % in a rectangle of radius 7, the text inset by 8.
    auto* field = new RoundedFill(7, [] { return QColor(0, 0, 0, 89); }, QColor(), this);
    auto* inset = new QHBoxLayout(field);
    inset->setContentsMargins(8, 8, 8, 8);
    m_text = new ElidedText(
        url, Fonts::monospaced(12), [] { return QColor(Qt::white); }, field);
    m_text->setObjectName(QStringLiteral("linkText"));
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    inset->addWidget(m_text);
    row->addWidget(field, 1, Qt::AlignVCenter);

    m_copy = new QPushButton(QStringLiteral("Copier"), this);
    m_copy->setObjectName(QStringLiteral("copyLink"));
    m_copy->setAutoDefault(false);
    PrimaryButtonStyle::apply(m_copy, QStringLiteral("doc.on.doc"));
    connect(m_copy, &QPushButton::clicked, this, &LinkRow::copy);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);

    m_open = new QPushButton(QStringLiteral("Ouvrir"), this);
    m_open->setObjectName(QStringLiteral("openLink"));
    m_open->setAutoDefault(false);
    GhostButtonStyle::apply(m_open, QStringLiteral("globe"));
    connect(m_open, &QPushButton::clicked, this, &LinkRow::open);
    row->addWidget(m_open, 0, Qt::AlignVCenter);
}

QString LinkRow::url() const
{
    return m_text->text();
}

void LinkRow::setUrl(const QString& url)
{
    m_text->setText(url);
}

QString LinkRow::shownText() const
{
    return m_text->shownText();
}

void LinkRow::copy()
{
    if (!m_workspace)
        return;
    m_workspace->copyToClipboard(url());
    if (m_copied)
        return;
    m_copied = true;
    m_copy->setText(QStringLiteral("Copié"));
    PrimaryButtonStyle::apply(m_copy, QStringLiteral("checkmark"));
}

void LinkRow::open()
{
    const std::optional<QUrl> target = ServerLink::openable(url());
    if (target && m_workspace)
        m_workspace->openUrl(*target);
}
