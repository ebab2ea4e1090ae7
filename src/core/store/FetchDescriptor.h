#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace FetchOrder {
// Texts in the order people expect in lists: Belgian French, case-insensitive, digit runs compared as numbers.
int compareTexts(const QString& a, const QString& b);
} // namespace FetchOrder

// One key of a fetch order: a getter of the record and a direction. Absent optional values come first.
template <class T> class SortKey {
public:
    enum class Order { ascending, descending };

    // The getter may be one of a base class, such as uuid.
    template <class R, class Owner>
    requires std::is_base_of_v<Owner, T> SortKey(R (Owner::*getter)() const, Order order = Order::ascending)
        : m_compare([getter](const T& a, const T& b) { return compareValues((a.*getter)(), (b.*getter)()); }),
          m_order(order)
    {
    }

    int compare(const T& a, const T& b) const
    {
        const int result = m_compare(a, b);
        return m_order == Order::ascending ? result : -result;
    }

private:
    template <class V> static int compareValues(const V& a, const V& b)
    {
        using Value = std::remove_cvref_t<V>;
        if constexpr (std::is_same_v<Value, QString>) {
            return FetchOrder::compareTexts(a, b);
        } else if constexpr (requires {
                                 a.has_value();
                                 *a;
                             }) {
            if (!a || !b)
                return int(a.has_value()) - int(b.has_value());
            return compareValues(*a, *b);
        } else {
            return a < b ? -1 : (b < a ? 1 : 0);
        }
    }

    std::function<int(const T&, const T&)> m_compare;
    Order m_order;
};

// What a fetch returns: every record of one type, or only those whose text field equals a given text exactly;
// in the store's own order, or sorted by the keys in turn (a stable sort).
//
//   context.fetch(FetchDescriptor<BillingDocument>::where(&BillingDocument::uuid, uuid));
//   context.fetch(FetchDescriptor<Client>().sortBy(&Client::lastName).sortBy(&Client::firstName));
template <class T> class FetchDescriptor {
public:
    FetchDescriptor() = default;

    static FetchDescriptor where(const QString& (T::*field)() const, const QString& value)
    {
        FetchDescriptor descriptor;
        descriptor.m_filter = [field, value](const T& record) { return (record.*field)() == value; };
        return descriptor;
    }
    static FetchDescriptor where(QString (T::*field)() const, const QString& value)
    {
        FetchDescriptor descriptor;
        descriptor.m_filter = [field, value](const T& record) { return (record.*field)() == value; };
        return descriptor;
    }
    // An absent value equals no text.
    static FetchDescriptor where(const std::optional<QString>& (T::*field)() const, const QString& value)
    {
        FetchDescriptor descriptor;
        descriptor.m_filter = [field, value](const T& record) {
            const auto& text = (record.*field)();
            return text && *text == value;
        };
        return descriptor;
    }

    FetchDescriptor& sortBy(SortKey<T> key)
    {
        m_order.append(std::move(key));
        return *this;
    }
    template <class R, class Owner>
    requires std::is_base_of_v<Owner, T> FetchDescriptor& sortBy(
        R (Owner::*getter)() const, typename SortKey<T>::Order order = SortKey<T>::Order::ascending)
    {
        return sortBy(SortKey<T>(getter, order));
    }

    bool accepts(const T& record) const { return !m_filter || m_filter(record); }
    // Whether some records may be left out.
    bool filters() const { return bool(m_filter); }

    void sort(QList<std::shared_ptr<T>>& records) const
    {
        if (m_order.isEmpty())
            return;
        std::stable_sort(records.begin(), records.end(), [this](const auto& a, const auto& b) {
            for (const SortKey<T>& key : m_order) {
                if (const int result = key.compare(*a, *b))
                    return result < 0;
            }
            return false;
        });
    }

private:
    std::function<bool(const T&)> m_filter;
    QList<SortKey<T>> m_order;
};
