/*
 * Builds the divider, the button and the explanation in one centred column. The widget keeps
 * nothing but a pointer to the AuthStore, and a click goes straight to startLocal without a
 * confirmation or a request from here.
 */
#include "LocalModeOffer.h"

#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "account/AuthStore.h"
#include "platform/PlatformWords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class DividerLine : public QWidget {
public:
    // The fixed size keeps the layout from stretching the line; the free width goes to the
    // stretches at both ends of the divider.
    explicit DividerLine(QWidget* parent) : QWidget(parent) { setFixedSize(60, 1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::withOpacity(QColor(Qt::white), 0.12));
    }
};

} // namespace

// The store is neither owned nor checked for null: it must exist for as long as the button can be
// clicked.
LocalModeOffer::LocalModeOffer(AuthStore* auth, QWidget* parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("localModeOffer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* divider = new QHBoxLayout;
    divider->setSpacing(12);
    divider->addStretch(1);
    divider->addWidget(new DividerLine(this), 0, Qt::AlignVCenter);
    divider->addWidget(KitLabel::make(QStringLiteral("OU"), Fonts::font(10, Fonts::heavy), Theme::textMuted(), this));
    divider->addWidget(new DividerLine(this), 0, Qt::AlignVCenter);
    divider->addStretch(1);
    layout->addLayout(divider);

    auto* button = new QPushButton(QStringLiteral("Utiliser en mode local, sans compte"), this);
    button->setObjectName(QStringLiteral("localModeButton"));
    GhostButtonStyle::apply(button, QStringLiteral("desktopcomputer"));
    // The width is measured after the style and its symbol are applied, since both can change the
    // size hint; a hint of 240, for example, gives a minimum of 252.
    button->setMinimumWidth(button->sizeHint().width() + 12);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this] { m_auth->startLocal(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);

    auto* text = KitLabel::make(explanation(), Fonts::font(11), Theme::textMuted(), this);
    text->setObjectName(QStringLiteral("localModeExplanation"));
    // This centres the two lines of text against each other inside the label; the alignment passed
    // to addWidget centres the label itself in the column.
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
}

QString LocalModeOffer::explanation()
{
    // The %1 is replaced by the platform's own wording for the computer, and the line break splits
    // the text into the two lines that the label centres.
    return QStringLiteral("Hors ligne : vos clients et vos fichiers restent uniquement sur %1.\n"
                          "Vous pourrez créer un compte plus tard et y importer vos données.")
        .arg(PlatformWords::text(PlatformWords::Word::thisComputer));
}
