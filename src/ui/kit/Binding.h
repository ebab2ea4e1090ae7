#pragma once

#include <functional>

// Access to a value that someone else owns (usually a field of a record): a getter and a setter. The owner's own
// change signal tells when the value changed elsewhere.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};
