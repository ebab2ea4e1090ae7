#pragma once

#include "RawEnum.h"

// The class of a purchase, which decides its grid of the periodic VAT return.
enum class ExpenseCategory { goods, services, investment };

template <> struct RawEnumTable<ExpenseCategory> {
    static constexpr std::array entries{
        RawEnumEntry<ExpenseCategory>{ExpenseCategory::goods, u"goods"},
        RawEnumEntry<ExpenseCategory>{ExpenseCategory::services, u"services"},
        RawEnumEntry<ExpenseCategory>{ExpenseCategory::investment, u"investment"},
    };
};
