// Feeds arbitrary frames to the exchange market socket's decoder. Differential:
// the fast order-book and ticker reader must give exactly what the lenient reader
// gives (numbers bit for bit), or the program stops.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "features/exchange/data/services/market_socket_message.h"

namespace {

using namespace qv::exchange;

// Bit patterns are compared instead of values: -0.0 and 0.0 are equal under == but differ here,
// and a NaN matches a NaN with the same bits, which == would deny.
bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
// Two empty values match, and one empty value against a number does not. The has_value() test
// comes first, so both sides hold a number when they are dereferenced.
bool same(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// A field counts only if it is listed here, so one added to TickerEntity goes unchecked until it
// is added to this chain.
bool sameTicker(const TickerEntity& a, const TickerEntity& b) {
  return a.symbol == b.symbol && same(a.last, b.last) && same(a.baseVolume, b.baseVolume) &&
         same(a.quoteVolume, b.quoteVolume) && same(a.change, b.change) && same(a.bid, b.bid) && same(a.ask, b.ask) &&
         same(a.high, b.high) && same(a.low, b.low) && same(a.open, b.open) && same(a.close, b.close);
}

// Order matters: the same levels in another sequence are a difference. The size test first keeps
// b[i] in range.
bool sameSide(const QList<OrderBookEntry>& a, const QList<OrderBookEntry>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (!same(a[i].price, b[i].price) || !same(a[i].amount, b[i].amount) || !same(a[i].total, b[i].total)) return false;
  }
  return true;
}

bool sameMessage(const std::optional<MarketSocketMessage>& a, const std::optional<MarketSocketMessage>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // Past this line both hold the same alternative, so each std::get on b below matches the
  // std::get_if that succeeded on a and cannot throw.
  if (a->index() != b->index()) return false;
  if (const auto* ticker = std::get_if<MarketSocketTicker>(&*a)) {
    const auto& other = std::get<MarketSocketTicker>(*b);
    if (!sameTicker(ticker->ticker, other.ticker)) return false;
    if (ticker->chartTicker.has_value() != other.chartTicker.has_value()) return false;
    return !ticker->chartTicker || (ticker->chartTicker->market == other.chartTicker->market &&
                                    sameTicker(*ticker->chartTicker->ticker, *other.chartTicker->ticker));
  }
  if (const auto* book = std::get_if<MarketSocketOrderBook>(&*a)) {
    const auto& other = std::get<MarketSocketOrderBook>(*b).book;
    return sameSide(book->book.bids, other.bids) && sameSide(book->book.asks, other.asks) &&
           same(book->book.spread, other.spread) && same(book->book.midPrice, other.midPrice);
  }
  // Candle maps are compared with their own ==, not through same().
  if (const auto* candles = std::get_if<MarketSocketCandles>(&*a)) {
    return candles->maps == std::get<MarketSocketCandles>(*b).maps;
  }
  // Whatever is left is taken as trades; another alternative in the variant needs its own branch
  // above, because std::get would throw on it.
  return std::get<MarketSocketTrades>(*a).trades == std::get<MarketSocketTrades>(*b).trades;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  // Both readers get the same fixed context, so neither depends on the time of the run and a saved
  // input replays alike.
  const MarketSocketContext context{QStringLiteral("EUR/USD"), 1'700'000'000'000LL};
  const auto fast = decodeMarketSocketUtf8(raw, context);
  if (!sameMessage(fast, decodeMarketSocketLenient(raw, context))) {
    std::fprintf(stderr, "the fast reader and the lenient reader differ\n");
    std::abort();
  }
  // What the socket hands the decoder: text frames, as the service turns them into UTF-8.
  const QByteArray text = QString::fromUtf8(raw.data(), qsizetype(raw.size())).toUtf8();
  const std::string_view utf8(text.constData(), size_t(text.size()));
  // This pass can see other bytes than the first: a lone 0xFF becomes U+FFFD in the QString and
  // comes back as the three bytes EF BF BD.
  if (!sameMessage(decodeMarketSocketUtf8(utf8, context), decodeMarketSocketLenient(utf8, context))) {
    std::fprintf(stderr, "the fast reader and the lenient reader differ on a text frame\n");
    std::abort();
  }
  return 0;
}
