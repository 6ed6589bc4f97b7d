/*
 * Translates the ICO enums to text and back. Each enum has one constexpr table of values and
 * lower-case names, shared by both directions, so a name changed there changes reading and writing
 * together. Reading never reports unknown text: it settles on a fallback passed at each parse
 * call.
 */
#include "features/ico/domain/entities/ico_entities.h"

#include "features/ico/domain/entities/creator_entities.h"

namespace qv::ico {

namespace {

// Each value has one name here; the second accepted spelling of completed is handled in
// creatorTokenStatusFrom. A new enumerator needs its own row to be read or written by name.
constexpr auto kCreatorTokenStatuses =
    json::enumTable<CreatorTokenStatus>("CreatorTokenStatus", {{CreatorTokenStatus::draft, "draft"},
                                                               {CreatorTokenStatus::pending, "pending"},
                                                               {CreatorTokenStatus::active, "active"},
                                                               {CreatorTokenStatus::completed, "completed"},
                                                               {CreatorTokenStatus::rejected, "rejected"}});

// Here success is a status of its own, so "SUCCESS" reads as success for an offering but as
// completed for a creator's token.
constexpr auto kIcoOfferingStatuses =
    json::enumTable<IcoOfferingStatus>("IcoOfferingStatus", {{IcoOfferingStatus::active, "active"},
                                                             {IcoOfferingStatus::upcoming, "upcoming"},
                                                             {IcoOfferingStatus::pending, "pending"},
                                                             {IcoOfferingStatus::success, "success"},
                                                             {IcoOfferingStatus::failed, "failed"},
                                                             {IcoOfferingStatus::rejected, "rejected"}});

constexpr auto kIcoTokenTypes = json::enumTable<IcoTokenType>("IcoTokenType", {{IcoTokenType::utility, "utility"},
                                                                               {IcoTokenType::security, "security"},
                                                                               {IcoTokenType::governance, "governance"},
                                                                               {IcoTokenType::payment, "payment"}});

constexpr auto kIcoTransactionStatuses =
    json::enumTable<IcoTransactionStatus>("IcoTransactionStatus", {{IcoTransactionStatus::pending, "pending"},
                                                                   {IcoTransactionStatus::verification, "verification"},
                                                                   {IcoTransactionStatus::released, "released"},
                                                                   {IcoTransactionStatus::rejected, "rejected"}});

}  // namespace

QString creatorTokenStatusName(CreatorTokenStatus status) {
  return kCreatorTokenStatuses.name(status);
}

CreatorTokenStatus creatorTokenStatusFrom(const QString& text) {
  // Must come before the table lookup, which has no such name and would give draft. The spelling
  // is not kept: "SUCCESS" is read as completed and written back as "completed".
  if (json::namesMatch("SUCCESS", text, json::NameMatch::upperCase)) return CreatorTokenStatus::completed;
  return kCreatorTokenStatuses.parse(text, json::NameMatch::upperCase, CreatorTokenStatus::draft);
}

// Unknown text gives pending, so an unfamiliar status does not make an offering look active.
IcoOfferingStatus icoOfferingStatusFrom(const QString& text) {
  return kIcoOfferingStatuses.parse(text, json::NameMatch::upperCase, IcoOfferingStatus::pending);
}

// Matches in lower case, unlike the status readers, and falls back to utility.
IcoTokenType icoTokenTypeFrom(const QString& text) {
  return kIcoTokenTypes.parse(text, json::NameMatch::lowerCase, IcoTokenType::utility);
}

// Unknown text gives pending, so a transaction counts as released only when its status says so.
IcoTransactionStatus icoTransactionStatusFrom(const QString& text) {
  return kIcoTransactionStatuses.parse(text, json::NameMatch::upperCase, IcoTransactionStatus::pending);
}

QString icoOfferingStatusText(IcoOfferingStatus status) {
  return kIcoOfferingStatuses.text(status);
}

QString icoTokenTypeText(IcoTokenType type) {
  return kIcoTokenTypes.text(type);
}

QString icoTransactionStatusText(IcoTransactionStatus status) {
  return kIcoTransactionStatuses.text(status);
}

}  // namespace qv::ico
