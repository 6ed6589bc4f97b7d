#pragma once
// AI investment plans (a title, amount limits, a profit percentage and a choice
// of durations) and the user's own AI investments with their outcome.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv::wallet {

struct AiInvestmentDurationEntity {
  QString id;
  qint64 duration = 0;
  QString timeframe;  // "HOUR", "DAY", "WEEK", "MONTH", ...

  bool operator==(const AiInvestmentDurationEntity&) const = default;
};

struct AiInvestmentPlanEntity {
  QString id;
  QString title;
  QString description;  // empty when the backend sends none
  std::optional<QString> image;
  double minAmount = 0;
  double maxAmount = 0;
  double profitPercentage = 0;
  double invested = 0;
  bool trending = false;
  QString status = QStringLiteral("ACTIVE");  // or "INACTIVE"
  QList<AiInvestmentDurationEntity> durations;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;

  bool operator==(const AiInvestmentPlanEntity&) const = default;
};

struct AiInvestmentEntity {
  QString id;
  QString userId;
  QString planId;
  QString title;  // the plan's title, "Unknown Plan" without one
  QString durationId;
  QString symbol;
  double amount = 0;
  double profit = 0;
  QString result;
  QString status;
  QString type;
  QDateTime createdAt;
  std::optional<QDateTime> endedAt;
  std::optional<double> profitPercentage;
  std::optional<QString> durationText;  // "1 Day", "3 Weeks"

  bool operator==(const AiInvestmentEntity&) const = default;
};

// Filters of the user's investments; none is set by any caller yet, and none is sent.
struct GetUserAiInvestmentsParams {
  std::optional<QString> status;
  std::optional<QString> planId;
  std::optional<int> limit;
  std::optional<int> offset;

  bool operator==(const GetUserAiInvestmentsParams&) const = default;
};

// A new investment: the plan, its chosen duration, the amount and the currency.
struct CreateAiInvestmentParams {
  QString planId;
  QString durationId;
  double amount = 0;
  QString symbol;

  bool operator==(const CreateAiInvestmentParams&) const = default;
};

}  // namespace qv::wallet
