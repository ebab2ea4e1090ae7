/*
 * Assembles each text from fragments: the public functions lay out a greeting, their own sentences
 * and a signature as a list of lines and join it at the end. paymentLines() and powerLine() come
 * back empty when their data is missing, and the sentences around them stay. The e-mails about a
 * document take the seller from that document first, those about a job from the settings. No state
 * is kept between calls, so they can come in any order.
 */
#include "MailTemplates.h"

#include "billing/BillingService.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/PartyInfo.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Money.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace MailTemplates {

namespace {

QString greeting(const PartyInfo& party)
{
    // The person comes before the company here, the reverse of the order in the subject that
    // document() writes: a party with both is greeted by its name.
    if (!party.name.isEmpty())
        return u"Bonjour "_s + party.name + u',';
    if (!party.company.isEmpty())
        return u"Bonjour "_s + party.company + u',';
    return QStringLiteral("Bonjour,");
}

QString signature(const PartyInfo& party)
{
    QStringList lines{QStringLiteral("Bien cordialement,")};
    for (const QString& value : {party.name, party.company, party.phone, party.website}) {
        if (!value.isEmpty())
            lines.append(value);
    }
    return lines.join(u'\n');
}

PartyInfo workshop(const BillingDocument& document, const BillingSettings& settings)
{
    // The seller held by the document wins, so later changes to the settings do not alter the
    // e-mails about it.
    return document.seller() ? *document.seller() : settings.seller();
}

QString number(const BillingDocument& document)
{
    return document.number().value_or(QString());
}

QStringList paymentLines(const PartyInfo& workshop, const BillingDocument& document)
{
    QStringList lines;
    // The BIC is written only behind an IBAN. The reference is independent of both, and with none
    // of them the list is empty.
    if (!workshop.iban.isEmpty()) {
        QString line = u"IBAN : "_s + workshop.iban;
        if (!workshop.bic.isEmpty())
            line += u" (BIC "_s + workshop.bic + u')';
        lines.append(line);
    }
    if (document.structuredReference())
        lines.append(u"Communication : "_s + *document.structuredReference());
    return lines;
}

// The client of a job's vehicle as the e-mails address it; an empty party without one.
PartyInfo addressee(const Job& job)
{
    const auto vehicle = job.vehicle();
    const auto client = vehicle ? vehicle->client() : nullptr;
    return client ? PartyInfo::fromClient(*client) : PartyInfo();
}

QString vehicleName(const Job& job)
{
    const auto vehicle = job.vehicle();
    return vehicle ? vehicle->displayName() : QStringLiteral("véhicule");
}

QString figure(qint64 value)
{
    // QString::number() ignores the locale and groups no digits: 1200 stays "1200".
    return QString::number(value);
}

QString powerLine(const Job& job)
{
    const auto vehicle = job.vehicle();
    // Guards the dereferences below: both power figures must exist and the stock one be above
    // zero. An empty result tells jobReport() to leave the line out.
    if (!vehicle || !vehicle->stockHP() || *vehicle->stockHP() <= 0 || !job.tunedHP())
        return {};
    QString line = u"Puissance : "_s + figure(*vehicle->stockHP()) + u" → "_s + figure(*job.tunedHP()) + u" ch"_s;
    // Torque is only added to a power line, so torque figures alone print nothing. With 150, 190,
    // 320 and 400 the line reads "Puissance : 150 → 190 ch · Couple : 320 → 400 Nm".
    if (vehicle->stockNm() && *vehicle->stockNm() > 0 && job.tunedNm())
        line += u" · Couple : "_s + figure(*vehicle->stockNm()) + u" → "_s + figure(*job.tunedNm()) + u" Nm"_s;
    return line;
}

} // namespace

Text document(const BillingDocument& document, const BillingSettings& settings, const std::optional<QString>& acceptURL)
{
    const PartyInfo seller = workshop(document, settings);
    const QString label = seller.company.isEmpty() ? seller.name : seller.company;
    const QString amount = Money::format(BillingService::grossCents(document));
    const QString no = number(document);

    QString kindWord;
    // An empty entry becomes a blank line at the join: "A", "" and "B" put one blank line between
    // A and B.
    QStringList lines{greeting(document.buyerInfo()), QString()};
    switch (document.kind()) {
    // The braces give this case its own line variable; without them the later labels would jump
    // past its initialization, which does not compile.
    case DocumentKind::quote: {
        kindWord = QStringLiteral("Devis");
        QString line
            = u"Veuillez trouver ci-joint notre devis n° "_s + no + u" d’un montant de "_s + amount + u" TVAC"_s;
        if (document.validUntil())
            line += u", valable jusqu’au "_s + Format::date(*document.validUntil(), false);
        lines.append(line + u'.');
        if (acceptURL) {
            lines << QString() << QStringLiteral("Vous pouvez le consulter et l’accepter en ligne, en un clic :")
                  << *acceptURL << QString() << QStringLiteral("Vous pouvez aussi simplement répondre à cet e-mail.");
        } else {
            lines.append(QStringLiteral(
                "Pour l’accepter, il vous suffit de répondre à cet e-mail ou de nous renvoyer le devis signé."));
        }
        break;
    }
    case DocumentKind::invoice:
        kindWord = QStringLiteral("Facture");
        lines.append(
            u"Veuillez trouver ci-joint notre facture n° "_s + no + u" d’un montant de "_s + amount + u" TVAC."_s);
        // dueCents() does not go below 0, and credits count in it as well as payments: 12100 gross
        // less 2100 credited and 10000 paid leaves 0, and no payment details are given. The
        // sentence above still quotes the gross amount.
        if (document.dueCents() <= 0) {
            lines.append(QStringLiteral("Cette facture est réglée, merci pour votre confiance."));
        } else {
            QString line = QStringLiteral("Merci d’effectuer le paiement");
            if (document.dueDate())
                line += u" avant le "_s + Format::date(*document.dueDate(), false);
            lines << QString() << line + u" :"_s;
            lines << paymentLines(seller, document);
        }
        break;
    case DocumentKind::credit: {
        kindWord = QStringLiteral("Note de crédit");
        QString line = u"Veuillez trouver ci-joint notre note de crédit n° "_s + no + u" d’un montant de "_s + amount
            + u" TVAC"_s;
        if (document.relatedNumber())
            line += u", relative à la facture "_s + *document.relatedNumber();
        lines.append(line + u'.');
        break;
    }
    }
    lines << QString() << QStringLiteral("N’hésitez pas à nous contacter pour toute question.") << QString()
          << signature(seller);
    // The switch has set kindWord by now: invoice 12 of a seller called Atelier gets the subject
    // "Facture 12 — Atelier".
    return {kindWord + u' ' + no + u" — "_s + label, lines.join(u'\n')};
}

Text reminder(const BillingDocument& invoice, int level, const BillingSettings& settings)
{
    // Nothing here checks the kind, the status, the due date or that money is still owed: the
    // caller decides that a reminder is called for.
    const PartyInfo seller = workshop(invoice, settings);
    const QString no = number(invoice);
    // What is left to pay, not the total: an invoice of 12100 cents with 5000 paid asks for 7100.
    const QString amount = Money::format(invoice.dueCents());
    const QString due = invoice.dueDate() ? Format::date(*invoice.dueDate(), false) : QString();

    QString subject;
    QString first;
    QString second;
    if (level == 1) {
        subject = u"Rappel — facture "_s + no;
        first = u"Sauf erreur de notre part, la facture n° "_s + no + u" arrivée à échéance le "_s + due
            + u" n’a pas encore été réglée. Le montant restant dû est de "_s + amount + u'.';
        second = QStringLiteral("Il s’agit peut-être d’un simple oubli : merci de bien vouloir procéder au paiement "
                                "dans les meilleurs délais. Si le paiement a été effectué entre-temps, merci de ne "
                                "pas tenir compte de ce message.");
    } else if (level == 2) {
        subject = u"Second rappel — facture "_s + no;
        first = u"Malgré notre précédent rappel, la facture n° "_s + no + u" (échéance le "_s + due
            + u") reste impayée. Le montant restant dû est de "_s + amount + u'.';
        // The delays of 8 days here and 15 below are wording only; no date is worked out from
        // them.
        second = QStringLiteral("Nous vous remercions de régulariser cette situation sous 8 jours.");
    } else {
        // A level of 0 also ends here, with the sternest text, so a caller has to count from 1.
        subject = u"Mise en demeure — facture "_s + no;
        first = u"Malgré nos rappels, la facture n° "_s + no + u" (échéance le "_s + due
            + u") reste impayée à ce jour. Le montant restant dû est de "_s + amount + u'.';
        second = QStringLiteral("Par la présente, nous vous mettons en demeure de procéder au paiement dans un délai "
                                "de 15 jours. À défaut, nous nous verrons contraints d’engager les démarches de "
                                "recouvrement prévues par nos conditions et par la loi, frais à votre charge.");
    }
    QStringList lines{greeting(invoice.buyerInfo()), QString(), first, second, QString()};
    lines << paymentLines(seller, invoice) << QString() << signature(seller);
    return {subject, lines.join(u'\n')};
}

Text jobReport(const Job& job, bool withCurve, const BillingSettings& settings)
{
    // The fallback of vehicleName() comes without "votre", since the sentence and the subject here
    // write that word themselves.
    const QString vehicle = vehicleName(job);
    QStringList lines{greeting(addressee(job)), QString(),
        u"L’intervention sur votre "_s + vehicle + u" est terminée ("_s + job.title() + u")."_s, QString()};
    if (const QString power = powerLine(job); !power.isEmpty())
        lines.append(power);
    // withCurve changes the wording only: the caller must attach the matching files.
    lines.append(withCurve
            ? QStringLiteral("Vous trouverez ci-joint la fiche d’intervention et la courbe de puissance avant / après.")
            : QStringLiteral("Vous trouverez ci-joint la fiche d’intervention."));
    lines << QString()
          << QStringLiteral("Le fichier d’origine de votre calculateur est archivé : un retour à l’origine reste "
                            "possible à tout moment.")
          << QString() << QStringLiteral("Bonne route !") << QString() << signature(settings.seller());
    return {u"Votre "_s + vehicle + u" est prêt — rapport d’intervention"_s, lines.join(u'\n')};
}

Text powerCurve(const Job& job, const BillingSettings& settings)
{
    const auto vehicle = job.vehicle();
    // The subject has no "votre" before the vehicle, so its fallback brings the word along, unlike
    // vehicleName() used in the body.
    const QString subjectName = vehicle ? vehicle->displayName() : QStringLiteral("votre véhicule");
    const QStringList lines{greeting(addressee(job)), QString(),
        u"Veuillez trouver ci-joint la courbe de puissance de votre "_s + vehicleName(job)
            + u" avant et après reprogrammation ("_s + job.title() + u")."_s,
        QString(), QStringLiteral("Bonne route !"), QString(), signature(settings.seller())};
    return {u"Courbe de puissance — "_s + subjectName, lines.join(u'\n')};
}

QString quickMessage(const Job& job, const QString& kind, const BillingSettings& settings)
{
    const PartyInfo& seller = settings.seller();
    // Ends on a fixed wording, so something follows the last dash even when the seller has neither
    // company nor name.
    const QString signer = !seller.company.isEmpty() ? seller.company
        : !seller.name.isEmpty()                     ? seller.name
                                                     : QStringLiteral("votre préparateur");
    const auto vehicle = job.vehicle();
    const auto client = vehicle ? vehicle->client() : nullptr;
    // Takes the client's first name alone, where the e-mails use the party built from the client.
    // Without a vehicle, a client or a first name, the plain greeting is used.
    const QString greet = client && !client->firstName().isEmpty() ? u"Bonjour "_s + client->firstName() + u','
                                                                   : QStringLiteral("Bonjour,");
    const QString phrase = vehicle ? u"votre "_s + vehicle->displayName() : QStringLiteral("votre véhicule");
    const QString date = Format::date(job.date(), true);
    // Kinds are matched exactly, case included: "Ready" would fall through to the last line.
    if (kind == u"ready")
        return greet + u' ' + phrase + u" est prêt ! Vous pouvez venir le récupérer quand vous le souhaitez. — "_s
            + signer;
    if (kind == u"reminder")
        return greet + u" petit rappel : rendez-vous le "_s + date + u" pour "_s + phrase + u" ("_s + job.title()
            + u"). À bientôt ! — "_s + signer;
    if (kind == u"confirm")
        return greet + u" votre rendez-vous du "_s + date + u" pour "_s + phrase + u" ("_s + job.title()
            + u") est confirmé. — "_s + signer;
    return greet + u" — "_s + signer;
}

} // namespace MailTemplates
