#pragma once
// The wire form of AI investment plans and investments. All three records are
// strict: a required key missing or of another JSON kind throws json::TypeError.

#include "core/json/json_reader.h"
#include "features/wallet/domain/entities/ai_investment_entities.h"

namespace qv::wallet {

struct AiInvestmentDurationModel {
  QString id;
  qint64 duration = 0;  // a JSON number cut toward zero
  QString timeframe;

  static AiInvestmentDurationModel fromJson(const Json& json);
  Json toJson() const;
  AiInvestmentDurationEntity toEntity() const { return {id, duration, timeframe}; }
  bool operator==(const AiInvestmentDurationModel&) const = default;
};

struct AiInvestmentPlanModel {
  QString id;
  QString title;
  std::optional<QString> description;
  std::optional<QString> image;
  double minAmount = 0;
  double maxAmount = 0;
  double profitPercentage = 0;
  double invested = 0;
  std::optional<bool> trending;
  std::optional<bool> status;
  std::optional<QList<AiInvestmentDurationModel>> durations;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;

  static AiInvestmentPlanModel fromJson(const Json& json);
  Json toJson() const;
  // Defaults: empty description, not trending, "ACTIVE" unless the status is false.
  AiInvestmentPlanEntity toEntity() const;
  bool operator==(const AiInvestmentPlanModel&) const = default;
};

struct AiInvestmentModel {
  QString id;
  QString userId;
  QString planId;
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
  std::optional<QString> durationText;
  std::optional<Json> plan;      // an object
  std::optional<Json> duration;  // an object

  static AiInvestmentModel fromJson(const Json& json);
  Json toJson() const;
  // The plan's title ("Unknown Plan" without one) and the duration written out
  // ("1 Day", "3 Weeks") when the duration object holds an integer "duration"
  // and a text "timeframe". Throws json::TypeError when "duration" is there but
  // not an integer (1.5), or "timeframe" is there but not text.
  AiInvestmentEntity toEntity() const;
  bool operator==(const AiInvestmentModel&) const = default;
};

// "1 Hour", "2 Hours", ... for hour, day, week and month (any case); other
// timeframes as "<n> <timeframe>" as received.
QString aiDurationText(qint64 duration, const QString& timeframe);

// The answers of the plans and investments lists: the body when it is a list,
// else its "data" (none or null: no items). Throws json::TypeError for any other
// shape or an item that does not read.
QList<AiInvestmentPlanModel> readAiPlansAnswer(const Json& body);
QList<AiInvestmentModel> readAiInvestmentsAnswer(const Json& body);
// A created investment: the body, or its "data" object when it has one.
AiInvestmentModel readAiInvestmentAnswer(const Json& body);

}  // namespace qv::wallet
