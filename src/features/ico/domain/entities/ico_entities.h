#pragma once
// ICO offerings and the investor's side of them: portfolio totals, investment
// transactions, platform statistics and the portfolio's performance points.
// Addresses held here (website, links, icons, release addresses) are data:
// whoever shows them opens them only through UrlOpener::openBrowsable.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv::ico {

enum class IcoOfferingStatus { active, upcoming, pending, success, failed, rejected };
enum class IcoTokenType { utility, security, governance, payment };
enum class IcoTransactionStatus { pending, verification, released, rejected };

// Upper-cased match of the six names, else pending.
IcoOfferingStatus icoOfferingStatusFrom(const QString& text);
// Lower-cased match of the four names, else utility.
IcoTokenType icoTokenTypeFrom(const QString& text);
// Upper-cased match of the four names, else pending.
IcoTransactionStatus icoTransactionStatusFrom(const QString& text);
// "IcoOfferingStatus.active", "IcoTokenType.utility", "IcoTransactionStatus.pending".
QString icoOfferingStatusText(IcoOfferingStatus status);
QString icoTokenTypeText(IcoTokenType type);
QString icoTransactionStatusText(IcoTransactionStatus status);

struct IcoPhaseEntity {
  QString id;
  QString name;
  double tokenPrice = 0;
  double allocation = 0;
  double remaining = 0;
  qint64 duration = 0;
  bool operator==(const IcoPhaseEntity&) const = default;
};

struct IcoLinksEntity {
  std::optional<QString> whitepaper;
  std::optional<QString> github;
  std::optional<QString> telegram;
  std::optional<QString> twitter;
  std::optional<QString> discord;
  std::optional<QString> medium;
  bool operator==(const IcoLinksEntity&) const = default;
};

struct IcoTeamMemberEntity {
  QString id;
  QString name;
  QString role;
  QString avatar;
  std::optional<QString> bio;
  std::optional<QString> linkedin;
  std::optional<QString> twitter;
  bool operator==(const IcoTeamMemberEntity&) const = default;
};

struct IcoRoadmapItemEntity {
  QString id;
  QString title;
  QString description;
  QString date;  // as sent ("Q3 2024" is fine)
  bool completed = false;
  bool operator==(const IcoRoadmapItemEntity&) const = default;
};

struct IcoOfferingEntity {
  QString id;
  QString name;
  QString symbol;
  QString icon;
  IcoOfferingStatus status = IcoOfferingStatus::pending;
  IcoTokenType tokenType = IcoTokenType::utility;
  double tokenPrice = 0;
  double targetAmount = 0;
  double raisedAmount = 0;
  QDateTime startDate;
  QDateTime endDate;
  qint64 participants = 0;
  QString blockchain;
  QString description;
  std::optional<IcoPhaseEntity> currentPhase;
  std::optional<IcoPhaseEntity> nextPhase;
  QList<IcoPhaseEntity> phases;
  QList<IcoTeamMemberEntity> teamMembers;
  QList<IcoRoadmapItemEntity> roadmapItems;
  std::optional<QString> website;
  bool isPaused = false;
  bool isFlagged = false;
  bool featured = false;
  std::optional<double> priceChange;
  std::optional<double> totalSupply;
  std::optional<double> tokensForSale;
  std::optional<double> salePercentage;
  std::optional<IcoLinksEntity> links;
  bool operator==(const IcoOfferingEntity&) const = default;
};

struct IcoTransactionEntity {
  QString id;
  QString offeringId;
  QString offeringName;
  QString offeringSymbol;
  QString offeringIcon;
  double tokens = 0;  // amount / price as computed (infinite or NaN at price 0)
  double price = 0;
  double amount = 0;
  IcoTransactionStatus status = IcoTransactionStatus::pending;
  QDateTime createdAt;
  std::optional<QString> walletAddress;
  QString releaseUrl;
  std::optional<QString> notes;
  bool operator==(const IcoTransactionEntity&) const = default;
};

struct IcoPortfolioEntity {
  double totalInvested = 0;
  double pendingInvested = 0;
  double pendingVerificationInvested = 0;
  double receivedInvested = 0;
  double totalProfitLoss = 0;
  double roi = 0;
  // Counts and investments the backend's portfolio does not send: 0 and empty.
  qint64 investmentCount = 0;
  qint64 activeInvestmentCount = 0;
  qint64 completedInvestmentCount = 0;
  QList<IcoTransactionEntity> investments;
  bool operator==(const IcoPortfolioEntity&) const = default;

  // Every amount 0, every count 0, no investments: a user without a portfolio.
  static IcoPortfolioEntity empty() { return {}; }
};

struct IcoStatsEntity {
  double totalRaised = 0;
  double raisedGrowth = 0;
  qint64 successfulOfferings = 0;
  double offeringsGrowth = 0;
  qint64 totalInvestors = 0;
  double investorsGrowth = 0;
  double averageROI = 0;
  double roiGrowth = 0;
  bool operator==(const IcoStatsEntity&) const = default;
};

struct PortfolioPerformancePointEntity {
  QDateTime date;
  double value = 0;
  bool operator==(const PortfolioPerformancePointEntity&) const = default;
};

// What an investment answers: the offering and amount posted, and the
// transaction id when the backend gives one.
struct IcoInvestmentEntity {
  QString id;
  QString offeringId;
  double amount = 0;
  bool operator==(const IcoInvestmentEntity&) const = default;
};

// The token types and blockchains an offering can have; no backend call lists them yet.
struct IcoTokenTypeEntity {
  QString id;
  QString name;
  bool operator==(const IcoTokenTypeEntity&) const = default;
};

struct IcoBlockchainEntity {
  QString id;
  QString name;
  bool operator==(const IcoBlockchainEntity&) const = default;
};

}  // namespace qv::ico
