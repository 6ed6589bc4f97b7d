/*
 * Translates the affiliate enums from wire text and into display text. One table per enum pairs
 * values with names and serves both directions. Reading is lenient: unknown text gives a fallback
 * value, or no value for wallet types, and does not throw.
 */
#include "features/mlm/domain/entities/mlm_entities.h"

namespace qv::mlm {

namespace {

constexpr auto kMlmSystems = json::enumTable<MlmSystem>(
    "MlmSystem", {{MlmSystem::direct, "direct"}, {MlmSystem::binary, "binary"}, {MlmSystem::unilevel, "unilevel"}});

// A new enum value needs an entry here, since both parsing and text output work from this table.
// The spelling matters too: "levelBonus" appears as written in "MlmRewardType.levelBonus".
constexpr auto kMlmRewardTypes =
    json::enumTable<MlmRewardType>("MlmRewardType", {{MlmRewardType::percentage, "percentage"},
                                                     {MlmRewardType::fixed, "fixed"},
                                                     {MlmRewardType::tiered, "tiered"},
                                                     {MlmRewardType::commission, "commission"},
                                                     {MlmRewardType::bonus, "bonus"},
                                                     {MlmRewardType::levelBonus, "levelBonus"},
                                                     {MlmRewardType::referral, "referral"}});

constexpr auto kMlmRewardStatuses =
    json::enumTable<MlmRewardStatus>("MlmRewardStatus", {{MlmRewardStatus::pending, "pending"},
                                                         {MlmRewardStatus::approved, "approved"},
                                                         {MlmRewardStatus::claimed, "claimed"},
                                                         {MlmRewardStatus::rejected, "rejected"}});

constexpr auto kMlmWalletTypes =
    json::enumTable<MlmRewardWalletType>("MlmRewardWalletType", {{MlmRewardWalletType::spot, "spot"},
                                                                 {MlmRewardWalletType::eco, "eco"},
                                                                 {MlmRewardWalletType::futures, "futures"}});

}  // namespace

MlmSystem mlmSystemFrom(const QString& text) {
  return kMlmSystems.parse(text, json::NameMatch::upperCase, MlmSystem::direct);
}

MlmRewardType mlmRewardTypeFrom(const QString& text) {
  const QString upper = text.toUpper();
  // The wire form with an underscore cannot match the table name, whose upper case is
  // "LEVELBONUS". Without this line "LEVEL_BONUS" would fall through to referral.
  if (upper == QLatin1String("LEVEL_BONUS") || upper == QLatin1String("LEVELBONUS")) return MlmRewardType::levelBonus;
  if (upper == QLatin1String("REFERRAL")) return MlmRewardType::referral;
  return kMlmRewardTypes.parse(text, json::NameMatch::upperCase, MlmRewardType::referral);
}

// An unknown status such as "EXPIRED" becomes pending, so callers cannot tell it from a reward
// that was sent as pending.
MlmRewardStatus mlmRewardStatusFrom(const QString& text) {
  return kMlmRewardStatuses.parse(text, json::NameMatch::upperCase, MlmRewardStatus::pending);
}

std::optional<MlmRewardWalletType> mlmRewardWalletTypeFrom(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // Walks the names by hand because parse needs a fallback value, and here an unknown name must
  // give none: "ECO" gives eco, "OTHER" gives nullopt, the same as absent text.
  for (const auto& [value, name] : kMlmWalletTypes.names)
    if (json::namesMatch(name, *text, json::NameMatch::upperCase)) return value;
  return std::nullopt;
}

// The result carries the type's name in front, as in "MlmSystem.binary", so it is not the wire
// form, which is a bare name such as "DIRECT".
QString mlmSystemText(MlmSystem value) {
  return kMlmSystems.text(value);
}

QString mlmRewardTypeText(MlmRewardType value) {
  return kMlmRewardTypes.text(value);
}

QString mlmRewardStatusText(MlmRewardStatus value) {
  return kMlmRewardStatuses.text(value);
}

QString mlmRewardWalletTypeText(MlmRewardWalletType value) {
  return kMlmWalletTypes.text(value);
}

}  // namespace qv::mlm
