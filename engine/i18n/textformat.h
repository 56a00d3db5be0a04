#pragma once
// Placeholder substitution for translated texts. A translation may carry more, fewer
// or other placeholders than the English text, so a translated text is never used as
// a printf format: each "%s" takes the next argument in order, "%%" gives "%", and
// everything else (including "%s" beyond the last argument) stays as written.
#include <initializer_list>
#include <string>

std::string FormatText(const std::string& format, std::initializer_list<std::string> args);
