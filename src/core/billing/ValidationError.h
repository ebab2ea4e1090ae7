#pragma once

#include "account/APIError.h"
#include "billing/BillingError.h"
#include "platform/Result.h"
#include "store/StoreError.h"

#include <QString>

#include <variant>

// What stops a validation: a billing rule, the server's answer to a numbering request, or the store's save.
class ValidationError {
public:
    ValidationError(BillingError error) : m_error(std::move(error)) { }
    ValidationError(APIError error) : m_error(std::move(error)) { }
    ValidationError(StoreError error) : m_error(std::move(error)) { }

    // The one that stopped it; the other two give nullptr.
    const BillingError* billing() const { return std::get_if<BillingError>(&m_error); }
    const APIError* api() const { return std::get_if<APIError>(&m_error); }
    const StoreError* store() const { return std::get_if<StoreError>(&m_error); }

    // The text the document editor shows.
    QString message() const;

    friend bool operator==(const ValidationError&, const ValidationError&) = default;

private:
    std::variant<BillingError, APIError, StoreError> m_error;
};

using ValidationResult = Result<void, ValidationError>;
