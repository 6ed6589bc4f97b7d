/*
 * Builds valid support JSON that tests take as it is or spoil by replacing or erasing a key. The
 * order of the ticket's keys matters, because a test in support_records_test.cpp compares its dump
 * with what the model writes.
 */
#pragma once
// Wire tickets and frames shared by the support tests.

#include "core/json/json_reader.h"

namespace qv::test {

inline Json supportMessageJson(const char* id, const char* text = "hello", const char* type = "agent") {
  Json m = Json::object();
  // A null id leaves the key out altogether, which is a different input from an id that is present
  // with a null value.
  if (id != nullptr) m["id"] = id;
  m["type"] = type;
  m["text"] = text;
  m["time"] = "2024-03-01T10:00:00.000Z";
  m["userId"] = "agent-1";
  return m;
}

// A whole ticket with every field given.
inline Json supportTicketJson(const char* id = "t1") {
  return Json{
      {"id", id},
      {"userId", "u1"},
      {"agentId", "a1"},
      {"agentName", "Ann Agent"},
      {"subject", "Withdrawal stuck"},
      {"importance", "HIGH"},
      {"status", "OPEN"},
      {"type", "TICKET"},
      {"messages", Json::array({supportMessageJson("m1")})},
      {"tags", Json::array({"billing", "urgent"})},
      {"responseTime", 12},
      {"satisfaction", 4.5},
      {"createdAt", "2024-03-01T10:00:00.000Z"},
      {"updatedAt", "2024-03-02T11:30:00.000Z"},
      {"deletedAt", nullptr},
      {"user", {{"id", "u1"}, {"firstName", "Uma"}, {"lastName", "User"}, {"email", "u@x.test"}, {"avatar", nullptr}}},
      {"agent", nullptr}};
}

}  // namespace qv::test
