#pragma once

#include "platform/Result.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

class BillingDocument;
class QDialog;
class QWidget;

// What the document editor takes of the mail and public-link services, which are assembled apart. Each is empty
// until its service is there; the editor shows the buttons of an operation only when it is given.
struct DocumentEditorServices {
    // Opens the composer of a prepared mail as a sheet of the given editor (not yet shown: the editor opens it).
    // The composer records the sending, or the reminder, on the document when it reports the mail sent or handed
    // over.
    using MailSheet = std::function<QDialog*(QWidget* editor)>;

    // Prepares the mail of a numbered document, or its payment reminder when reminder is true: its PDF in a
    // temporary file, its subject and body (with the public link of an issued quote when one can be had), the
    // buyer as recipient. Fails with the message of the PDF that could not be written.
    std::function<QCoro::Task<Result<MailSheet, QString>>(std::shared_ptr<BillingDocument> document, bool reminder)>
        prepareMail;

    // The sheet of the public link of a numbered quote, as a sheet of the given editor (not yet shown).
    std::function<QDialog*(QWidget* editor, std::shared_ptr<BillingDocument> quote)> quoteLinkSheet;
};
