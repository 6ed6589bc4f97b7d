/*
 * Builds affiliate network and reward JSON for the affiliate tests. Node and reward builders are
 * nested into a whole network reply and a rewards page, so one change here reaches the record
 * tests and the state tests alike. Ids and amounts are fixed because those tests compare them
 * literally.
 */
#pragma once
// Affiliate records as the backend sends them, shared by the affiliate tests.

#include <QString>
#include <string>

#include "core/json/json_reader.h"

namespace qv::test {

inline QString mlmDumped(const Json& value) {
  return QString::fromStdString(value.dump());
}

inline Json mlmNode(const std::string& id, Json downlines = Json::array()) {
  return Json{{"id", id},           {"firstName", "First " + id},
              {"lastName", "Last"}, {"status", "active"},
              {"earnings", 12.5},   {"teamSize", 3},
              {"level", 1},         {"downlines", std::move(downlines)}};
}

inline Json mlmReward(const std::string& id, double amount = 25,
                      const std::string& createdAt = "2024-03-01T10:00:00Z") {
  return Json{{"id", id},
              {"referrerId", "u1"},
              {"reward", amount},
              {"currency", "USDT"},
              {"walletType", "SPOT"},
              {"isClaimed", false},
              {"createdAt", createdAt},
              {"type", "REFERRAL"},
              {"status", "PENDING"}};
}

// Amounts rise with the id, which lets a sort by amount be checked by ids alone: a count of 2 from
// 10 gives r10 with 20 and r11 with 21.
inline Json mlmRewardsPage(int count, int from = 0) {
  Json items = Json::array();
  for (int i = from; i < from + count; ++i) items.push_back(mlmReward("r" + std::to_string(i), 10.0 + i));
  return Json{{"data", items}};
}

// The tree nests u1, u2, u3. ref1 leaves out its status and creation time on purpose of use:
// readers must fill both in.
inline Json mlmNetwork() {
  return Json{
      {"userProfile",
       Json{{"id", "u1"}, {"firstName", "Ada"}, {"email", "ada@example.com"}, {"createdAt", "2024-01-01T00:00:00Z"}}},
      {"mlmSystem", "binary"},
      {"totalRewards", 150.5},
      {"treeData", mlmNode("u1", Json::array({mlmNode("u2", Json::array({mlmNode("u3")}))}))},
      {"referrals",
       Json::array(
           {Json{
                {"id", "ref1"}, {"referred", mlmNode("u2")}, {"referrerId", "u1"}, {"earnings", 40.0}, {"teamSize", 2}},
            Json{{"id", "ref2"},
                 {"referred", mlmNode("u4")},
                 {"status", "inactive"},
                 {"earnings", 10.0},
                 {"teamSize", 1}}})},
      {"levels", Json::array({Json::array({mlmNode("a"), mlmNode("b"), mlmNode("c")}), Json::array({mlmNode("d")})})}};
}

}  // namespace qv::test
