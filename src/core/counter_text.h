#pragma once
// How every counter of the game is shown: a whole number, rounded to the nearest with exact
// halves going to the even neighbour (2.5 shows "2", 3.5 shows "4"), in plain decimal form.
// CounterText keeps one text in step with a value and rewrites it only when the shown number
// changes, so a counter refreshed every frame costs no allocation.
#include <cstdint>
#include <string>

namespace lm {

class UiText;

class CounterText {
public:
    // The nearest whole number, halves to even; values beyond the 64-bit range are clamped and
    // anything not a number shows as 0.
    static int64_t roundHalfEven(double value);
    // The shown form of a value: "37", "-4", "0", and every digit of a value past the 64-bit
    // range ("340282346638528859811704183484516925440" for the largest float).
    static std::string shownText(double value);

    CounterText() = default;
    explicit CounterText(UiText* text) : text_(text) {}
    void bind(UiText* text) {
        text_ = text;
        valid_ = false;
    }
    UiText* text() const { return text_; }

    // Shows the value; the text is written only when its rounded number differs from the one
    // shown (or nothing has been shown yet).
    void show(double value);

private:
    UiText* text_ = nullptr;
    double shown_ = 0;
    bool valid_ = false;
};

}  // namespace lm
