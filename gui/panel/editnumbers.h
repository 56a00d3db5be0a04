#pragma once
// How the adjustment panel's edits turn into numbers and back. The edits hold what
// the user typed; these rules decide the value a slot receives from any text.
#include <QString>

// A decimal integer; any other text gives the fallback.
int ReadEditInteger(const QString& text, int fallback);

// The gamma edit holds a decimal number in the user's locale, with as few digits as
// needed (1 shows as "1", 1.5 as "1.5" in English).
QString GammaText(double gamma);
double ReadGammaText(const QString& text);  // 1.0 when the text is not a number

// The angle edit accepts "." or "," as the separator whatever the locale: a text that
// does not read as a number is tried once more with its first "," turned into "."
// (or, when it has none, its first "." turned into ","); 0.0 when both fail.
double ReadAngleText(const QString& text);
// One decimal at most, none when it is zero ("2.5", "3", "-0.5").
QString AngleText(double angle);

// Whether an edit's text is the panel's own spelling of the value read from it: the
// decimal integer; the angle as AngleText writes it, zero also as "0.0" or "0,0".
// Anything else (an empty box, garbage, "007", a level beyond a byte) is not.
bool ShowsInteger(const QString& text, int value);
bool ShowsAngle(const QString& text, double angle);
