#include "AccountInput.h"

const char *AccountInput::credentialRefusal() const
{
    if (email.isEmpty())
        return "E-Mail address missing...";
    if (password.isEmpty())
        return "Password missing...";
    if (newMode) {
        if (repeat.isEmpty())
            return "Repeat password missing...";
        if (repeat != password)
            return "Passwords do not match...";
    }
    // "^" ends a field of the request, "|" separates the name from the password at sign-in.
    if (password.contains(u'^') || password.contains(u'|'))
        return "The password may not contain the characters ^ and |...";
    return nullptr;
}
