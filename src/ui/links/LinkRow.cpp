/*
 * Puts a link field and its two buttons on one line and carries out their clicks. The field is the
 * row's only store of the link: url(), copying and opening read the whole link there, never the
 * cut text it shows. A copy passes the link to the workspace, marks the button and emits
 * linkCopied(); opening first puts the link through ServerLink::openable().
 */
#include "LinkRow.h"

#include "kit/GhostButtonStyle.h"
#include "kit/PrimaryButtonStyle.h"
#include "links/LinkField.h"

#include "account/ServerLink.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QPushButton>

LinkRow::LinkRow(const QString& url, Workspace* workspace, QWidget* parent) : LinkRow(url, workspace, {}, parent)
{
}

LinkRow::LinkRow(const QString& url, Workspace* workspace, const Labels& labels, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("linkRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_field = new LinkField(this);
    m_field->setObjectName(QStringLiteral("linkText"));
    m_field->setLink(url);
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    m_copy = new QPushButton(labels.copy, this);
    m_copy->setObjectName(QStringLiteral("copyLink"));
    // In a dialog, a focused auto-default button would take Return from the sheet's default one.
    m_copy->setAutoDefault(false);
    PrimaryButtonStyle::apply(m_copy, QStringLiteral("doc.on.doc"));
    connect(m_copy, &QPushButton::clicked, this, &LinkRow::copy);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);

    m_open = new QPushButton(labels.open, this);
    m_open->setObjectName(QStringLiteral("openLink"));
    m_open->setAutoDefault(false);
    GhostButtonStyle::apply(m_open, QStringLiteral("globe"));
    connect(m_open, &QPushButton::clicked, this, &LinkRow::open);
    row->addWidget(m_open, 0, Qt::AlignVCenter);
}

QString LinkRow::url() const
{
    return m_field->link();
}

void LinkRow::setUrl(const QString& url)
{
    m_field->setLink(url);
}

QString LinkRow::shownText() const
{
    return m_field->text();
}

void LinkRow::markCopied()
{
    // Later copies find the button already marked, but copy() still emits linkCopied() for them.
    if (m_copied)
        return;
    m_copied = true;
    m_copy->setText(QStringLiteral("Copié"));
    PrimaryButtonStyle::apply(m_copy, QStringLiteral("checkmark"));
}

void LinkRow::copy()
{
    // Without a workspace nothing reaches the clipboard, so the button must not read as copied.
    if (!m_workspace)
        return;
    m_workspace->copyToClipboard(url());
    markCopied();
    emit linkCopied();
}

void LinkRow::open()
{
    const std::optional<QUrl> target = ServerLink::openable(url());
    if (target && m_workspace)
        m_workspace->openUrl(*target);
}
