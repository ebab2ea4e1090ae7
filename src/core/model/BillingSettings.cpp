/*
 * Supplies the settings that new documents start from, finds or creates the record that holds
 * them, and picks the numbering by document kind. current() first asks existing() and builds a
 * record only when that finds none, so the lookup rule lives in one place. Both use profileUUID(),
 * whose result for an account number must stay the same from run to run. The default texts come
 * from the plain constructor, the default numbers from the member initializers in the class.
 */
#include "BillingSettings.h"

#include "ModelContext.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

BillingSettings::BillingSettings()
    : m_vatModeRaw(rawText(VatMode::standard)), m_quotePattern(QStringLiteral("D{AAAA}-{N:4}")),
      m_invoicePattern(QStringLiteral("F{AAAA}-{N:4}")), m_creditPattern(QStringLiteral("NC{AAAA}-{N:4}")),
      m_footer(QStringLiteral("Paiement à l’échéance indiquée. En cas de retard, des intérêts de retard au taux légal "
                              "pourront être appliqués de plein droit.")),
      m_quoteFooter(QStringLiteral("Devis gratuit et sans engagement. Prix établis sur la base des informations "
                                   "fournies ; tout travail supplémentaire fera l’objet d’un accord préalable."))
{
    m_uuid = StoredUuid(UuidText::make());
}

// Sets no texts and no uuid, unlike the default constructor, so the defaults of a new record are
// not mixed into one that comes from a stored row.
BillingSettings::BillingSettings(StoredRow)
{
}

void BillingSettings::visitFields(FieldVisitor& visitor)
{
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    // The seller is a structure, so it goes through as one blob, with a conversion for each
    // direction.
    visitor.blob("seller", m_seller, &PartyInfo::toBlob, PartyInfo::fromBlob);
    visitor.field("vatModeRaw", m_vatModeRaw);
    visitor.field("defaultVatRate", m_defaultVatRate);
    visitor.field("paymentTermsDays", m_paymentTermsDays);
    visitor.field("quoteValidityDays", m_quoteValidityDays);
    visitor.field("quotePattern", m_quotePattern);
    visitor.field("invoicePattern", m_invoicePattern);
    visitor.field("creditPattern", m_creditPattern);
    visitor.field("quoteStart", m_quoteStart);
    visitor.field("invoiceStart", m_invoiceStart);
    visitor.field("creditStart", m_creditStart);
    visitor.field("footer", m_footer);
    visitor.field("quoteFooter", m_quoteFooter);
    visitor.field("localCounters", m_localCounters);
}

std::shared_ptr<BillingSettings> BillingSettings::existing(
    const ModelContext& context, std::optional<qint64> accountNumber)
{
    const auto all = context.fetch<BillingSettings>();
    if (accountNumber) {
        const QString accountUuid = profileUUID(accountNumber);
        // A record with another uuid is still accepted below, so a caller that passes an account
        // number must not assume that the result carries that account's uuid.
        for (const auto& settings : all) {
            if (settings->uuid() == accountUuid)
                return settings;
        }
    }
    return all.isEmpty() ? nullptr : all.first();
}

std::shared_ptr<BillingSettings> BillingSettings::current(ModelContext& context, std::optional<qint64> accountNumber)
{
    if (auto found = existing(context, accountNumber))
        return found;
    auto made = std::make_shared<BillingSettings>();
    // Replaces the random uuid set by the constructor. Done before the insertion, so that the
    // record enters the context under the uuid existing() looks for.
    made->setUuid(profileUUID(accountNumber));
    context.insert(made);
    (void)context.save();
    return made;
}

QString BillingSettings::profileUUID(std::optional<qint64> accountNumber)
{
    if (!accountNumber)
        return UuidText::make();
    // Account 255 gives "FF", padded to "0000000000FF" as the last group. Numbers below 2^48 fit
    // its twelve digits. Changing the case, the padding or the prefix would give accounts other
    // uuids, and existing() would no longer match their records.
    const QString digits = QString::number(static_cast<quint64>(*accountNumber), 16).toUpper();
    return QStringLiteral("B111111A-0000-4000-8000-") + digits.rightJustified(12, u'0');
}

VatMode BillingSettings::vatMode() const
{
    return fromRawText(m_vatModeRaw, VatMode::standard);
}

QString BillingSettings::pattern(DocumentKind kind) const
{
    switch (kind) {
    case DocumentKind::quote:
        return m_quotePattern;
    case DocumentKind::invoice:
        return m_invoicePattern;
    case DocumentKind::credit:
        return m_creditPattern;
    }
    // Reached only by a value that is none of the three kinds; it is then numbered as an invoice,
    // as in start().
    return m_invoicePattern;
}

qint64 BillingSettings::start(DocumentKind kind) const
{
    switch (kind) {
    case DocumentKind::quote:
        return m_quoteStart;
    case DocumentKind::invoice:
        return m_invoiceStart;
    case DocumentKind::credit:
        return m_creditStart;
    }
    return m_invoiceStart;
}

QStringList BillingSettings::missingSellerFields() const
{
    QStringList missing;
    // A name or a company is enough here, while the address below needs both street and city. A
    // seller with only a company and an IBAN yields "adresse", then "numéro de TVA /
    // d’entreprise".
    if (m_seller.name.isEmpty() && m_seller.company.isEmpty())
        missing << QStringLiteral("raison sociale");
    if (m_seller.street.isEmpty() || m_seller.city.isEmpty())
        missing << QStringLiteral("adresse");
    if (m_seller.vatNumber.isEmpty())
        missing << QStringLiteral("numéro de TVA / d’entreprise");
    if (m_seller.iban.isEmpty())
        missing << QStringLiteral("IBAN");
    return missing;
}
