/*
 * Builds the sheet section by section, binds its controls to the shared settings record through
 * small read and write closures, and brings the widgets back in line with the record in refresh().
 * An edit travels from the control through its closure into the record; refresh() then updates
 * what depends on it, such as the missing-seller line and the next numbers. Changes made elsewhere
 * arrive through the record's context and end in the same refresh(). The sections must be built
 * before the first refresh(), which uses their widgets unchecked. The last numbers used come
 * later, from a coroutine that the first showing starts, and the previews work from an empty map
 * until then.
 */
#include "BillingSettingsDialog.h"

#include "billing/BillingOptions.h"
#include "billing/DayStepper.h"
#include "billing/DocumentRowContent.h"
#include "billing/Numbering.h"
#include "kit/AccessibleNames.h"
#include "kit/BoundField.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/IntField.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "model/BillingSettings.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "platform/PlatformWords.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Turns a kind into the record's matching setter, since patterns are read by kind but written
// through one setter per series. The switch has no default, so a kind without a case would fall
// through and write nothing.
void setPattern(BillingSettings& settings, DocumentKind kind, const QString& pattern)
{
    switch (kind) {
    case DocumentKind::quote:
        settings.setQuotePattern(pattern);
        return;
    case DocumentKind::invoice:
        settings.setInvoicePattern(pattern);
        return;
    case DocumentKind::credit:
        settings.setCreditPattern(pattern);
        return;
    }
}

// The counterpart of setPattern() for the first number of a series. It takes a plain number, so an
// emptied field must already have been turned into one, which numberingRow() does with
// NumberingPreview::storedStart().
void setStart(BillingSettings& settings, DocumentKind kind, qint64 start)
{
    switch (kind) {
    case DocumentKind::quote:
        settings.setQuoteStart(start);
        return;
    case DocumentKind::invoice:
        settings.setInvoiceStart(start);
        return;
    case DocumentKind::credit:
        settings.setCreditStart(start);
        return;
    }
}

// The label is made without a parent and belongs to nobody until a layout takes it, so each caller
// has to add it to one. Wrapping lets the long explanations run over several lines instead of
// widening the sheet.
QLabel* footerLabel(const QString& text, const QColor& colour)
{
    QLabel* label = KitLabel::make(text, Fonts::font(11), colour, nullptr);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The dialog keeps its own share of the record. The closures of the sections capture the raw
// pointer taken from it, and that pointer stays good because m_settings is not reassigned after
// this.
BillingSettingsDialog::BillingSettingsDialog(
    std::shared_ptr<BillingSettings> settings, const AppServices& environment, QWidget* parent)
    : Sheet(sheetSize,
        {QStringLiteral("Facturation"), QString(), [] { return QStringLiteral("Réglages de facturation"); }}, parent),
      m_settings(std::move(settings)), m_environment(environment)
{
    setObjectName(QStringLiteral("billingSettings"));
    m_done = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    addSellerSection();
    addContactSection();
    addVatSection();
    addNumberingSection();
    addFooterSections();
    // The settings changed elsewhere (a pull, another sheet): every field and label follows.
    if (ModelContext* context = m_settings->modelContext()) {
        // The context reports changes of other records too, so the pointer is compared before
        // anything is read again. Passing the dialog as receiver ends the connection with it,
        // which the captured this needs.
        connect(context, &ModelContext::recordChanged, this, [this](Record* changed) {
            if (changed == m_settings.get())
                refresh();
        });
    }
    // The sections leave their controls unfilled; this first pass gives them the record's values
    // and hides the lines that have nothing to say.
    refresh();
}

// An edit refreshes the whole sheet, not just its own field, because one text can change others: a
// company name shortens the missing-seller line, a pattern changes the next number. The field also
// joins m_fields, the list refresh() walks to bring the fields back to the record.
void BillingSettingsDialog::follow(BoundField* field)
{
    connect(field, &BoundField::edited, this, &BillingSettingsDialog::refresh);
    m_fields.append(field);
}

// One function serves the seller's twelve fields: the pointer to member says which text of
// PartyInfo the line edit reads and writes. It is captured by value, as the closures outlive this
// call.
void BillingSettingsDialog::addSellerField(
    QFormLayout* section, const QString& title, const QString& name, QString PartyInfo::*field)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(title);
    BillingSettings* settings = m_settings.get();
    BoundField* bound = BoundField::text(edit,
        {[settings, field] { return settings->seller().*field; },
            [settings, field](const QString& text) {
                // The record takes the seller as one value, so the current one is read, a single
                // text replaced and the whole set again. Typing a city thus sends the street back
                // unchanged. The copy must be taken at each edit: one kept from the building of
                // the sheet would undo later edits of the other fields.
                PartyInfo seller = settings->seller();
                seller.*field = text;
                settings->setSeller(seller);
            }});
    follow(bound);
    section->addRow(title, edit);
    section->addRow(new FieldNote(bound));
}

void BillingSettingsDialog::addSellerSection()
{
    QFormLayout* section = addSection(QStringLiteral("Votre entreprise (imprimé sur les documents)"));
    addSellerField(section, QStringLiteral("Raison sociale"), QStringLiteral("company"), &PartyInfo::company);
    addSellerField(section, QStringLiteral("Nom du responsable"), QStringLiteral("name"), &PartyInfo::name);
    addSellerField(section, QStringLiteral("Rue et numéro"), QStringLiteral("street"), &PartyInfo::street);
    addSellerField(section, QStringLiteral("Code postal"), QStringLiteral("postalCode"), &PartyInfo::postalCode);
    addSellerField(section, QStringLiteral("Ville"), QStringLiteral("city"), &PartyInfo::city);
    addSellerField(section, QStringLiteral("Pays"), QStringLiteral("country"), &PartyInfo::country);
    addSellerField(section, QStringLiteral("N° TVA / entreprise (BE0123456789)"), QStringLiteral("vatNumber"),
        &PartyInfo::vatNumber);
    m_missingSeller = footerLabel(QString(), Theme::accent());
    m_missingSeller->setObjectName(QStringLiteral("missingSeller"));
    // Its place stays when it goes (the form's row stays shown around it), so that the field being filled in below
    // it does not move under the pointer.
    QSizePolicy keeping = m_missingSeller->sizePolicy();
    // Without this the layout would close the gap as soon as the last missing field is filled in.
    keeping.setRetainSizeWhenHidden(true);
    m_missingSeller->setSizePolicy(keeping);
    auto* place = new QWidget;
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeLayout->addWidget(m_missingSeller);
    section->addRow(place);
}

void BillingSettingsDialog::addContactSection()
{
    QFormLayout* section = addSection(QStringLiteral("Contact et paiement"));
    addSellerField(section, QStringLiteral("E-mail"), QStringLiteral("email"), &PartyInfo::email);
    addSellerField(section, QStringLiteral("Téléphone"), QStringLiteral("phone"), &PartyInfo::phone);
    addSellerField(section, QStringLiteral("Site web"), QStringLiteral("website"), &PartyInfo::website);
    addSellerField(section, QStringLiteral("IBAN"), QStringLiteral("iban"), &PartyInfo::iban);
    addSellerField(section, QStringLiteral("BIC"), QStringLiteral("bic"), &PartyInfo::bic);
}

void BillingSettingsDialog::addVatSection()
{
    QFormLayout* section = addSection(QStringLiteral("TVA et délais"));

    // Only a choice of the user writes: a stored value off the list leaves the picker empty and the record as
    // it is.
    m_vatMode = new QComboBox;
    m_vatMode->setObjectName(QStringLiteral("vatMode"));
    for (const BillingOptions::VatModeOption& option : BillingOptions::vatModes())
        m_vatMode->addItem(option.label, option.raw);
    // activated comes from the user's choice and not from setCurrentIndex(), so refresh() can move
    // the picker without writing the record back. The stored value is read from the item's data,
    // never from its label.
    connect(m_vatMode, &QComboBox::activated, this, [this](int index) {
        m_settings->setVatModeRaw(m_vatMode->itemData(index).toString());
        refresh();
    });
    section->addRow(QStringLiteral("Régime de TVA par défaut"), m_vatMode);

    m_vatRate = new QComboBox;
    m_vatRate->setObjectName(QStringLiteral("vatRate"));
    // The formatted rate is only what is shown; the number itself travels as the item's data, so
    // nothing has to be parsed back out of the text.
    for (double rate : BillingOptions::vatRates())
        m_vatRate->addItem(Money::rate(rate), rate);
    connect(m_vatRate, &QComboBox::activated, this, [this](int index) {
        m_settings->setDefaultVatRate(m_vatRate->itemData(index).toDouble());
        refresh();
    });
    section->addRow(QStringLiteral("Taux de TVA par défaut"), m_vatRate);

    BillingSettings* settings = m_settings.get();
    // The steppers are not among m_fields: refresh() calls each by its member. Their closures just
    // write the record and do not call refresh() themselves.
    m_paymentTerms = new DayStepper(QStringLiteral("Échéance des factures : "),
        {[settings] { return settings->paymentTermsDays(); },
            [settings](const qint64& days) { settings->setPaymentTermsDays(days); }},
        {0, 90, 5});
    m_paymentTerms->setObjectName(QStringLiteral("paymentTerms"));
    section->addRow(m_paymentTerms);
    m_quoteValidity = new DayStepper(QStringLiteral("Validité des devis : "),
        {[settings] { return settings->quoteValidityDays(); },
            [settings](const qint64& days) { settings->setQuoteValidityDays(days); }},
        {5, 180, 5});
    m_quoteValidity->setObjectName(QStringLiteral("quoteValidity"));
    section->addRow(m_quoteValidity);

    section->addRow(footerLabel(QStringLiteral("Le régime et le taux peuvent être changés sur chaque document. Prix "
                                               "d’une intervention = montant TVA comprise."),
        Theme::textSecondary()));
}

void BillingSettingsDialog::addNumberingSection()
{
    QFormLayout* section = addSection(QStringLiteral("Numérotation"));
    // The order of the series decides both the order of the rows on screen and that of m_rows.
    for (DocumentKind kind : NumberingPreview::series())
        section->addRow(numberingRow(kind));

    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(footerLabel(
        QStringLiteral("Balises : {AAAA} année · {AA} année sur 2 chiffres · {MM} mois · {N} compteur · {N:4} "
                       "compteur sur 4 chiffres. Avec l’année (ou le mois) dans le format, le compteur repart à 1 "
                       "chaque année (ou mois)."),
        Theme::textSecondary()));
    // The explanation is chosen once, while the section is built. Without an account store the
    // phase counts as not local and the server's wording is shown.
    const bool local = m_environment.auth && m_environment.auth->phase() == AuthStore::Phase::local;
    QLabel* mode = footerLabel(local
            ? QStringLiteral("Mode local : les numéros sont attribués par %1.")
                  .arg(PlatformWords::text(PlatformWords::Word::thisComputer))
            : QStringLiteral("Les numéros sont attribués par le serveur au moment de la validation : la série reste "
                             "continue, sans trou ni doublon, même avec %1.")
                  .arg(PlatformWords::text(PlatformWords::Word::severalComputers)),
        Theme::textSecondary());
    mode->setObjectName(QStringLiteral("numberingMode"));
    column->addWidget(mode);
    // Empty for now: loadCounters() stores its error in m_countersError, and refresh() shows or
    // hides the line accordingly.
    m_errorLine = footerLabel(QString(), Theme::accent());
    m_errorLine->setObjectName(QStringLiteral("countersError"));
    column->addWidget(m_errorLine);
    section->addRow(footer);
}

// Builds the two lines of one series: title, pattern and default button above, first number and
// preview below. The children have the same object names in each row, so a lookup has to start
// from the row, whose own name carries the kind. The widgets that change later are handed to
// m_rows for refresh().
QWidget* BillingSettingsDialog::numberingRow(DocumentKind kind)
{
    const QString raw = rawText(kind);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("numbering-") + raw);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* title = new QWidget(row);
    // The same width in each row makes the pattern fields start on one vertical line, whatever the
    // length of the titles.
    title->setFixedWidth(140);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    auto* symbol = new QLabel(title);
    symbol->setPixmap(Icons::pixmap(DocumentRowContent::symbolOf(kind), Qt::white, 12, devicePixelRatioF()));
    titleRow->addWidget(symbol);
    titleRow->addWidget(
        KitLabel::make(NumberingPreview::rowTitle(kind), Fonts::font(12, QFont::Bold), Qt::white, title));
    titleRow->addStretch(1);
    top->addWidget(title);

    auto* pattern = new QLineEdit(row);
    pattern->setObjectName(QStringLiteral("pattern"));
    pattern->setPlaceholderText(QStringLiteral("Format"));
    pattern->setFont(Fonts::monospaced(12));
    BillingSettings* settings = m_settings.get();
    follow(BoundField::text(pattern,
        {[settings, kind] { return settings->pattern(kind); },
            [settings, kind](const QString& text) { setPattern(*settings, kind, text); }}));
    top->addWidget(pattern, 1);
    AccessibleNames::give(pattern, NumberingPreview::rowTitle(kind) + QStringLiteral(" : format"));
    auto* restore = new QPushButton(QStringLiteral("Défaut"), row);
    restore->setObjectName(QStringLiteral("defaultPattern"));
    restore->setAccessibleName(NumberingPreview::rowTitle(kind) + QStringLiteral(" : format par défaut"));
    GhostButtonStyle::apply(restore);
    // The button changes the field's text and leaves the record to the field's binding, so there
    // is a single path by which a pattern is written.
    connect(restore, &QPushButton::clicked, this,
        [pattern, kind] { pattern->setText(NumberingPreview::defaultPattern(kind)); });
    top->addWidget(restore);
    column->addLayout(top);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(14);
    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(6);
    startRow->addWidget(KitLabel::make(QStringLiteral("Commencer à"), Fonts::font(11), Theme::textSecondary(), row));
    // The typed value is optional because the field can be emptied, while the record needs a
    // number; storedStart() settles which one is kept. This field is not passed to follow(), so
    // its closure calls refresh() itself to bring the preview up to date.
    auto* start = new IntField(QStringLiteral("1"),
        {[settings, kind]() -> std::optional<qint64> { return settings->start(kind); },
            [this, settings, kind](const std::optional<qint64>& typed) {
                setStart(*settings, kind, NumberingPreview::storedStart(typed));
                refresh();
            }},
        false, row);
    start->setObjectName(QStringLiteral("start"));
    start->setFixedWidth(70);
    AccessibleNames::give(start, NumberingPreview::rowTitle(kind) + QStringLiteral(" : commencer à"));
    startRow->addWidget(start);
    bottom->addLayout(startRow);
    bottom->addStretch(1);

    // The problem and the preview share the end of this line; refresh() shows one and hides the
    // other.
    QLabel* problem = KitLabel::make(QString(), Fonts::font(11), Theme::accent(), row);
    problem->setObjectName(QStringLiteral("problem"));
    bottom->addWidget(problem);
    auto* preview = new QWidget(row);
    auto* previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->setSpacing(0);
    previewRow->addWidget(
        KitLabel::make(QStringLiteral("Prochain : "), Fonts::font(11), Theme::textSecondary(), preview));
    QLabel* next = KitLabel::make(QString(), Fonts::monospaced(12, QFont::Bold), Theme::accent(), preview);
    next->setObjectName(QStringLiteral("nextNumber"));
    previewRow->addWidget(next);
    bottom->addWidget(preview);
    column->addLayout(bottom);

    // These pointers do not own anything: the widgets live in the row's tree and the entry is
    // usable as long as the row is.
    m_rows.append({kind, pattern, start, problem, preview, next});
    return row;
}

void BillingSettingsDialog::addFooterSections()
{
    BillingSettings* settings = m_settings.get();
    // The getter and setter are captured by value in the inner closures, since the parameters of
    // this lambda are gone once it returns. The getters hand out a reference, but the closure's
    // deduced return type makes the field receive a copy of the text.
    auto addEditor
        = [this, settings](const QString& title, const QString& name, const QString& (BillingSettings::*getter)() const,
              void (BillingSettings::*setter)(const QString&)) {
              QFormLayout* section = addSection(title);
              auto* editor = new QPlainTextEdit;
              editor->setObjectName(name);
              editor->setMinimumHeight(60);
              BoundField* bound = BoundField::text(editor,
                  {[settings, getter] { return (settings->*getter)(); },
                      [settings, setter](const QString& text) { (settings->*setter)(text); }});
              follow(bound);
              section->addRow(editor);
              section->addRow(new FieldNote(bound));
          };
    addEditor(QStringLiteral("Pied de page des factures (conditions, mentions)"), QStringLiteral("footer"),
        &BillingSettings::footer, &BillingSettings::setFooter);
    addEditor(QStringLiteral("Pied de page des devis"), QStringLiteral("quoteFooter"), &BillingSettings::quoteFooter,
        &BillingSettings::setQuoteFooter);
}

// Worked out anew at each call from the record, the loaded counters and the present time, so an
// edited pattern shows at once. The clock is used unchecked: whoever opens the dialog must provide
// one.
QString BillingSettingsDialog::nextNumber(DocumentKind kind) const
{
    return NumberingPreview::nextNumber(*m_settings, kind, m_counters, m_environment.clock->now());
}

// Runs in one direction, from the record to the widgets, and can be called at any time after the
// constructor has built the sections.
void BillingSettingsDialog::refresh()
{
    const QStringList missing = m_settings->missingSellerFields();
    // When nothing is missing the old text is left in the hidden label: its kept place follows its
    // text, and clearing it could shrink that place. With two names missing, the line ends in
    // both, joined by a comma and closed by a full stop.
    if (!missing.isEmpty())
        m_missingSeller->setText(
            QStringLiteral("À compléter avant de valider un document : ") + missing.join(QStringLiteral(", ")) + u'.');
    m_missingSeller->setVisible(!missing.isEmpty());
    // The accent colour can change while the sheet is open, so it is applied again at each
    // refresh, here and on the labels below.
    KitLabel::setColor(m_missingSeller, Theme::accent());

    // A stored value that is not on offer gives no index, and -1 leaves the combo box without a
    // current item instead of showing a wrong choice.
    m_vatMode->setCurrentIndex(BillingOptions::vatModeIndex(m_settings->vatModeRaw()).value_or(-1));
    m_vatRate->setCurrentIndex(BillingOptions::vatRateIndex(m_settings->defaultVatRate()).value_or(-1));
    m_paymentTerms->refresh();
    m_quoteValidity->refresh();
    for (BoundField* field : std::as_const(m_fields))
        field->follow();

    // A pattern with a problem shows the reason, hides the preview and is not passed to
    // nextNumber(). A valid one does the reverse: its reason is emptied and hidden, and the next
    // number is computed.
    for (const NumberingRow& row : std::as_const(m_rows)) {
        const std::optional<QString> problem = Numbering::problem(m_settings->pattern(row.kind));
        KitLabel::setColor(row.problem, Theme::accent());
        KitLabel::setColor(row.next, Theme::accent());
        row.problem->setText(problem.value_or(QString()));
        row.problem->setVisible(problem.has_value());
        row.preview->setVisible(!problem.has_value());
        row.next->setText(problem ? QString() : nextNumber(row.kind));
        // The first number is held by an IntField outside m_fields, so it is told separately that
        // its value may have changed.
        row.start->boundValueChanged();
    }

    KitLabel::setColor(m_errorLine, Theme::accent());
    m_errorLine->setText(m_countersError.value_or(QString()));
    m_errorLine->setVisible(m_countersError.has_value());
}

void BillingSettingsDialog::showEvent(QShowEvent* event)
{
    Sheet::showEvent(event);
    // A dialog can get several show events, for instance when it is hidden and shown again. The
    // flag is set before the call and not cleared, so one dialog loads its counters once.
    if (!m_loadStarted) {
        m_loadStarted = true;
        // The returned task is dropped on purpose: a QCoro task starts at once and goes on without
        // its handle.
        loadCounters();
    }
}

QCoro::Task<void> BillingSettingsDialog::loadCounters()
{
    // The sheet can be closed and deleted while the load is awaited. This guard lives in the
    // coroutine's own frame, so it can still be asked afterwards, when this may no longer be
    // usable.
    QPointer<BillingSettingsDialog> self(this);
    // Without an account store there is nothing to load from. The load still counts as ended, and
    // no refresh is needed since neither the counters nor the error changed.
    if (!m_environment.auth) {
        m_loadEnded = true;
        co_return;
    }
    const NumberingPreview::Counters loaded = co_await NumberingPreview::loadCounters(
        m_environment.auth->phase(), m_settings->localCounters(), m_environment.secrets, m_environment.auth->api());
    // No member may be touched between the await and this check.
    if (!self)
        co_return;
    // Values and error are taken together, so a failed load also ends here, with its message. The
    // end is marked before refresh(), which then shows the previews with the loaded counters.
    m_counters = loaded.values;
    m_countersError = loaded.error;
    m_loadEnded = true;
    refresh();
}
