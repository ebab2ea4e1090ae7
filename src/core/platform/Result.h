#pragma once

#include <optional>
#include <utility>
#include <variant>

// The outcome of an operation that can fail: a value, or the error that stopped it. Errors are values, so a
// failure never travels as an exception.
template <typename T, typename E> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const E& error() const { return std::get<1>(m_state); }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, E> m_state;
};

// A success without a value.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)) { }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const { return *m_error; }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::optional<E> m_error;
};
