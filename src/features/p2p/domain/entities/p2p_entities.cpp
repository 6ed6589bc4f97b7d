/*
 * Translates the offer and trade enumerations to and from text, and sorts trades into status
 * groups. One constexpr table per enumeration serves both directions: text() gives the qualified
 * name, while the ...Of functions match a wire text and fall back to a default instead of failing.
 * The two directions do not mirror each other: the wallet type fiat prints as
 * "P2PWalletType.fiat", and walletTypeOf on that text gives spot. statusGroupOf builds on the
 * parsed status, so a fallback there also decides the group.
 */
#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_offer_entity.h"
#include "features/p2p/domain/entities/p2p_trade_entity.h"

namespace qv::p2p {

namespace {

using json::NameMatch;

// The first argument is the prefix text() prints, and each entry pairs a value with its bare name.
// A value added to an enumeration needs an entry in its table, or no wire text can lead to it.
constexpr auto kOfferTradeTypes =
    json::enumTable<offer::P2PTradeType>("P2PTradeType", {{offer::P2PTradeType::buy, "buy"},  //
                                                          {offer::P2PTradeType::sell, "sell"}});
constexpr auto kWalletTypes = json::enumTable<P2PWalletType>(
    "P2PWalletType", {{P2PWalletType::fiat, "fiat"}, {P2PWalletType::spot, "spot"}, {P2PWalletType::eco, "eco"}});
constexpr auto kPriceModels = json::enumTable<P2PPriceModel>(
    "P2PPriceModel", {{P2PPriceModel::fixed, "fixed"}, {P2PPriceModel::margin, "margin"}});
// Matching uses the quoted name and not the enumerator, so "PRIVATE" gives private_ without the
// underscore.
constexpr auto kOfferVisibilities = json::enumTable<P2POfferVisibility>(
    "P2POfferVisibility", {{P2POfferVisibility::public_, "public"}, {P2POfferVisibility::private_, "private"}});
constexpr auto kOfferStatuses =
    json::enumTable<P2POfferStatus>("P2POfferStatus", {{P2POfferStatus::draft, "draft"},
                                                       {P2POfferStatus::pendingApproval, "pendingApproval"},
                                                       {P2POfferStatus::active, "active"},
                                                       {P2POfferStatus::paused, "paused"},
                                                       {P2POfferStatus::completed, "completed"},
                                                       {P2POfferStatus::cancelled, "cancelled"},
                                                       {P2POfferStatus::rejected, "rejected"},
                                                       {P2POfferStatus::expired, "expired"}});

// Offers and trades have separate C++ types but the same printed prefix, so both buy values read
// "P2PTradeType.buy" and the text alone does not tell them apart.
constexpr auto kTradeTypes =
    json::enumTable<trade::P2PTradeType>("P2PTradeType", {{trade::P2PTradeType::buy, "buy"},  //
                                                          {trade::P2PTradeType::sell, "sell"}});
constexpr auto kTradeStatuses =
    json::enumTable<P2PTradeStatus>("P2PTradeStatus", {{P2PTradeStatus::pending, "pending"},
                                                       {P2PTradeStatus::inProgress, "inProgress"},
                                                       {P2PTradeStatus::paymentSent, "paymentSent"},
                                                       {P2PTradeStatus::completed, "completed"},
                                                       {P2PTradeStatus::cancelled, "cancelled"},
                                                       {P2PTradeStatus::disputed, "disputed"},
                                                       {P2PTradeStatus::expired, "expired"}});

}  // namespace

QString offer::text(P2PTradeType value) {
  return kOfferTradeTypes.text(value);
}
QString text(P2PWalletType value) {
  return kWalletTypes.text(value);
}
QString text(P2PPriceModel value) {
  return kPriceModels.text(value);
}
QString text(P2POfferVisibility value) {
  return kOfferVisibilities.text(value);
}
QString text(P2POfferStatus value) {
  return kOfferStatuses.text(value);
}
QString trade::text(P2PTradeType value) {
  return kTradeTypes.text(value);
}
QString text(P2PTradeStatus value) {
  return kTradeStatuses.text(value);
}

// The third argument is the answer for an unknown or empty text, so a caller cannot tell a sent
// "BUY" from a fallback.
offer::P2PTradeType offerTradeTypeOf(const QString& wire) {
  return kOfferTradeTypes.parse(wire, NameMatch::upperCase, offer::P2PTradeType::buy);
}
P2PWalletType walletTypeOf(const QString& wire) {
  return kWalletTypes.parse(wire, NameMatch::upperCase, P2PWalletType::spot);
}
P2PPriceModel priceModelOf(const QString& wire) {
  return kPriceModels.parse(wire, NameMatch::upperCase, P2PPriceModel::fixed);
}
P2POfferVisibility offerVisibilityOf(const QString& wire) {
  return kOfferVisibilities.parse(wire, NameMatch::upperCase, P2POfferVisibility::public_);
}
// Statuses are matched in lower case, unlike the four readers above. Only case is evened out:
// "pendingApproval" is found, while "PENDING_APPROVAL" keeps its underscore and becomes draft.
P2POfferStatus offerStatusOf(const QString& wire) {
  return kOfferStatuses.parse(wire, NameMatch::lowerCase, P2POfferStatus::draft);
}
trade::P2PTradeType tradeTypeOf(const QString& wire) {
  return kTradeTypes.parse(wire, NameMatch::lowerCase, trade::P2PTradeType::buy);
}
// The fallback reaches into the grouping: "payment_sent" matches no name, becomes pending, and
// statusGroupOf then puts the trade among the active ones.
P2PTradeStatus tradeStatusOf(const QString& wire) {
  return kTradeStatuses.parse(wire, NameMatch::lowerCase, P2PTradeStatus::pending);
}

// The result doubles as the index into P2PTradesResponse::groups, so the order of the group values
// and the array size must stay in step. The switch has no default label, which lets a compiler
// warn when a new status is left without a group.
TradeStatusGroup statusGroupOf(P2PTradeStatus status) {
  switch (status) {
    case P2PTradeStatus::pending:
    case P2PTradeStatus::inProgress:
    case P2PTradeStatus::paymentSent:
      return TradeStatusGroup::active;
    case P2PTradeStatus::completed:
      return TradeStatusGroup::completed;
    case P2PTradeStatus::disputed:
      return TradeStatusGroup::disputed;
    case P2PTradeStatus::cancelled:
    case P2PTradeStatus::expired:
      return TradeStatusGroup::closed;
  }
  // Reached only by a value outside the named statuses, such as one made by a cast; without it the
  // function would run off its end without a result.
  return TradeStatusGroup::active;
}

// Counts the trades held in this page, not the server's totals in stats: groups of 3, 0, 1 and 2
// trades give 6, and an empty page gives 0.
qsizetype P2PTradesResponse::tradeCount() const {
  qsizetype count = 0;
  for (const auto& trades : groups) count += trades.size();
  return count;
}

}  // namespace qv::p2p
