#pragma once

#include <functional>
#include <memory>

// Access to a value that someone else owns (usually a field of a record): a getter and a setter. The owner's own
// change signal tells when the value changed elsewhere.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// The binding of one property of a shared object, through its getter and setter; the binding keeps it alive.
template <typename T, typename Owner>
Binding<T> bindProperty(
    std::shared_ptr<Owner> owner, const T& (Owner::*getter)() const, void (Owner::*setter)(const T&))
{
    return {[owner, getter] { return ((*owner).*getter)(); },
        [owner, setter](const T& value) { ((*owner).*setter)(value); }};
}
