/*
 * Lays out the branding choices, writes them straight into Branding::shared(), then saves or
 * undoes them. A choice ends in a setter of the shared branding, whose change signals call
 * refresh(), so the controls are marked from the branding and not from the click. The sheet itself
 * holds what saving and undoing need: the snapshot from its first showing, the PNG of a new logo
 * and the wish to remove the logo. save() finishes at once in the local mode and otherwise waits
 * for the secret store and the server; reject() writes the snapshot back.
 */
#include "BrandingSettingsDialog.h"

#include "branding/AccentSwatch.h"
#include "branding/BrandingPreview.h"
#include "branding/ColorWell.h"
#include "branding/LogoBox.h"
#include "branding/MoodSwatch.h"
#include "environment/DialogPanels.h"
#include "kit/ErrorLine.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/SingleChoice.h"
#include "kit/SubmitButton.h"
#include "kit/Theme.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/LogoFile.h"
#include "account/SecretStore.h"
#include "platform/HexColor.h"
#include "platform/Panels.h"
#include "platform/PlatformWords.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

QString subtitle(bool local)
{
    using PlatformWords::Word;
    if (local)
        return QStringLiteral("Logo et couleurs de l'app sur ") + PlatformWords::text(Word::thisComputer)
            + QLatin1Char('.');
    return QStringLiteral("Logo et couleurs de votre compte, sur ") + PlatformWords::text(Word::allComputers)
        + QLatin1Char('.');
}

// The horizontal line keeps its width free and fills its layout; the vertical one has a fixed
// height of 24, so it stays a short divider between the swatches and the colour well.
QFrame* rule(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedSize(1, 24);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 18); border: none;"));
    return line;
}

QPushButton* ghostButton(const QString& text, const QString& systemImage, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    GhostButtonStyle::apply(button, systemImage);
    // Inside a dialog a push button is auto-default unless told otherwise, and would take the
    // Enter key from "Enregistrer" once it has the focus.
    button->setAutoDefault(false);
    return button;
}

// A titled section of the choices: its widget and the column that holds the title and what follows it.
std::pair<QWidget*, QVBoxLayout*> titledSection(const QString& title, const QString& systemImage)
{
    // Created without a parent: the widget gets one when the caller's layout takes it in.
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionTitle(title, systemImage, widget));
    return {widget, column};
}

QLabel* hint(const QString& text, QWidget* parent)
{
    QLabel* label = KitLabel::make(text, Fonts::font(11), Theme::textMuted(), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

const QList<BrandingSettingsDialog::Preset>& BrandingSettingsDialog::presets()
{
    // The order counts twice: the swatches are created in it, and refresh() pairs a swatch with
    // its preset by index. A value has to be written in upper case, since isSelected() converts
    // the accent in use but not the preset.
    static const QList<Preset> list{
        {QStringLiteral("Orange MERVALON"), HexColor::productAccentText},
        {QStringLiteral("Rouge"), QStringLiteral("#E5383B")},
        {QStringLiteral("Jaune"), QStringLiteral("#F5B700")},
        {QStringLiteral("Vert"), QStringLiteral("#2BB673")},
        {QStringLiteral("Bleu"), QStringLiteral("#2F80ED")},
        {QStringLiteral("Turquoise"), QStringLiteral("#00B8D9")},
        {QStringLiteral("Violet"), QStringLiteral("#8E5CF7")},
        {QStringLiteral("Rose"), QStringLiteral("#F2459B")},
    };
    return list;
}

// An accent of "#e5383b" becomes "#E5383B" and selects "Rouge"; no accent selects the first
// preset; a free colour such as "#123456" selects none, and every swatch is then unmarked.
bool BrandingSettingsDialog::isSelected(const Preset& preset, const std::optional<QString>& accentHex)
{
    return accentHex.value_or(HexColor::productAccentText).toUpper() == preset.value;
}

// The local mode is read from the parameter and not through isLocal(), because m_environment is
// not yet constructed while the arguments of Sheet are evaluated. The subtitle is thus settled
// here, whereas save() asks for the phase again.
BrandingSettingsDialog::BrandingSettingsDialog(const AppServices& environment, QWidget* parent)
    : Sheet(sheetSize,
        {QStringLiteral("Votre atelier"), QString(), [] { return QStringLiteral("Personnaliser l'app"); },
            subtitle(environment.auth && environment.auth->phase() == AuthStore::Phase::local)},
        parent),
      m_environment(environment)
{
    setObjectName(QStringLiteral("brandingSettings"));

    auto* content = new QWidget(this);
    auto* frame = new QVBoxLayout(content);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("brandingChoices"));
    // The choices take the width of the viewport, so they need no horizontal scroll bar; their
    // height may exceed it and then scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* choices = new QWidget;
    auto* sections = new QVBoxLayout(choices);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(26);
    sections->addWidget(logoSection());
    sections->addWidget(accentSection());
    sections->addWidget(backgroundSection());
    sections->addStretch(1);
    scroll->setWidget(choices);
    row->addWidget(scroll, 1);

    auto* previewColumn = new QWidget(content);
    auto* previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 24, 24, 24);
    m_preview = new BrandingPreview(previewColumn);
    previewLayout->addWidget(m_preview);
    row->addWidget(previewColumn, 0, Qt::AlignTop);
    frame->addLayout(row, 1);

    frame->addWidget(rule(Qt::Horizontal, content));
    frame->addWidget(footer());
    replaceBody(content);

    const Branding& branding = Branding::shared();
    // Connected once the sections and the footer exist, because refresh() uses their widgets
    // without a null check. The call below gives the controls their first state, as no signal has
    // come yet.
    connect(&branding, &Branding::accentHexChanged, this, &BrandingSettingsDialog::refresh);
    connect(&branding, &Branding::backgroundChanged, this, &BrandingSettingsDialog::refresh);
    connect(&branding, &Branding::logoChanged, this, &BrandingSettingsDialog::refresh);
    refresh();
}

BrandingSettingsDialog::~BrandingSettingsDialog() = default;

// Without an account store this is false, so save() takes the server path and ends there with the
// expired session message.
bool BrandingSettingsDialog::isLocal() const
{
    return m_environment.auth && m_environment.auth->phase() == AuthStore::Phase::local;
}

QLabel* BrandingSettingsDialog::errorLabel() const
{
    return m_error->label();
}

bool BrandingSettingsDialog::dropTargeted() const
{
    return m_logoBox->isDropTargeted();
}

// ---- Layout

QWidget* BrandingSettingsDialog::logoSection()
{
    const auto [section, column] = titledSection(QStringLiteral("Logo"), QStringLiteral("photo"));

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_logoBox = new LogoBox(section);
    // A dropped file takes the same way as one picked in the panel, with the same errors.
    connect(m_logoBox, &LogoBox::dropped, this, &BrandingSettingsDialog::loadLogo);
    row->addWidget(m_logoBox, 0, Qt::AlignVCenter);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(8);
    m_choose = ghostButton(QStringLiteral("Choisir une image…"), QStringLiteral("square.and.arrow.down"), section);
    m_choose->setObjectName(QStringLiteral("chooseLogo"));
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle, so
    // pickLogo() has to guard itself against the end of the sheet.
    connect(m_choose, &QPushButton::clicked, this, [this] { pickLogo(); });
    controls->addWidget(m_choose, 0, Qt::AlignLeft);
    m_removeLogoButton
        = ghostButton(QStringLiteral("Remettre le logo MERVALON"), QStringLiteral("arrow.uturn.backward"), section);
    m_removeLogoButton->setObjectName(QStringLiteral("removeLogo"));
    connect(m_removeLogoButton, &QPushButton::clicked, this, &BrandingSettingsDialog::removeCustomLogo);
    controls->addWidget(m_removeLogoButton, 0, Qt::AlignLeft);
    QLabel* note = hint(LogoFile::hint(), section);
    note->setObjectName(QStringLiteral("logoHint"));
    note->setMaximumWidth(260);
    controls->addWidget(note);
    row->addLayout(controls, 1);
    row->setAlignment(controls, Qt::AlignVCenter);
    column->addLayout(row);
    return section;
}

QWidget* BrandingSettingsDialog::accentSection()
{
    const auto [section, column]
        = titledSection(QStringLiteral("Couleur principale"), QStringLiteral("paintpalette.fill"));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (const Preset& preset : presets()) {
        auto* swatch = new AccentSwatch(preset.label, HexColor::color(preset.value), section);
        // The preset is captured by value, so the handler does not depend on the loop variable.
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { choosePreset(preset); });
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        // Appended in the order of presets(), which the index in refresh() relies on.
        m_swatches.append(swatch);
    }
    row->addWidget(rule(Qt::Vertical, section), 0, Qt::AlignVCenter);
    // The well gets a function and not a colour, so it reads the accent of the moment whenever it
    // paints or opens its dialog.
    m_well = new ColorWell(
        QStringLiteral("Autre"), [this] { return accent(); }, section);
    connect(m_well, &ColorWell::picked, this, &BrandingSettingsDialog::setAccent);
    row->addWidget(m_well, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(
        hint(QStringLiteral("Utilisée pour les boutons, les titres, les graphiques et les fiches PDF."), section));
    return section;
}

QWidget* BrandingSettingsDialog::backgroundSection()
{
    const auto [section, column]
        = titledSection(QStringLiteral("Ambiance de fond"), QStringLiteral("circle.lefthalf.filled"));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (const BackgroundMood mood : allCases<BackgroundMood>()) {
        auto* swatch = new MoodSwatch(mood, section);
        connect(swatch, &QAbstractButton::clicked, this, [this, mood] { chooseMood(mood); });
        row->addWidget(swatch, 0, Qt::AlignTop);
        m_moods.append(swatch);
    }
    row->addStretch(1);
    column->addLayout(row);
    return section;
}

QWidget* BrandingSettingsDialog::footer()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("brandingFooter"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);

    m_reset = ghostButton(QStringLiteral("Réinitialiser (MERVALON)"), QString(), bar);
    m_reset->setObjectName(QStringLiteral("reset"));
    connect(m_reset, &QPushButton::clicked, this, &BrandingSettingsDialog::resetToProduct);
    row->addWidget(m_reset);

    m_error = new ErrorLine(bar);
    row->addWidget(m_error, 1);
    row->addStretch(0);

    m_cancel = ghostButton(QStringLiteral("Annuler"), QString(), bar);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &BrandingSettingsDialog::reject);
    row->addWidget(m_cancel);

    m_save = new SubmitButton(QStringLiteral("Enregistrer"), QStringLiteral("Enregistrement…"), bar);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_save->setMinimumHeight(0);
    m_save->setAutoDefault(false);
    // Enter triggers the saving: this is the default button, and the ghost buttons beside it have
    // given up auto-default.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_save);
    return bar;
}

// Brings the controls in line with the shared branding, whoever changed it. It writes nothing to
// the branding, so the signals that call it cannot start a loop.
void BrandingSettingsDialog::refresh()
{
    const Branding& branding = Branding::shared();
    for (qsizetype index = 0; index < m_swatches.size(); ++index)
        m_swatches[index]->setSelected(isSelected(presets()[index], branding.accentHex()));
    for (MoodSwatch* swatch : std::as_const(m_moods))
        swatch->setCurrent(swatch->mood() == branding.background());
    // A QList of a derived pointer type does not convert to a QList of the base type, hence the
    // copy built from iterators.
    SingleChoice::keepTabStop(QList<QAbstractButton*>(m_swatches.begin(), m_swatches.end()));
    SingleChoice::keepTabStop(QList<QAbstractButton*>(m_moods.begin(), m_moods.end()));
    m_removeLogoButton->setVisible(!branding.logo().isNull());
    // The well keeps no colour of its own, so a repaint is enough to show the new accent.
    m_well->update();
}

// The message is kept beside the label so that errorMessage() can return it; an empty optional
// clears both.
void BrandingSettingsDialog::setError(const std::optional<QString>& message)
{
    m_errorMessage = message;
    m_error->setMessage(message);
}

void BrandingSettingsDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    m_cancel->setEnabled(!saving);
    m_reset->setEnabled(!saving);
}

void BrandingSettingsDialog::showEvent(QShowEvent* event)
{
    // Taken at the first showing only: if the sheet is hidden and shown again, cancelling still
    // goes back to the state before the first choice.
    if (!m_original)
        m_original = Branding::shared().snapshot();
    Sheet::showEvent(event);
}

// ---- Choices

void BrandingSettingsDialog::loadLogo(const QString& path)
{
    const Result<QByteArray, QString> png = LogoFile::read(path);
    // Leaves before anything is touched, so the logo in use, a pending PNG and a pending removal
    // survive a bad file.
    if (!png) {
        setError(png.error());
        return;
    }
    setError(std::nullopt);
    Branding::shared().setLogo(QImage::fromData(*png, "PNG"));
    // The bytes are kept beside the decoded image because saving needs the PNG itself, for its
    // digest and for the upload. A new logo also withdraws an earlier wish to remove the logo.
    m_newLogoPNG = *png;
    m_removeLogo = false;
}

QCoro::Task<void> BrandingSettingsDialog::pickLogo()
{
    // Declared outside the if so that it lives in the coroutine's frame: the fallback panels have
    // to last until the awaited answer is there.
    std::unique_ptr<DialogPanels> ownPanels;
    Panels* panels = m_environment.panels;
    if (!panels) {
        ownPanels = std::make_unique<DialogPanels>(this);
        panels = ownPanels.get();
    }
    // The sheet may be destroyed while the panel is open, so it is checked again after the wait,
    // before any member is used.
    QPointer<BrandingSettingsDialog> self(this);
    Panels::OpenRequest request;
    request.confirmLabel = QStringLiteral("Choisir");
    request.fileTypes = {Panels::FileType::images};
    const QStringList chosen = co_await panels->open(request);
    // A cancelled panel gives an empty list, and the logo stays as it is.
    if (self && !chosen.isEmpty())
        loadLogo(chosen.constFirst());
}

QColor BrandingSettingsDialog::accent() const
{
    return HexColor::color(Branding::shared().accentHex().value_or(HexColor::productAccentText));
}

void BrandingSettingsDialog::setAccent(const QColor& colour)
{
    Branding::shared().setAccentHex(HexColor::hexString(colour));
}

// The product colour is stored as no accent at all, the same state as after a reset, while "Rouge"
// is stored as "#E5383B".
void BrandingSettingsDialog::choosePreset(const Preset& preset)
{
    Branding::shared().setAccentHex(
        preset.value == HexColor::productAccentText ? std::nullopt : std::optional(preset.value));
}

void BrandingSettingsDialog::chooseMood(BackgroundMood mood)
{
    Branding::shared().setBackground(mood);
}

// Drops the pending PNG as well: after choosing a picture and then removing it, save() finds no
// new logo and a removal to carry out.
void BrandingSettingsDialog::removeCustomLogo()
{
    Branding::shared().setLogo(QImage());
    m_newLogoPNG.reset();
    m_removeLogo = true;
}

void BrandingSettingsDialog::resetToProduct()
{
    if (m_saving)
        return;
    Branding& branding = Branding::shared();
    branding.setAccentHex(std::nullopt);
    branding.setBackground(BackgroundMood::noir);
    // Asked before the logo is cleared below, since afterwards it would always be null. Without a
    // logo the flag is left alone, so a removal already asked for is not forgotten.
    if (!branding.logo().isNull())
        m_removeLogo = true;
    branding.setLogo(QImage());
    m_newLogoPNG.reset();
}

void BrandingSettingsDialog::reject()
{
    // Disabling the cancel button is not enough, because reject() is public and can be called by
    // other ways; the branding must not be put back while it is being sent.
    if (m_saving)
        return;
    // A sheet that was never shown has no snapshot and changes nothing. The logo's digest goes
    // back together with its image, so the two still belong together.
    if (m_original) {
        Branding& branding = Branding::shared();
        branding.setAccentHex(m_original->accentHex);
        branding.setBackground(m_original->background);
        branding.setLogo(m_original->logo);
        branding.setLogoSha(m_original->logoSha);
    }
    Sheet::reject();
}

// ---- Saving

QCoro::Task<void> BrandingSettingsDialog::save()
{
    // A second call during a running save ends here, before it can send the same choices twice.
    if (m_saving)
        co_return;
    Branding& branding = Branding::shared();
    if (isLocal()) {
        // Three cases: a removal clears the digest, a new PNG sets its own, and with neither, as
        // when just a colour was changed, the digest stays.
        if (m_removeLogo && !m_newLogoPNG)
            branding.setLogoSha(std::nullopt);
        else if (m_newLogoPNG)
            branding.setLogoSha(Branding::digest(*m_newLogoPNG));
        branding.saveLocal(m_newLogoPNG);
        accept();
        co_return;
    }

    // From here on the sheet may be gone after each wait. The flag is set before the first one, so
    // no second save can slip in between.
    QPointer<BrandingSettingsDialog> self(this);
    setSaving(true);
    std::optional<QString> token;
    // Without a secret store the token stays empty, which is treated below like an expired
    // session.
    if (m_environment.secrets)
        token = co_await m_environment.secrets->read(Keychain::tokenAccount);
    if (!self)
        co_return;
    if (!token || !m_environment.auth) {
        setSaving(false);
        setError(sessionExpiredMessage);
        co_return;
    }
    setError(std::nullopt);
    // Removal is never asked together with a new logo.
    const std::optional<QByteArray> newLogo = m_newLogoPNG;
    // What the request needs lives outside the sheet: the logo and the token are in the
    // coroutine's frame and the branding is the shared one. The save can therefore finish after
    // the sheet is destroyed.
    const APIResult<void> saved
        = co_await branding.save(m_environment.auth->api(), newLogo, m_removeLogo && !newLogo, *token);
    if (!self)
        co_return;
    // The sheet stays open with its pending logo and removal flag untouched, so the user can press
    // "Enregistrer" again or cancel.
    if (!saved) {
        setError(saved.error().description());
        setSaving(false);
        co_return;
    }
    setSaving(false);
    accept();
}
