/*
 * Builds JSON records for the tests. Each builder returns a fresh value that is accepted as it
 * stands, and a test then bends one key with `with` or `without` to reach a single default or
 * failure. Numbers are written as integers or as doubles on purpose: several tests compare the
 * dumped text of a record with the text of its model written back, where 0 and 0.0 differ. Key
 * order matters to those comparisons too.
 */
#pragma once
// Token creator and ICO records as the backend sends them, shared by the ICO tests.

#include <QMetaType>
#include <string>

#include "core/json/json_reader.h"

namespace qv::test {

// Compact JSON text, for comparing JSON values with readable failures.
inline QString dumped(const Json& value) {
  return QString::fromStdString(value.dump());
}

// Takes the record by value, so the caller's copy stays as it was and one base can serve many
// cases. An existing key is replaced, a new one is added.
inline Json with(Json record, const char* key, Json value) {
  record[key] = std::move(value);
  return record;
}

// Erasing a key that is not there changes nothing, so a misspelt key would leave a valid record
// and not the gap the test wants.
inline Json without(Json record, const char* key) {
  record.erase(key);
  return record;
}

inline Json creatorToken(const std::string& id, const std::string& status = "ACTIVE") {
  return Json{{"id", id},
              {"name", "Token " + id},
              {"symbol", "T" + id},
              {"icon", "https://cdn.example.com/" + id + ".png"},
              {"status", status},
              {"blockchain", "Ethereum"},
              {"tokenType", "utility"},
              {"totalSupply", 1000000},
              {"tokensForSale", 400000},
              {"startDate", "2024-03-01T10:00:00.000Z"},
              {"endDate", "2024-06-01T10:00:00.000Z"},
              {"currentRaised", 12500.5},
              {"targetAmount", 50000},
              {"tokenPrice", 0.05}};
}

// Amounts are doubles and the date has milliseconds and a Z because the model writes them in that
// form; an integer 0 here would break the text comparison.
inline Json creatorInvestor(const std::string& userId, const std::string& firstName = "Ada",
                            const std::string& lastName = "Lovelace") {
  return Json{
      {"userId", userId},
      {"offeringId", "o1"},
      {"totalCost", 250.5},
      {"rejectedCost", 0.0},
      {"totalTokens", 5010.0},
      {"lastTransactionDate", "2024-03-02T08:30:00.000Z"},
      {"user", Json{{"firstName", firstName}, {"lastName", lastName}, {"avatar", "https://cdn.example.com/a.png"}}},
      {"offering", Json{{"name", "Token One"}, {"symbol", "T1"}, {"icon", "https://cdn.example.com/t1.png"}}}};
}

// Starts from an explicit array so that a count of 0 gives an empty list and not null. User ids
// run from u0, so a count of 3 gives u0, u1 and u2.
inline Json investorPage(int count) {
  Json items = Json::array();
  for (int i = 0; i < count; ++i) items.push_back(creatorInvestor("u" + std::to_string(i)));
  return Json{{"items", items}};
}

inline Json icoPhase(const std::string& id) {
  return Json{{"id", id},          {"offeringId", "o1"},   {"name", "Phase " + id},
              {"tokenPrice", 0.1}, {"allocation", 1000.0}, {"remaining", 250.0},
              {"duration", 30}};
}

// The default type is governance because an offering without a detail reads as utility; a detail
// that was ignored would therefore show.
inline Json icoTokenDetail(const std::string& tokenType = "governance") {
  return Json{{"id", "d1"},
              {"offeringId", "o1"},
              {"tokenType", tokenType},
              {"totalSupply", 1000000.0},
              {"tokensForSale", 250000.0},
              {"salePercentage", 25.0},
              {"blockchain", "Solana"},
              {"description", "A governance token"},
              {"useOfFunds", Json{{"development", 60}, {"marketing", 40}}},
              {"links", Json{{"whitepaper", "https://example.com/wp.pdf"}, {"twitter", "https://x.com/token"}}}};
}

// An offering with every required key and no optional one.
inline Json icoOffering(const std::string& id, const std::string& status = "ACTIVE") {
  return Json{{"id", id},
              {"userId", "u1"},
              {"planId", "p1"},
              {"typeId", "t1"},
              {"name", "Offering " + id},
              {"symbol", "OF" + id},
              {"icon", "https://cdn.example.com/" + id + ".png"},
              {"status", status},
              {"purchaseWalletCurrency", "USDT"},
              {"purchaseWalletType", "SPOT"},
              {"tokenPrice", 0.25},
              {"targetAmount", 100000},
              {"startDate", "2024-03-01T00:00:00.000Z"},
              {"endDate", "2024-09-01T00:00:00.000Z"},
              {"participants", 12}};
}

// The price divides the amount exactly: 500 / 0.25 = 2000 tokens. The null keys are kept because
// the model writes them back as null.
inline Json icoTransaction(const std::string& id) {
  return Json{
      {"id", id},
      {"userId", "u1"},
      {"offeringId", "o1"},
      {"amount", 500.0},
      {"price", 0.25},
      {"status", "RELEASED"},
      {"releaseUrl", "https://example.com/release/" + id},
      {"walletAddress", "0xabc"},
      {"notes", nullptr},
      {"createdAt", "2024-03-05T12:00:00.000Z"},
      {"updatedAt", nullptr},
      {"offering", Json{{"name", "Offering o1"}, {"symbol", "OFo1"}, {"icon", "https://cdn.example.com/o1.png"}}},
      {"user", Json{{"id", "u1"}}}};
}

inline Json icoPortfolio() {
  return Json{{"totalInvested", 1500.0},
              {"pendingInvested", 200.0},
              {"pendingVerificationInvested", 100.0},
              {"receivedInvested", 1200.0},
              {"rejectedInvested", 0.0},
              {"currentValue", 1800.5},
              {"totalProfitLoss", 300.5},
              {"roi", 20.03}};
}

// 15.99 investors shows that the count is cut to 15, and the integers 3 and 1 show that growth
// figures are read as doubles.
inline Json icoStats() {
  return Json{{"totalRaised", 1250000.5}, {"raisedGrowth", 12.5},    {"successfulOfferings", 42},
              {"offeringsGrowth", 3},     {"totalInvestors", 15.99}, {"investorsGrowth", -2.5},
              {"averageROI", 18.25},      {"roiGrowth", 1}};
}

}  // namespace qv::test

// Lets a Json value travel through the columns of a Qt Test table. It has to stand outside the
// namespace, since the macro specializes a global Qt template.
Q_DECLARE_METATYPE(qv::Json)
