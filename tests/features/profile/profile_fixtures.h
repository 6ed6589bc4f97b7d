/*
 * Supplies one fully populated profile answer as JSON, built afresh on each call, so a test can
 * erase or replace keys without affecting another.
 */
#pragma once
// Profile answers shared by the profile tests.

#include "core/json/json_reader.h"

namespace qv::fixtures {

// The role pairs id 3 with the name "User", which the model reads as "Super Admin", so tests that
// expect that name depend on this pair. The null entries stand for fields that are present but
// empty. The extra braces around the permission make a list holding one object.
inline Json profileJson() {
  return Json{{"id", "u1"},
              {"email", "ada@example.com"},
              {"firstName", "Ada"},
              {"lastName", "Lovelace"},
              {"phone", "+15550100"},
              {"avatar", "/uploads/a.png"},
              {"emailVerified", true},
              {"status", "ACTIVE"},
              {"role", {{"id", 3}, {"name", "User"}, {"permissions", {{{"id", 1}, {"name", "view"}}}}}},
              {"emailVerifiedAt", "2024-01-01T00:00:00.000Z"},
              {"createdAt", "2024-01-02T03:04:05.006Z"},
              {"updatedAt", "2024-02-03T04:05:06.000Z"},
              {"profile",
               {{"bio", "Analyst"},
                {"location", {{"address", nullptr}, {"city", "London"}, {"country", "GB"}, {"zip", nullptr}}},
                {"social", {{"twitter", "@ada"}, {"github", "ada"}}}}},
              {"settings", {{"email", true}, {"sms", false}, {"push", nullptr}}},
              {"twoFactor", {{"type", "APP"}, {"enabled", true}, {"secret", "S3"}, {"recoveryCodes", {"r1", "r2"}}}},
              {"phoneVerified", false},
              {"featureAccess", {"forex", "p2p"}},
              {"kycLevel", 2},
              {"author", {{"id", "a1"}, {"status", "Approved"}}}};
}

}  // namespace qv::fixtures
