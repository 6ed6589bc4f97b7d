#include "features/support/domain/usecases/live_chat_usecase.h"

#include <array>

namespace qv {

namespace {

struct CannedReplyGroup {
  std::array<const char*, 5> keywords;
  const char* reply;
};

// In the order they are tried; a group's first matching keyword decides.
const std::array<CannedReplyGroup, 5> kCannedReplyGroups{{
    {{"trade", "order", "buy", "sell", nullptr},
     "I see you have a question about trading. Our trading experts will help you with orders, market analysis, and "
     "trading strategies."},
    {{"wallet", "deposit", "withdraw", "balance", nullptr},
     "I understand you need help with your wallet. Our team will assist you with deposits, withdrawals, and balance "
     "inquiries."},
    {{"account", "profile", "kyc", "verification", nullptr},
     "Got it! You need help with your account. We'll help you with verification, profile settings, and account "
     "security."},
    {{"error", "bug", "problem", "issue", "not working"},
     "I see you're experiencing a technical issue. Our technical support team will help you resolve this quickly."},
    {{"security", "password", "2fa", "login", nullptr},
     "Security is important! Our team will help you with login issues, password resets, and account security."},
}};

const char* const kDefaultCannedReply =
    "Thank you for contacting support! I've received your message and an agent will be with you shortly to provide "
    "personalized assistance.";

}  // namespace

std::optional<QString> LiveChatUseCase::getContextualAutomatedMessage(const QString& message) {
  const QString lowered = message.toLower();
  for (const CannedReplyGroup& group : kCannedReplyGroups) {
    for (const char* keyword : group.keywords) {
      if (keyword != nullptr && lowered.contains(QLatin1String(keyword))) return QString::fromUtf8(group.reply);
    }
  }
  if (lowered.size() > 10) return QString::fromUtf8(kDefaultCannedReply);
  return std::nullopt;
}

}  // namespace qv
