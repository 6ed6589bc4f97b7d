// Reads arbitrary JSON as the P2P answers and records: the list and object
// answers, offers, trades, users, payment methods, flags, chat messages and
// timeline entries, the market overview's statistics, highlights and top
// currencies, recommendations and their answers, the offer page and offer change
// answers, the payment-method rows, the trade page and action answers and the
// guided matching and price comparison answers. Every record that reads is
// written back, what is written must read again to the same record, and its
// entity is built (the offer's may refuse).

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/p2p/data/datasources/p2p_answers.h"
#include "features/p2p/data/models/p2p_market_models.h"
#include "features/p2p/data/models/p2p_matching_answers.h"
#include "features/p2p/data/models/p2p_models.h"
#include "features/p2p/data/models/p2p_offer_answers.h"
#include "features/p2p/data/models/p2p_recommendation_model.h"
#include "features/p2p/data/models/p2p_trade_answers.h"
#include "fuzz_clock.h"

namespace {

template <class Read>
auto p2pFuzzRead(const Read& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const std::exception&) {
    return std::nullopt;  // refusing what does not fit is an expected outcome
  }
}

template <class Model>
std::optional<Model> p2pRoundTrip(const qv::Json& json) {
  auto record = p2pFuzzRead([&] { return Model::fromJson(json); });
  if (!record) return std::nullopt;
  const auto back = p2pFuzzRead([&] { return Model::fromJson(record->toJson()); });
  if (!back || !(*back == *record)) std::abort();
  (void)record->text();
  return record;
}

void p2pReadRecord(const qv::Json& json) {
  if (auto offer = p2pRoundTrip<qv::p2p::P2POfferModel>(json)) p2pFuzzRead([&] { return offer->toEntity(); });
  if (auto trade = p2pRoundTrip<qv::p2p::P2PTradeModel>(json)) {
    const qv::p2p::P2PTradeEntity entity = trade->toEntity();
    if (entity.paymentProofs && entity.paymentProofs->size() != 1) std::abort();
  }
  p2pRoundTrip<qv::p2p::P2PUserModel>(json);
  p2pRoundTrip<qv::p2p::P2PPaymentMethodModel>(json);
  p2pRoundTrip<qv::p2p::P2POfferFlagModel>(json);
  p2pRoundTrip<qv::p2p::P2PTradeMessageModel>(json);
  p2pRoundTrip<qv::p2p::P2PTradeTimelineModel>(json);
  p2pRoundTrip<qv::p2p::P2PMarketStatsModel>(json);
  p2pRoundTrip<qv::p2p::P2PMarketHighlightModel>(json);
  p2pRoundTrip<qv::p2p::P2PTopCryptoModel>(json);
  p2pRoundTrip<qv::p2p::P2PRecommendationModel>(json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ApiClient refuses what the wire reader refuses (too large, nested too deeply).
  const auto read = p2pFuzzRead([&] {
    return wire::readJson(std::string_view(reinterpret_cast<const char*>(data), size), wire::kMaxRestBodyBytes);
  });
  if (!read || read->is_discarded()) return 0;
  const qv::Json& json = *read;
  p2pReadRecord(json);
  p2pFuzzRead([&] { return qv::p2p::p2pObjectAnswer(json); });
  const qv::Json list = qv::p2p::p2pListAnswer(json);
  if (!list.is_array()) std::abort();
  for (const qv::Json& item : list) p2pReadRecord(item);
  p2pFuzzRead([&] { return qv::p2p::marketHighlightsOfAnswer(json); });
  p2pFuzzRead([&] { return qv::p2p::topCryptosOfAnswer(json); });
  p2pFuzzRead([&] { return qv::p2p::recommendationsOfAnswer(json); });
  p2pFuzzRead([&] { return qv::p2p::recommendationPreferencesOfAnswer(json); });
  p2pFuzzRead([&] { return qv::p2p::unreadCountOfAnswer(json); });
  p2pFuzzRead([&] { return qv::p2p::offersOfList(qv::p2p::offersDataOfAnswer(json)); });
  p2pFuzzRead([&] { return qv::p2p::offersPaginationOfAnswer(json); });
  p2pFuzzRead([&] { return qv::p2p::offerOfChangeAnswer(json, QDateTime::fromMSecsSinceEpoch(0)); });
  if (auto methods = p2pFuzzRead([&] { return qv::p2p::paymentMethodsOfRows(list); })) {
    if (methods->size() != static_cast<qsizetype>(list.size())) std::abort();
  }
  // Every trade of a page stands once, in the group of its status.
  if (auto trades = p2pFuzzRead([&] { return qv::p2p::tradesResponseOfReply(json); })) {
    if (trades->tradeCount() != static_cast<qsizetype>(qv::json::arrayOrEmpty(json, "data").size())) std::abort();
    for (size_t g = 0; g < trades->groups.size(); ++g)
      for (const auto& trade : trades->groups[g])
        if (qv::p2p::statusGroupOf(trade.status) != static_cast<qv::p2p::TradeStatusGroup>(g)) std::abort();
  }
  p2pFuzzRead([&] { return qv::p2p::tradeOfActionAnswer(json); });
  static const qv::fuzz::FixedClock clock;
  if (auto matching = p2pFuzzRead([&] { return qv::p2p::guidedMatchingResponseOf(json, clock); })) {
    for (const auto& match : matching->matches)
      if (!match.createdAt.isValid() || !match.updatedAt.isValid()) std::abort();
  }
  p2pFuzzRead([&] { return qv::p2p::priceComparisonOf(json); });
  return 0;
}
