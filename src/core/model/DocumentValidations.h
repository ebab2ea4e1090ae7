#pragma once

#include <QString>

#include <utility>

class BillingDocument;
class ModelContext;

// The billing documents whose validation is under way, by store and uuid (the record itself may be replaced while
// the validation waits for its number). Such a document is read-only in its editor and is never deleted.
namespace DocumentValidations {

// Marks the document of the given store and uuid as being validated for as long as the mark lives.
class Mark {
public:
    Mark(const ModelContext* context, QString uuid);
    ~Mark();
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

private:
    std::pair<const ModelContext*, QString> m_key;
};

bool isUnderWay(const BillingDocument& document);

} // namespace DocumentValidations
