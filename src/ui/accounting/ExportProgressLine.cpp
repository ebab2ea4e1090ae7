/*
 * A label that follows one export at a time through the signal of a progress object it creates and
 * shares with the caller. start() begins the following, report() turns each signal into text, and
 * finish() or written() ends it; m_progress is set only in between.
 */
#include "ExportProgressLine.h"

#include "kit/Announcement.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "accounting/ExportProgress.h"
#include "platform/LocaleFormat.h"

#include <QFileInfo>

ExportProgressLine::ExportProgressLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("exportProgress"));
    setTextFormat(Qt::PlainText);
    setFont(Fonts::font(11));
    KitLabel::setColor(this, Theme::textSecondary());
    hide();
}

QString ExportProgressLine::message(int done, int total)
{
    return QStringLiteral("Documents exportés : ") + LocaleFormat::wholeNumber(done, LocaleFormat::Grouping::locale)
        + QStringLiteral(" sur ") + LocaleFormat::wholeNumber(total, LocaleFormat::Grouping::locale);
}

std::shared_ptr<ExportProgress> ExportProgressLine::start()
{
    finish();
    m_progress = std::make_shared<ExportProgress>();
    connect(m_progress.get(), &ExportProgress::changed, this, &ExportProgressLine::report);
    return m_progress;
}

void ExportProgressLine::finish()
{
    // The exporter may still hold the progress object, so its later reports are cut off before the
    // pointer is dropped.
    if (m_progress)
        disconnect(m_progress.get(), nullptr, this, nullptr);
    m_progress.reset();
    clear();
    if (!isHidden()) {
        hide();
        emit shownChanged();
    }
}

QString ExportProgressLine::writtenMessage(const QString& path)
{
    return QStringLiteral("Export enregistré : ") + QFileInfo(path).fileName();
}

void ExportProgressLine::written(const QString& path)
{
    finish();
    setText(writtenMessage(path));
    show();
    emit shownChanged();
    Announcement::shown(this);
}

QString ExportProgressLine::shownText() const
{
    // written() has already reset m_progress, so its message is not returned here.
    return m_progress ? QLabel::text() : QString();
}

// Reported after each document of the package.
void ExportProgressLine::report(int done, int total)
{
    if (!m_progress || total <= 0)
        return;
    setText(message(done, total));
    // isHidden() reads the line's own flag, so a line inside a window not yet shown still counts
    // as shown.
    if (isHidden()) {
        show();
        emit shownChanged();
    }
}
