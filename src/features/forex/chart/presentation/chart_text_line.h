#pragma once
// A label composed on the stack: numbers, words and the user's texts appended
// without touching the heap, read back as a QStringView for the text cache.
// Anything past the capacity is dropped.

#include <QStringView>
#include <array>
#include <charconv>
#include <cmath>

namespace qv {

class ChartTextLine {
 public:
  static constexpr qsizetype kCapacity = 192;

  QStringView view() const { return QStringView(chars_.data(), length_); }
  ChartTextLine& clear() {
    length_ = 0;
    return *this;
  }

  ChartTextLine& append(QStringView text) {
    for (QChar c : text) push(c.unicode());
    return *this;
  }
  ChartTextLine& append(const char16_t* text) { return append(QStringView(text)); }
  // Letters a–z upper-cased; other characters kept.
  ChartTextLine& appendUpper(QStringView text) {
    for (QChar c : text) {
      const char16_t u = c.unicode();
      push(u >= u'a' && u <= u'z' ? char16_t(u - u'a' + u'A') : u);
    }
    return *this;
  }
  // `value` with `decimals` decimals, as QString::number(value, 'f', decimals).
  ChartTextLine& appendFixed(double value, int decimals) {
    std::array<char, 64> digits{};
    if (!std::isfinite(value)) return append(std::isnan(value) ? u"nan" : value > 0 ? u"inf" : u"-inf");
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return *this;
    for (const char* c = digits.data(); c != end; ++c) push(char16_t(*c));
    return *this;
  }

 private:
  void push(char16_t c) {
    if (length_ < kCapacity) chars_[size_t(length_++)] = c;
  }

  std::array<char16_t, kCapacity> chars_{};
  qsizetype length_ = 0;
};

}  // namespace qv
