/*
 * The bar follows the model: a change to the tune files makes refresh look up the owner's current
 * pair, and only a pair with a new key starts run, which waits for the comparison and stores its
 * outcome in a later turn of the event loop. m_key ties both ends together, since it is set before
 * the run starts and checked again when the outcome lands. The message, symbol, button and painted
 * frame are all derived from m_result, so a change to it must be followed by showSummary while the
 * bar is shown.
 */
#include "CompareBar.h"

#include "files/HexDiffView.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "kit/WrappedText.h"

#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "platform/AfterEvent.h"
#include "platform/LocaleFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

CompareBar::CompareBar(const AppServices&, ModelContext* context, FileOwner owner, QWidget* parent, Comparison compare)
    : QWidget(parent), m_context(context), m_owner(std::move(owner)), m_compare(std::move(compare))
{
    setObjectName(QStringLiteral("compareBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("compareSymbol"));
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_message = KitLabel::make(QString(), Fonts::font(12, Fonts::semibold), Qt::white, this);
    m_message->setObjectName(QStringLiteral("compareMessage"));
    m_message->setWordWrap(true);
    lines->addWidget(m_message);
    m_names = new WrappedText(
        QString(), Fonts::font(10), [] { return Theme::textMuted(); }, this);
    m_names->setObjectName(QStringLiteral("compareNames"));
    lines->addWidget(m_names);
    row->addLayout(lines, 1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("showDiff"));
    GhostButtonStyle::apply(m_button, QStringLiteral("square.split.2x1"));
    connect(m_button, &QPushButton::clicked, this, &CompareBar::showDiff);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    Theme::repaintOnChange(this);
    // The symbol is a pixmap with its colour already drawn in, so a repaint alone would leave it
    // in the old accent; showSummary makes it again.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, &CompareBar::showSummary);
    // Without a context the bar keeps the state it finds when it is made, as nothing else calls
    // refresh.
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::tuneFile)
                refresh();
        });
    }
    // This comes last because refresh writes to the labels and the button, which must exist by
    // then.
    refresh();
}

CompareSummary::Summary CompareBar::summary() const
{
    return CompareSummary::of(m_result, LocaleFormat::belgianFrench);
}

QColor CompareBar::color() const
{
    switch (summary().tone) {
    case CompareSummary::Tone::accent:
        return Theme::accent();
    case CompareSummary::Tone::success:
        return Theme::success();
    case CompareSummary::Tone::muted:
        break;
    }
    return Theme::textMuted();
}

QString CompareBar::namesText() const
{
    return m_names->text();
}

void CompareBar::refresh()
{
    const std::optional<CompareSummary::Pair> pair = CompareSummary::pair(m_owner);
    if (!pair) {
        // Emptying the key does two things: an outcome still on its way no longer matches and is
        // dropped, and the same pair is compared afresh if it comes back.
        m_key.clear();
        m_result.reset();
        hide();
        return;
    }
    // The names are taken before the key is checked, because a file can change its name while its
    // digest, and so the key, stays the same.
    m_originalName = pair->original->originalName();
    m_modifiedName = pair->modified->originalName();
    m_names->setText(pair->names());
    // Shown again only once placed, so that a bar made before its parent never opens as a window of its own.
    if (parentWidget())
        show();
    const QString key = pair->key();
    if (key == m_key)
        return;
    m_key = key;
    // The old outcome goes before the summary is shown, or the new pair would be presented with
    // the result of the previous one.
    m_result.reset();
    showSummary();
    // A stored path the library refuses counts as a missing copy: the bar keeps waiting.
    const std::optional<QString> pathA = FileStore::locate(*pair->original);
    const std::optional<QString> pathB = FileStore::locate(*pair->modified);
    if (pathA && pathB)
        run(key, *pathA, *pathB);
}

// The arguments are taken by value because the coroutine outlives the call in refresh that starts
// it; references to that function's locals would dangle after the first wait.
QCoro::Task<void> CompareBar::run(QString key, QString pathA, QString pathB)
{
    // The bar may be deleted during the wait, so no member may be used after it until this pointer
    // has been checked.
    QPointer<CompareBar> self(this);
    std::optional<FileStore::DiffResult> outcome = co_await m_compare(pathA, pathB);
    if (!self)
        co_return;
    AfterEvent::run(this, [this, key, outcome = std::move(outcome)]() mutable {
        // The run of a pair that is no longer the current one is dropped.
        if (m_key != key)
            return;
        // An outcome of none is stored and announced too, so a listener learns that the comparison
        // ended even when it gave nothing.
        m_result = std::move(outcome);
        showSummary();
        emit resultChanged();
    });
}

void CompareBar::showSummary()
{
    const CompareSummary::Summary now = summary();
    m_message->setText(now.message);
    m_symbol->setPixmap(Icons::pixmap(now.icon, color(), 16, devicePixelRatioF()));
    // With no result or no zones the button is hidden and keeps its old text, which is set again
    // before it is next shown.
    const bool zones = m_result && m_result->regionCount >= 1;
    if (zones)
        m_button->setText(CompareSummary::buttonText(m_result->regionCount, LocaleFormat::belgianFrench));
    m_button->setVisible(zones);
    // The frame is painted in the summary's tone, which may have just changed, and setting the
    // labels does not repaint it.
    update();
}

void CompareBar::showDiff()
{
    // The window deletes itself on closing, which empties the QPointer; until then a second click
    // does nothing.
    if (!m_result || m_diffView)
        return;
    m_diffView = new HexDiffView(*m_result, m_originalName, m_modifiedName, this);
    m_diffView->setAttribute(Qt::WA_DeleteOnClose);
    m_diffView->open();
}

void CompareBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = color();
    painter.setPen(QPen(Theme::withOpacity(tone, 0.35), 1));
    painter.setBrush(Theme::withOpacity(tone, 0.10));
    // The line is 1 wide and centred on its path, so a path half a pixel inside the edge keeps the
    // whole stroke within the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
