#pragma once

// What the server's answer to an account save ("newua"/"newue", "nerd"/"ner2")
// means for the form that sent it: stored, a refusal the server words for the
// user, or any other text, shown as it is.
enum class SaveAnswer { Ok, KnownRefusal, Other };
