// Feeds arbitrary frames to the price socket's decoder, then passes decoded ticks
// through the tick sanity rules and the ticker symbol matching. Differential: the
// fast price reader must give exactly what the lenient reader gives, and a frame
// dropped unread as cut off inside a text must be one the parser refuses, or the
// program stops.

#include <QHash>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/json/wire_reader.h"
#include "features/forex/data/services/forex_socket_message.h"
#include "features/forex/data/services/tick_sanity_rules.h"
#include "features/forex/data/services/ticker_symbols.h"
#include "forex_socket_message_equality.h"

namespace {

class FixedClock : public qv::Clock {
 public:
  qint64 nowMs() const override { return now; }
  std::unique_ptr<qv::ClockTimer> createTimer() override { return nullptr; }
  qint64 now = 1'700'000'000'000LL;
};

void expectSame(const std::optional<qv::ForexSocketMessage>& fast, const std::optional<qv::ForexSocketMessage>& lenient,
                const char* path) {
  if (qv::test::sameMessage(fast, lenient)) return;
  std::fprintf(stderr, "the fast reader and the lenient reader differ on a %s frame\n", path);
  std::abort();
}

void exercise(const std::optional<qv::ForexSocketMessage>& message) {
  static FixedClock clock;
  static QHash<QString, qv::FxLastQuote> quotes;
  if (!message) return;
  if (const auto* price = std::get_if<qv::ForexSocketPrice>(&*message)) {
    if (quotes.size() > 256) quotes.clear();
    clock.now += 100;
    qv::fxAcceptIncomingTick(quotes, price->tick, clock);
    clock.now += 700;
    qv::fxAcceptIncomingTick(quotes, price->tick, clock);
    qv::matchOriginalSymbol(price->tick.symbol, {QStringLiteral("EURUSD"), QStringLiteral("US30")});
  } else if (const auto* positions = std::get_if<qv::ForexSocketPositions>(&*message)) {
    for (const auto& position : positions->positions) qv::normalizeTickerSymbol(position.symbol);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  // A frame dropped as cut off inside a text is one the parser refuses too (checked
  // on fuzzing-sized frames: the parser is the slow part of a megabyte replay).
  constexpr size_t kLargestCheckedBytes = 64 * 1024;
  if (size <= kLargestCheckedBytes && wire::endsInsideString(raw) && !qv::json::parse(raw).is_discarded()) {
    std::fprintf(stderr, "a frame taken as cut off inside a text parses\n");
    std::abort();
  }
  const auto fast = qv::decodeForexSocketUtf8(raw);
  expectSame(fast, qv::decodeForexSocketLenient(raw), "raw");
  exercise(fast);
  exercise(qv::decodeForexSocketBinary(bytes));

  const QString text = QString::fromUtf8(bytes);
  const QByteArray encoded = text.toUtf8();
  const auto fromText = qv::decodeForexSocketText(text);
  expectSame(fromText, qv::decodeForexSocketLenient(std::string_view(encoded.constData(), size_t(encoded.size()))),
             "text");
  exercise(fromText);
  return 0;
}
