/*
 * Builds the cards of a job's details and binds their editors both ways to whatever job the m_job
 * callback returns at that moment. Edits leave through the editors' signals or setter callbacks;
 * stored values come back through closures gathered in m_refreshers, which refresh() runs in the
 * order they were added. Because the job is asked for again at each read and write, the page can
 * switch jobs without rebuilding the grid, but has to call refresh() afterwards. The constructor
 * itself registers these closures without running them.
 */
#include "JobDetailsGrid.h"

#include "kit/BoundField.h"
#include "kit/DateField.h"
#include "kit/EuroField.h"
#include "kit/FieldCard.h"
#include "kit/IntField.h"

#include "model/Catalog.h"
#include "model/Job.h"
#include "queries/JobPageText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSignalBlocker>

JobDetailsGrid::JobDetailsGrid(std::function<Job&()> job, QWidget* parent)
    : AdaptiveGrid(210, 12, parent), m_job(std::move(job))
{
    setObjectName(QStringLiteral("jobDetails"));
    // Each field is made in its card, in place: a widget made apart and then moved in is styled again, and a choice
    // list makes its pop-up list on the way.
    FieldCard* card = addCard(QStringLiteral("Date"));
    m_date = new QDateTimeEdit(card);
    m_date->setObjectName(QStringLiteral("jobDate"));
    card->hold(m_date);
    DateField::setUp(m_date, QStringLiteral("dd/MM/yyyy HH:mm"));
    m_date->setTimeSpec(Qt::LocalTime);
    // The picked moment is written as JobPageText::pickedDate returns it. An invalid result is
    // dropped, and so is one equal to the stored date, so a signal that brings nothing new does
    // not write to the record.
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& picked) {
        const QDateTime valid = JobPageText::pickedDate(picked.date(), picked.time());
        if (valid.isValid() && valid != m_job().date())
            m_job().setDate(valid);
    });
    // BoundField receives a test for "field and job agree" and a step that brings the field in
    // line; follow() works from these two.
    BoundField* date = BoundField::control(
        m_date, [this] { return m_date->dateTime() == m_job().date(); },
        [this] {
            // setDateTime emits dateTimeChanged. Without the blocker, showing a job's date would
            // run the handler above and could write the adjusted value back into that job.
            const QSignalBlocker quiet(m_date);
            m_date->setDateTime(m_job().date());
        });
    m_refreshers.append([date] { date->follow(); });

    catalogPicker(
        QStringLiteral("Prestation"), Catalog::services(), [this] { return m_job().service(); },
        [this](const QString& v) { m_job().setService(v); }, QStringLiteral("jobService"));
    catalogPicker(
        QStringLiteral("Stage"), Catalog::stages(), [this] { return m_job().stage(); },
        [this](const QString& v) { m_job().setStage(v); }, QStringLiteral("jobStage"));
    catalogPicker(
        QStringLiteral("Outil"), Catalog::tools(), [this] { return m_job().tool(); },
        [this](const QString& v) { m_job().setTool(v); }, QStringLiteral("jobTool"));
    catalogPicker(
        QStringLiteral("Méthode de lecture"), Catalog::readMethods(), [this] { return m_job().readMethod(); },
        [this](const QString& v) { m_job().setReadMethod(v); }, QStringLiteral("jobReadMethod"));

    // Shared by the three whole-number fields. The optional in both callbacks keeps "no value"
    // distinct from 0 on the way in and on the way out.
    const auto number
        = [this](const QString& label, const QString& title, const QString& name,
              std::function<std::optional<qint64>()> get, std::function<void(const std::optional<qint64>&)> set) {
              FieldCard* numberCard = addCard(label);
              auto* field = new IntField(title, {std::move(get), std::move(set)}, true, numberCard);
              field->setObjectName(name);
              m_refreshers.append([field] { field->boundValueChanged(); });
              numberCard->hold(field);
          };
    number(
        QStringLiteral("Kilométrage"), QStringLiteral("km"), QStringLiteral("jobMileage"),
        [this] { return m_job().mileage(); }, [this](const std::optional<qint64>& v) { m_job().setMileage(v); });
    number(
        QStringLiteral("Puissance après (ch)"), QStringLiteral("ch"), QStringLiteral("jobTunedHP"),
        [this] { return m_job().tunedHP(); }, [this](const std::optional<qint64>& v) { m_job().setTunedHP(v); });
    number(
        QStringLiteral("Couple après (Nm)"), QStringLiteral("Nm"), QStringLiteral("jobTunedNm"),
        [this] { return m_job().tunedNm(); }, [this](const std::optional<qint64>& v) { m_job().setTunedNm(v); });

    card = addCard(QStringLiteral("Prix"));
    auto* price = new EuroField(QStringLiteral("Prix"),
        {[this] { return m_job().price(); }, [this](const std::optional<double>& v) { m_job().setPrice(v); }}, card);
    price->setObjectName(QStringLiteral("jobPrice"));
    m_refreshers.append([price] { price->boundValueChanged(); });
    card->hold(price);

    card = addCard(QStringLiteral("Paiement"));
    auto* paid = new QCheckBox(card);
    paid->setObjectName(QStringLiteral("jobPaid"));
    // The handler stores the flag and leaves the wording alone: "Payé" or "À payer" is set by the
    // refresher below, so the text follows at the next refresh().
    connect(paid, &QCheckBox::toggled, this, [this](bool on) { m_job().setPaid(on); });
    m_refreshers.append([this, paid] {
        // Going from a paid job to an unpaid one makes setChecked emit toggled, which would call
        // setPaid on the job being shown. The accessible name is built last because it reads the
        // text just set, giving for instance "Paiement, Payé".
        const QSignalBlocker quiet(paid);
        paid->setChecked(m_job().paid());
        paid->setText(m_job().paid() ? QStringLiteral("Payé") : QStringLiteral("À payer"));
        paid->setAccessibleName(QStringLiteral("Paiement, ") + paid->text());
    });
    card->hold(paid);
}

// Cards enter the grid in the order of these calls, so the constructor's sequence is the sequence
// handed to the layout.
FieldCard* JobDetailsGrid::addCard(const QString& label)
{
    FieldCard* card = FieldCard::labelOnly(label, this);
    addItem(card);
    return card;
}

// A field whose closure is not in m_refreshers would go on showing the previous job's value after
// a switch, while its edits went to the new one.
void JobDetailsGrid::refresh()
{
    for (const auto& refresher : m_refreshers)
        refresher();
}

void JobDetailsGrid::catalogPicker(const QString& label, const QStringList& choices, std::function<QString()> get,
    std::function<void(const QString&)> set, const QString& name)
{
    FieldCard* card = addCard(label);
    auto* picker = new QComboBox(card);
    picker->setObjectName(name);
    picker->addItems(choices);
    // activated comes from a user's choice and not from setCurrentIndex, so the refresher below
    // can move the picker without a signal blocker and without writing to the job.
    connect(picker, &QComboBox::activated, this, [picker, set = std::move(set)](int index) {
        if (index >= 0)
            set(picker->itemText(index));
    });
    // A stored text that is not offered shows no choice and stays as it is until the user picks one.
    m_refreshers.append([picker, get = std::move(get)] {
        // findText gives -1 for a text that is not in the list, and setting -1 clears the picker.
        // The match is exact, so a text differing only in case counts as not offered.
        const int index = picker->findText(get(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (picker->currentIndex() != index)
            picker->setCurrentIndex(index);
    });
    card->hold(picker);
}
