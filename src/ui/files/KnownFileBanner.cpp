/*
 * Keeps a banner in step with the places where the library holds the same stock read as its owner.
 * refresh() searches and stores the result in m_matches, then showPlaces() derives the visibility,
 * the heading and the rows from that list alone. A change to tune files runs both steps; a change
 * to a job, vehicle or client runs only the second. A click on a row's button leads to reuse(),
 * which finds the stored copy, adds it to the owner through FileStore and refreshes again.
 */
#include "KnownFileBanner.h"

#include "files/FileAlert.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include "library/FileStore.h"
#include "library/KnownStockRead.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

KnownFileBanner::KnownFileBanner(const AppServices&, ModelContext* context, FileOwner owner, QWidget* parent)
    : QWidget(parent), m_context(context), m_owner(std::move(owner))
{
    setObjectName(QStringLiteral("knownFileBanner"));
    Theme::repaintOnChange(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(6);
    auto* sparkles = new QLabel(this);
    sparkles->setObjectName(QStringLiteral("bannerSymbol"));
    sparkles->setPixmap(Icons::pixmap(u"sparkles", Theme::accent(), 13, devicePixelRatioF()));
    headingRow->addWidget(sparkles, 0, Qt::AlignVCenter);
    m_heading = KitLabel::make(QString(), Fonts::font(12, QFont::Bold), Theme::accent(), this);
    m_heading->setObjectName(QStringLiteral("bannerHeading"));
    m_heading->setWordWrap(true);
    headingRow->addWidget(m_heading, 1);
    stack->addLayout(headingRow);
    m_places = new QVBoxLayout;
    m_places->setSpacing(10);
    stack->addLayout(m_places);

    // The label's colour and the symbol's pixmap hold the accent as it was when they were made, so
    // both are set again; paintEvent() reads it at each paint.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, [this, sparkles] {
        KitLabel::setColor(m_heading, Theme::accent());
        sparkles->setPixmap(Icons::pixmap(u"sparkles", Theme::accent(), 13, devicePixelRatioF()));
    });
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            // Which places hold the same read depends on the files alone; their names, dates and titles show in the
            // rows too, which are written again, without looking through the library's files.
            if (type == RecordType::tuneFile)
                refresh();
            else if ((type == RecordType::job || type == RecordType::vehicle || type == RecordType::client)
                && !m_matches.isEmpty())
                showPlaces();
        });
    }
    // Comes last because it writes into m_heading and m_places. Without a context it finds no
    // match and the banner stays hidden.
    refresh();
}

QString KnownFileBanner::headingText() const
{
    return m_heading->text();
}

void KnownFileBanner::refresh()
{
    // m_context is a QPointer: once the context is destroyed the list comes out empty and the
    // banner hides.
    m_matches = m_context ? KnownStockRead::matches(m_owner, *m_context) : QList<std::shared_ptr<TuneFile>>();
    showPlaces();
}

void KnownFileBanner::showPlaces()
{
    // Later: the row of a reuse button that was just clicked goes too.
    while (QLayoutItem* item = m_places->takeAt(0)) {
        // showPlaces() adds nothing but widgets to m_places, so widget() is not null here. The row
        // is hidden at once because deleteLater() waits for the event loop, and until then it
        // would lie under the new rows. takeAt() hands over the layout item only, which is deleted
        // apart from its widget.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    if (m_matches.isEmpty()) {
        hide();
        return;
    }
    // Shown again only once placed, so that a banner made before its parent never opens as a window of its own.
    if (parentWidget())
        show();
    // The heading counts every match while the rows stop at listedPlaces: with 7 matches and a
    // limit of 5, it is given 7 and 5 rows follow.
    m_heading->setText(KnownStockRead::heading(m_matches.size()));
    for (qsizetype i = 0; i < std::min(m_matches.size(), KnownStockRead::listedPlaces); ++i)
        m_places->addWidget(placeRow(*m_matches[i]));
}

QWidget* KnownFileBanner::placeRow(const TuneFile& match)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("knownPlace"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* place = KitLabel::make(KnownStockRead::placeLine(match), Fonts::font(12, Fonts::semibold), Qt::white, row);
    place->setObjectName(QStringLiteral("placeLine"));
    texts->addWidget(place);
    auto* detail = KitLabel::make(KnownStockRead::detailLine(match), Fonts::font(11), Theme::textSecondary(), row);
    detail->setObjectName(QStringLiteral("placeDetail"));
    texts->addWidget(detail);
    line->addLayout(texts);
    line->addStretch(1);
    for (const auto& tuned : KnownStockRead::reusable(m_owner, match)) {
        auto* button = new QPushButton(QStringLiteral("Réutiliser ") + tuned->originalName(), row);
        button->setObjectName(QStringLiteral("reuseFile"));
        button->setToolTip(QStringLiteral("Copie ce fichier tuned ici"));
        GhostButtonStyle::apply(button, QStringLiteral("arrow.down.doc"));
        // A weak pointer, so that the button does not keep the tuned file alive; a click after the
        // file is gone does nothing.
        std::weak_ptr<TuneFile> weak = tuned;
        connect(button, &QPushButton::clicked, this, [this, weak] {
            if (const auto file = weak.lock())
                reuse(file);
        });
        line->addWidget(button, 0, Qt::AlignVCenter);
    }
    return row;
}

void KnownFileBanner::reuse(const std::shared_ptr<TuneFile>& tuned)
{
    // The files folder is derived from the owner's context; an owner without one has nowhere to
    // copy to, and the call ends without an alert.
    const ModelContext* context = m_owner.modelContext();
    if (!context)
        return;
    // A stored path the library refuses reads as a missing copy.
    const std::optional<QString> source = FileStore::locate(*tuned);
    if (!source) {
        FileAlert::show(m_alert, this, FileError{FileError::Code::cannotRead, tuned->originalName()}.message());
        return;
    }
    const auto added = FileStore::add(*source, FileKind::modified, m_owner, FileStore::filesFolder(*context));
    if (!added) {
        FileAlert::show(m_alert, this, added.error().message());
        return;
    }
    // Reached only when the copy was added; both failures return earlier and leave the rows as
    // they were.
    refresh();
}

void KnownFileBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.35), 1));
    painter.setBrush(Theme::withOpacity(Theme::accent(), 0.08));
    // The pen is one pixel wide and centred on the path, so the half-pixel inset keeps the outline
    // inside the widget: at a width of 200 the path runs from 0.5 to 199.5 and the stroke covers 0
    // to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QMessageBox* KnownFileBanner::errorAlert() const
{
    return m_alert;
}
