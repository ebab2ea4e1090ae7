/*
 * Edits one expense in place: the controls write straight to the record, and the context's change
 * signal brings the form back to show what the record now holds. What a reading of the receipt
 * found (source, notes, uncertain keys) and the error text live in the form alone; they are drawn
 * by refreshState, which has to run after any of them changes. Attaching and reading are
 * coroutines that the form may not outlast, so they check a guarded pointer after each wait before
 * touching a member.
 */
#include "ExpenseEditor.h"

#include "accounting/SymbolLine.h"
#include "environment/AppServices.h"
#include "kit/AccessibleNames.h"
#include "kit/BoundField.h"
#include "kit/Confirmation.h"
#include "kit/DateField.h"
#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/ProgressSpinner.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "accounting/ExpenseAmounts.h"
#include "accounting/ReceiptReading.h"
#include "library/FileStore.h"
#include "library/Library.h"
#include "model/Expense.h"
#include "model/ModelContext.h"
#include "platform/Money.h"
#include "platform/Panels.h"
#include "platform/SafePath.h"
#include "platform/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The raw text is what the record stores, the label what the picker shows.
struct Category {
    QString raw;
    QString label;
};

const QList<Category>& categories()
{
    // The order here is the order of the picker: its handler and refreshFields both use the
    // position in this table. The raw texts are compared with those stored in records, so changing
    // one leaves the records that hold the old text without a selected category.
    static const QList<Category> table{
        {QStringLiteral("goods"), QStringLiteral("Marchandises, pièces (grille 81)")},
        {QStringLiteral("services"), QStringLiteral("Services et frais divers (grille 82)")},
        {QStringLiteral("investment"), QStringLiteral("Investissement : outil, véhicule… (grille 83)")},
    };
    return table;
}

QStringList deductibleLabels()
{
    // Matched by position with ExpenseAmounts::deductibleShares(): choosing the label at index 1
    // writes the share at index 1. Adding, removing or moving a label needs the same change there.
    return {QStringLiteral("100 %"), QStringLiteral("50 % (véhicule mixte, téléphone…)"), QStringLiteral("35 %"),
        QStringLiteral("0 % (non récupérable)")};
}

// The record's time of day on another day; midnight when that time does not exist on that day.
QDateTime onDay(const QDate& day, const QDateTime& kept)
{
    const QDateTime moved(day, kept.time());
    return moved.isValid() ? moved : day.startOfDay();
}

// No index becomes -1, which a combo box shows as no selection, so a stored value that matches no
// option is not passed off as one of them.
void showIndex(QComboBox* picker, std::optional<int> index)
{
    const int shown = index.value_or(-1);
    if (picker->currentIndex() != shown)
        picker->setCurrentIndex(shown);
}

} // namespace

ExpenseEditor::ExpenseEditor(
    const AppServices& environment, ModelContext* context, std::shared_ptr<Expense> expense, QWidget* parent)
    : Sheet(sheetSize, {QStringLiteral("Comptabilité"), QString(), [] { return QStringLiteral("Dépense"); }}, parent),
      m_context(context), m_expense(std::move(expense)), m_auth(environment.auth), m_secrets(environment.secrets),
      m_panels(environment.panels), m_workspace(environment.workspace)
{
    // Sections appear in the order they are added: reading result, identity, amounts, receipt. All
    // their controls must exist before the two refresh calls at the end, which reach into them
    // directly.
    setObjectName(QStringLiteral("expenseEditor"));

    QPushButton* remove = addButton(QStringLiteral("Supprimer"), ButtonRole::plain);
    remove->setObjectName(QStringLiteral("deleteExpense"));
    GhostButtonStyle::apply(remove, QStringLiteral("trash"));
    connect(remove, &QPushButton::clicked, this, &ExpenseEditor::confirmDeletion);
    QPushButton* finished = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    finished->setObjectName(QStringLiteral("done"));
    connect(finished, &QPushButton::clicked, this, &ExpenseEditor::done);

    QFormLayout* reading = addSection(QString());
    // The layout's parent widget is the section itself; it is kept so that refreshState can hide
    // the whole section while there is no reading to show.
    m_readingGroup = reading->parentWidget();
    m_readingGroup->setObjectName(QStringLiteral("readingResult"));
    auto* lines = new QWidget;
    m_readingLines = new QVBoxLayout(lines);
    m_readingLines->setContentsMargins(0, 0, 0, 0);
    m_readingLines->setSpacing(6);
    reading->addRow(lines);

    addIdentityRows();
    addAmountRows();

    QFormLayout* receipt = addSection(QStringLiteral("Justificatif"));
    receipt->addRow(makeReceiptSection());

    m_spin = new QTimer(this);
    m_spin->setInterval(ProgressSpinner::interval);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // The step wraps round and stays between 0 and steps - 1. The timer only draws frames:
        // refreshState starts and stops it.
        m_spinStep = (m_spinStep + 1) % ProgressSpinner::steps;
        m_readButton->setIcon(ProgressSpinner::pixmap(12, Theme::onAccent(), m_spinStep));
    });

    if (m_context) {
        connect(m_context, &ModelContext::recordChanged, this, [this](Record* changed) {
            // The context reports changes of its other records too, hence the comparison by
            // address. A change to this expense redraws the form wherever it came from: a control
            // here, another screen or the answer of a reading.
            if (changed == m_expense.get()) {
                refreshFields();
                refreshReceipt();
            }
        });
    }
    // An expense deleted elsewhere (on another computer, through a pull) must not stay open in a form; the form's own
    // deletion closes it in its own way.
    closeWhenRemoved(m_context, [this]() -> const Record* { return m_removing ? nullptr : m_expense.get(); });
    // The highlights and the source line are in the accent colour.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, &ExpenseEditor::refreshState);
    refreshFields();
    refreshState();
}

void ExpenseEditor::addIdentityRows()
{
    // The handlers below capture this bare pointer, which m_expense keeps alive. For that reason
    // m_expense must not be pointed at another record once the rows are built.
    Expense* record = m_expense.get();
    QFormLayout* identity = addSection(QString());
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("date"));
    DateField::setUp(m_date);
    // Only the day is chosen here, the time of day stays the record's own: an expense of 3 March
    // at 14:20 moved to 5 March becomes 5 March at 14:20. Choosing the day it already has writes
    // nothing.
    connect(m_date, &QDateEdit::dateChanged, this, [this, record](const QDate& day) {
        // Showing the record's date is not choosing one.
        if (!m_showing && day.isValid() && day != record->date().date())
            record->setDate(onDay(day, record->date()));
    });
    m_fields.append(BoundField::control(
        m_date, [this] { return m_date->date() == m_expense->date().date(); },
        [this] {
            // setDate emits dateChanged before it returns, so the flag has to be up around the
            // call; otherwise the handler would take the display of a date for a choice by the
            // user.
            m_showing = true;
            m_date->setDate(m_expense->date().date());
            m_showing = false;
        }));
    addRow(identity, QStringLiteral("Date"), m_date, QStringLiteral("date"));

    // Ties a line edit to one text of the record through a getter and setter pair. The key serves
    // twice: as the field's object name, and as the name under which a reading can report the
    // value as uncertain.
    const auto textField = [this, identity, record](const QString& title, const QString& prompt, const QString& key,
                               const QString& (Expense::*getter)() const, void (Expense::*setter)(const QString&)) {
        auto* field = new QLineEdit;
        field->setObjectName(key);
        field->setPlaceholderText(prompt);
        BoundField* bound = BoundField::text(field,
            {[record, getter] { return (record->*getter)(); },
                [record, setter](const QString& text) { (record->*setter)(text); }});
        m_fields.append(bound);
        // The description is given no key, so its row is not registered for highlighting; the
        // other text rows are.
        addRow(identity, title, field, key == u"details" ? QString() : key);
        identity->addRow(new FieldNote(bound));
        return field;
    };
    m_supplier = textField(QStringLiteral("Fournisseur"), QStringLiteral("ex. Alientech, Total, Amazon…"),
        QStringLiteral("supplier"), &Expense::supplier, &Expense::setSupplier);
    m_supplierVat = textField(QStringLiteral("N° TVA du fournisseur"), QStringLiteral("BE0123456789"),
        QStringLiteral("supplierVat"), &Expense::supplierVat, &Expense::setSupplierVat);
    m_reference = textField(QStringLiteral("N° de sa facture"), QString(), QStringLiteral("reference"),
        &Expense::reference, &Expense::setReference);
    m_details = textField(QStringLiteral("Description"), QStringLiteral("ex. Licence KESS3, carburant, pièces…"),
        QStringLiteral("details"), &Expense::details, &Expense::setDetails);

    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("category"));
    for (const Category& category : categories())
        m_category->addItem(category.label);
    // Only a choice writes: showing a stored text that is no category leaves it as it is.
    connect(m_category, &QComboBox::activated, this, [record](int index) {
        if (index >= 0 && index < categories().size())
            record->setCategoryRaw(categories().at(index).raw);
    });
    addRow(identity, QStringLiteral("Catégorie (déclaration TVA)"), m_category);

    m_credit = new QCheckBox(QStringLiteral("Note de crédit reçue (montants à déduire)"));
    m_credit->setObjectName(QStringLiteral("isCredit"));
    // The clicked signal comes from the user's action and not from setChecked, so refreshFields
    // can show the stored state without writing it back.
    connect(m_credit, &QCheckBox::clicked, this, [record](bool on) { record->setIsCredit(on); });
    addRow(identity, QString(), m_credit);
}

void ExpenseEditor::addAmountRows()
{
    Expense* record = m_expense.get();
    QFormLayout* amounts = addSection(QStringLiteral("Montants"));
    m_net = new EuroField(QStringLiteral("Base HTVA"), netBinding());
    m_net->setObjectName(QStringLiteral("netCents"));
    addRow(amounts, QStringLiteral("Base HTVA"), m_net, QStringLiteral("netCents"));

    m_rate = new QComboBox;
    m_rate->setObjectName(QStringLiteral("vatRate"));
    for (double rate : ExpenseAmounts::rates())
        m_rate->addItem(Money::rate(rate));
    connect(m_rate, &QComboBox::activated, this, [this](int index) {
        // The rate is written through ExpenseAmounts, as the net and VAT amounts are, and not
        // directly on the record. The new figures then reach the form through the record's change
        // signal.
        if (index >= 0 && index < ExpenseAmounts::rates().size())
            rateBinding().set(ExpenseAmounts::rates().at(index));
    });
    addRow(amounts, QStringLiteral("Taux de TVA"), m_rate);

    m_vat = new EuroField(QStringLiteral("TVA (modifiable)"), vatBinding());
    m_vat->setObjectName(QStringLiteral("vatCents"));
    addRow(amounts, QStringLiteral("TVA (modifiable)"), m_vat, QStringLiteral("vatCents"));

    m_deductible = new QComboBox;
    m_deductible->setObjectName(QStringLiteral("deductiblePercent"));
    // Labels come from this file and values from ExpenseAmounts; the handler below joins them by
    // index alone.
    m_deductible->addItems(deductibleLabels());
    connect(m_deductible, &QComboBox::activated, this, [record](int index) {
        if (index >= 0 && index < ExpenseAmounts::deductibleShares().size())
            record->setDeductiblePercent(ExpenseAmounts::deductibleShares().at(index));
    });
    addRow(amounts, QStringLiteral("TVA récupérable"), m_deductible);

    // The total has no handler and cannot be typed: refreshFields reads it from the record's gross
    // amount each time.
    m_total = KitLabel::make(QString(), Fonts::font(13, Fonts::semibold), Qt::white, nullptr);
    m_total->setObjectName(QStringLiteral("total"));
    addRow(amounts, QStringLiteral("Total TVAC"), m_total);

    // Created without text, because refreshFields words it according to the state: "Payée" when
    // checked, "À payer" when not.
    m_paid = new QCheckBox;
    m_paid->setObjectName(QStringLiteral("paid"));
    connect(m_paid, &QCheckBox::clicked, this, [record](bool on) { record->setPaid(on); });
    addRow(amounts, QString(), m_paid);
}

QWidget* ExpenseEditor::makeReceiptSection()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // This box and the attach button below stand for the two states of the expense, with and
    // without a receipt; refreshReceipt shows one and hides the other.
    m_withReceipt = new QWidget(box);
    auto* withReceipt = new QVBoxLayout(m_withReceipt);
    withReceipt->setContentsMargins(0, 0, 0, 0);
    withReceipt->setSpacing(10);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(8);
    auto* fileIcon = new QLabel(m_withReceipt);
    fileIcon->setPixmap(Icons::pixmap(u"doc.fill", Theme::success(), 13, devicePixelRatioF()));
    fileRow->addWidget(fileIcon);
    m_receiptName = KitLabel::make(QString(), Fonts::font(12), Theme::success(), m_withReceipt);
    m_receiptName->setObjectName(QStringLiteral("receiptName"));
    // Ignoring the width hint keeps a long file name from widening the form: the label takes just
    // the space that its stretch gives it.
    m_receiptName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileRow->addWidget(m_receiptName, 1);
    // Without a workspace there is nothing to open the file with, so the button is not created at
    // all. The buttons that need the file panel are treated the same way below.
    if (m_workspace) {
        auto* open = new QPushButton(QStringLiteral("Ouvrir"), m_withReceipt);
        open->setObjectName(QStringLiteral("openReceipt"));
        GhostButtonStyle::apply(open);
        connect(open, &QPushButton::clicked, this, &ExpenseEditor::openReceipt);
        fileRow->addWidget(open);
    }
    if (m_panels) {
        auto* replace = new QPushButton(QStringLiteral("Remplacer…"), m_withReceipt);
        replace->setObjectName(QStringLiteral("replaceReceipt"));
        GhostButtonStyle::apply(replace);
        // pick() is a coroutine whose task is dropped here: it carries on by itself after the
        // click has been handled, which is why it guards against the form going away. The read
        // button below does the same with read().
        connect(replace, &QPushButton::clicked, this, [this] { pick(); });
        fileRow->addWidget(replace);
    }
    auto* remove = new QPushButton(QStringLiteral("Retirer"), m_withReceipt);
    remove->setObjectName(QStringLiteral("removeReceipt"));
    GhostButtonStyle::apply(remove);
    connect(remove, &QPushButton::clicked, this, &ExpenseEditor::removeReceipt);
    fileRow->addWidget(remove);
    withReceipt->addLayout(fileRow);

    auto* readRow = new QHBoxLayout;
    readRow->setSpacing(10);
    // Text, symbol and style are left out here, since refreshState sets them according to whether
    // a reading is running.
    m_readButton = new QPushButton(m_withReceipt);
    m_readButton->setObjectName(QStringLiteral("readReceipt"));
    connect(m_readButton, &QPushButton::clicked, this, [this] { read(); });
    readRow->addWidget(m_readButton, 0, Qt::AlignTop);
    QLabel* caption
        = KitLabel::make(QStringLiteral("Facture électronique (Peppol, Factur-X) : lue exactement, sans IA. "
                                        "Sinon le document est envoyé à Google Gemini pour être lu."),
            Fonts::font(11), Theme::textMuted(), m_withReceipt);
    caption->setWordWrap(true);
    readRow->addWidget(caption, 1);
    withReceipt->addLayout(readRow);
    column->addWidget(m_withReceipt);

    if (m_panels) {
        m_attach = new QPushButton(QStringLiteral("Joindre la facture du fournisseur (PDF, photo)…"), box);
        m_attach->setObjectName(QStringLiteral("attachReceipt"));
        GhostButtonStyle::apply(m_attach, QStringLiteral("square.and.arrow.down"));
        connect(m_attach, &QPushButton::clicked, this, [this] { pick(); });
        column->addWidget(m_attach, 0, Qt::AlignLeft);
    }

    // Attaching and reading share this one line, so a newer message replaces the older.
    m_error = KitLabel::make(QString(), Fonts::font(12), SymbolLine::errorColor(), box);
    m_error->setObjectName(QStringLiteral("errorLine"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    return box;
}

QWidget* ExpenseEditor::addRow(QFormLayout* section, const QString& title, QWidget* field, const QString& key)
{
    auto* row = new QWidget;
    // The name doubles as the style sheet selector in refreshState: the key "supplier" gives
    // "row_supplier", and the rule "#row_supplier" colours that row without spreading to the label
    // and field inside it.
    row->setObjectName(QStringLiteral("row_") + (key.isEmpty() ? field->objectName() : key));
    // A plain QWidget paints a style sheet background only with this attribute; without it the
    // row's highlight would not appear.
    row->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(10);
    if (!title.isEmpty()) {
        QLabel* label = KitLabel::make(title, Fonts::font(12), Theme::textSecondary(), row);
        label->setFixedWidth(170);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    field->setParent(row);
    layout->addWidget(field, 1);
    AccessibleNames::give(field, title);
    section->addRow(row);
    // Only rows with a key can be highlighted later; the others are laid out the same way but stay
    // out of the map.
    if (!key.isEmpty())
        m_flaggedRows.insert(key, row);
    return row;
}

QColor ExpenseEditor::flag(const QString& key) const
{
    // The names that a reading puts in m_uncertain must match the keys given to addRow, or the
    // doubtful row goes unmarked.
    return m_uncertain.contains(key) ? Theme::accent() : QColor(Qt::transparent);
}

Binding<std::optional<double>> ExpenseEditor::netBinding()
{
    // The record counts in cents and the field in euros: 12345 cents are shown as 123.45. The
    // functions hold the expense by shared pointer, so the binding does not depend on the form to
    // keep it alive. An emptied field reaches ExpenseAmounts as no value, and not as zero.
    return {[expense = m_expense] { return std::optional<double>(double(expense->netCents()) / 100); },
        // The field takes no amount beyond what the expense holds: nothing it writes is refused here.
        [expense = m_expense](const std::optional<double>& euros) { ExpenseAmounts::setNet(*expense, euros); }};
}

Binding<std::optional<double>> ExpenseEditor::vatBinding()
{
    // Bound apart from the net amount, so that a VAT figure typed by hand is written on its own,
    // as when the supplier's rounding differs from the computed one.
    return {[expense = m_expense] { return std::optional<double>(double(expense->vatCents()) / 100); },
        [expense = m_expense](const std::optional<double>& euros) { ExpenseAmounts::setVat(*expense, euros); }};
}

Binding<double> ExpenseEditor::rateBinding()
{
    // The rate picker uses the setter alone; what it shows is looked up from the record in
    // refreshFields.
    return {[expense = m_expense] { return expense->vatRate(); },
        [expense = m_expense](const double& rate) { ExpenseAmounts::setRate(*expense, rate); }};
}

void ExpenseEditor::refreshFields()
{
    // Copies the record into the controls, in that direction only. It can run in the middle of an
    // edit, called by the very change a control has just made: combo boxes and check boxes are
    // listened to through signals that setting them from code does not emit, and the date has its
    // own flag.
    const Expense& record = *m_expense;
    for (BoundField* field : std::as_const(m_fields))
        field->follow();
    // Stays empty when the stored text is none of the table's, and the picker then shows no
    // choice.
    std::optional<int> category;
    for (int index = 0; index < categories().size(); ++index) {
        if (categories().at(index).raw == record.categoryRaw())
            category = index;
    }
    showIndex(m_category, category);
    m_credit->setChecked(record.isCredit());
    m_net->boundValueChanged();
    m_vat->boundValueChanged();
    showIndex(m_rate, ExpenseAmounts::optionIndex(ExpenseAmounts::rates(), record.vatRate()));
    showIndex(
        m_deductible, ExpenseAmounts::optionIndex(ExpenseAmounts::deductibleShares(), record.deductiblePercent()));
    m_total->setText(Money::format(record.grossCents()));
    m_paid->setChecked(record.paid());
    m_paid->setText(record.paid() ? QStringLiteral("Payée") : QStringLiteral("À payer"));
}

void ExpenseEditor::refreshState()
{
    // The section depends on the source alone: notes or uncertain keys without a source would not
    // bring it up. Everything below is rebuilt from the current state at each call, so calling it
    // again with nothing changed gives the same form.
    m_readingGroup->setVisible(m_readSource.has_value());
    // New lines are shown at once, so that the section takes their height before the next paint.
    const auto addLine = [this](QWidget* line) {
        m_readingLines->addWidget(line);
        line->show();
    };
    // takeAt removes an entry from the layout and hands it over, but the layout does not own the
    // widget in it, so both have to be deleted. On an empty layout it returns null, which ends the
    // loop.
    while (QLayoutItem* item = m_readingLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_readSource) {
        // Only the source "xml" is announced as exact data; any other value gets the wording that
        // asks the user to check the amounts.
        if (*m_readSource == u"xml") {
            addLine(SymbolLine::make(QStringLiteral("checkmark.seal.fill"),
                QStringLiteral("Facture électronique lue : données exactes du fournisseur."), Theme::success(),
                Fonts::font(12), QStringLiteral("readingSource")));
        } else {
            // With no uncertain key the sentence ends in a full stop; with one or more it goes on
            // to say that the doubtful fields are in orange.
            const QString text = QStringLiteral("Lue par l’IA (Google Gemini) : vérifiez les montants")
                + (m_uncertain.isEmpty() ? QStringLiteral(".") : QStringLiteral(" — champs incertains en orange."));
            addLine(SymbolLine::make(
                QStringLiteral("sparkles"), text, Theme::accent(), Fonts::font(12), QStringLiteral("readingSource")));
        }
        for (const QString& note : std::as_const(m_readNotes)) {
            addLine(SymbolLine::make(QStringLiteral("exclamationmark.triangle.fill"), note, SymbolLine::errorColor(),
                Fonts::font(12), QStringLiteral("readingNote")));
        }
    }

    // Goes over all the registered rows and not just the uncertain ones, so that a row marked by
    // an earlier reading is restyled too.
    for (auto it = m_flaggedRows.cbegin(); it != m_flaggedRows.cend(); ++it) {
        const QColor color = Theme::withOpacity(flag(it.key()), 0.15);
        it.value()->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2, %3, %4, %5); border-radius: 6px; }")
                                      .arg(it.value()->objectName())
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alpha()));
    }

    refreshReceipt();
    // A second click is ruled out while a reading runs; read() checks the same flag for itself.
    m_readButton->setEnabled(!m_reading);
    if (m_reading) {
        // The style is applied without a symbol, since the icon belongs to the spinner during a
        // reading. A first frame is set at once because the timer delivers its own only after a
        // full interval.
        PrimaryButtonStyle::apply(m_readButton);
        m_readButton->setText(QStringLiteral("Lecture…"));
        m_readButton->setIcon(ProgressSpinner::pixmap(12, Theme::onAccent(), m_spinStep));
        m_spin->start();
    } else {
        // The timer has to stop here, or its next tick would put a spinner frame over the button's
        // symbol.
        m_spin->stop();
        m_readButton->setText(QStringLiteral("Lire la facture"));
        PrimaryButtonStyle::apply(m_readButton, QStringLiteral("sparkles"));
    }
    m_error->setVisible(m_errorMessage.has_value());
    m_error->setText(m_errorMessage.value_or(QString()));
}

void ExpenseEditor::refreshReceipt()
{
    const bool hasReceipt = m_expense->hasReceipt();
    m_withReceipt->setVisible(hasReceipt);
    // The attach button exists only when there is a file panel, hence the check; without one, an
    // expense with no receipt shows neither part.
    if (m_attach)
        m_attach->setVisible(!hasReceipt);
    m_receiptName->setText(m_expense->receiptName());
}

// Stores the message and redraws. It stays until another takes its place or read() clears it when
// a reading really starts.
void ExpenseEditor::setError(const QString& message)
{
    m_errorMessage = message;
    refreshState();
}

void ExpenseEditor::done()
{
    // The edits are already on the record, so finishing only has to save the context and close;
    // there is nothing to copy back from the controls.
    if (m_context)
        (void)m_context->save();
    accept();
}

void ExpenseEditor::confirmDeletion()
{
    delete m_deletionDialog;
    QMessageBox* dialog = Confirmation::dialog(this, QStringLiteral("Supprimer cette dépense ?"),
        QStringLiteral("La dépense et son justificatif seront supprimés."));
    m_deletionDialog = dialog;
    dialog->setObjectName(QStringLiteral("expenseDeletionDialog"));
    Confirmation::addChoices(dialog, QStringLiteral("Supprimer"))->setObjectName(QStringLiteral("confirmDeletion"));
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Anything but the destructive button leaves the expense alone, including a dialog that
        // closed without a button being clicked.
        if (!dialog->clickedButton() || dialog->buttonRole(dialog->clickedButton()) != QMessageBox::DestructiveRole)
            return;
        if (m_context) {
            // Must be raised before the removal: the watch set up in the constructor then sees no
            // record to follow, and the form is closed once, by the accept below, instead of also
            // by the watch.
            m_removing = true;
            Library::remove(m_expense, *m_context);
            (void)m_context->save();
        }
        accept();
    });
    dialog->open();
}

void ExpenseEditor::openReceipt()
{
    if (!m_workspace || !m_context || !m_expense->hasReceipt())
        return;
    // The path is built from the library's folder, the expense's identifier and the receipt's
    // name; when that gives none, nothing is opened.
    const std::optional<QString> path
        = SafePath::receiptFile(FileStore::filesFolder(*m_context), m_expense->uuid(), m_expense->receiptName());
    if (path)
        m_workspace->openFile(*path);
}

void ExpenseEditor::removeReceipt()
{
    if (!m_context)
        return;
    FileStore::removeReceipt(*m_expense, FileStore::filesFolder(*m_context));
    // The reading's highlights were about that receipt.
    m_readSource.reset();
    m_readNotes.clear();
    m_uncertain.clear();
    refreshState();
}

QCoro::Task<void> ExpenseEditor::pick()
{
    if (!m_panels || !m_context)
        co_return;
    // The user can close the form while the file panel is open. The guarded pointer tells whether
    // it is still there, and the local copy of the expense keeps the record reachable without
    // going through a member.
    QPointer<ExpenseEditor> self(this);
    const std::shared_ptr<Expense> expense = m_expense;
    Panels::OpenRequest request;
    request.confirmLabel = QStringLiteral("Joindre");
    request.fileTypes = {Panels::FileType::pdf, Panels::FileType::images, Panels::FileType::xml};
    const QStringList chosen = co_await m_panels->open(request);
    // The form's existence is tested first, because nothing after this point may touch a member
    // without it. An empty choice, or an expense deleted during the wait, ends the task with
    // nothing attached.
    if (!self || chosen.isEmpty() || chosen.first().isEmpty() || expense->isDeleted())
        co_return;
    const QString path = chosen.first();
    const FileResult<void> attached = FileStore::attachReceipt(path, *expense, FileStore::filesFolder(*m_context));
    // A failed copy returns before anything else is changed: the supplier and the marks of an
    // earlier reading stay as they were.
    if (!attached) {
        setError(attached.error().message());
        co_return;
    }
    // The file name stands in for a supplier not yet entered and does not replace one that is.
    // Only the last suffix is cut: "facture.mars.pdf" gives "facture.mars".
    if (expense->supplier().isEmpty())
        expense->setSupplier(QFileInfo(path).completeBaseName());
    m_readSource.reset();
    m_uncertain.clear();
    refreshState();
}

QCoro::Task<void> ExpenseEditor::read()
{
    // The receipt is found in the library of the expense; an editor on none has no receipt to read.
    if (m_reading || !m_context)
        co_return;
    QPointer<ExpenseEditor> self(this);
    // Evaluated before and after the token is fetched, since the session can end during that wait.
    // It uses the form's members, so after the wait it may run only once the form is known to
    // exist.
    const auto signedIn = [this] { return m_auth && m_secrets && m_auth->phase() == AuthStore::Phase::signedIn; };
    if (!signedIn()) {
        setError(ReceiptReading::signInRequired());
        co_return;
    }
    const std::optional<QString> token = co_await m_secrets->read(Keychain::tokenAccount);
    // The flag is not raised until after this wait, so two clicks can both get past the first
    // check. The first task to resume raises it without waiting again, and the second stops here.
    if (!self || m_reading)
        co_return;
    if (!token || token->isEmpty() || !signedIn()) {
        setError(ReceiptReading::signInRequired());
        co_return;
    }
    // The user asked for the reading: a receipt that cannot be read says so.
    FileResult<QByteArray> bytes = ReceiptReading::receiptBytes(*m_expense, FileStore::filesFolder(*m_context));
    // The file is read before the flag is raised, so this early return has no running state to
    // undo.
    if (!bytes) {
        setError(bytes.error().message());
        co_return;
    }
    // From here until the answer arrives the flag keeps other readings out and has refreshState
    // show the spinner. The previous error is dropped only now, when the new attempt has passed
    // its checks.
    m_reading = true;
    m_errorMessage.reset();
    refreshState();
    // The expense is held by the task itself: its answer is written in even when this form has closed.
    const APIResult<std::optional<ReceiptReading::Outcome>> result
        = co_await ReceiptReading::read(m_auth->api(), m_expense, std::move(bytes).value(), *token);
    // With the form gone only the display is skipped; none of its members may be used past this
    // point.
    if (!self)
        co_return;
    m_reading = false;
    // Three cases: an error fills the error line, an outcome replaces the source, notes and
    // uncertain keys together, and an answer without outcome leaves those three as they were. The
    // single refreshState below draws whichever it was and gives the button back.
    if (!result) {
        m_errorMessage = result.error().description();
    } else if (const std::optional<ReceiptReading::Outcome>& outcome = result.value()) {
        m_readSource = outcome->source;
        m_readNotes = outcome->notes;
        m_uncertain = outcome->uncertain;
    }
    refreshState();
}
