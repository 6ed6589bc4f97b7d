/*
 * Defines the two closed sets of values that pass through the ICO holder: events go in, states
 * come out. An event carries just the input its request needs, and a state carries the full result
 * of one request, so nothing from an earlier state remains once the next is emitted. Comparing the
 * variants needs an equality operator on every alternative, so a new type must define one as well
 * as join its variant.
 */
#pragma once
// Events and states of the ICO investor pages' holder; all compare by value.

#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "features/ico/domain/entities/ico_entities.h"

namespace qv::ico {

// Carries no data: the alternative held by the variant is the whole message, and two of them are
// always equal.
struct IcoLoadDashboardDataRequested {
  bool operator==(const IcoLoadDashboardDataRequested&) const = default;
};
struct IcoLoadFeaturedOfferingsRequested {
  bool operator==(const IcoLoadFeaturedOfferingsRequested&) const = default;
};
struct IcoLoadPortfolioRequested {
  bool operator==(const IcoLoadPortfolioRequested&) const = default;
};
struct IcoLoadStatsRequested {
  bool operator==(const IcoLoadStatsRequested&) const = default;
};
// Handled by queuing IcoLoadDashboardDataRequested, so it leads to the same states.
struct IcoRefreshRequested {
  bool operator==(const IcoRefreshRequested&) const = default;
};
// Handled exactly like IcoLoadFeaturedOfferingsRequested.
struct IcoLoadOfferingsRequested {
  bool operator==(const IcoLoadOfferingsRequested&) const = default;
};
struct IcoLoadOfferingDetailRequested {
  // Compared as it stands with the ids of the featured list.
  QString offeringId;
  bool operator==(const IcoLoadOfferingDetailRequested&) const = default;
};
struct IcoLoadTransactionsRequested {
  bool operator==(const IcoLoadTransactionsRequested&) const = default;
};
struct IcoCreateInvestmentRequested {
  QString offeringId;
  // The default of 0 is refused by the holder, so an event without an amount never posts an
  // investment.
  double amount = 0;
  bool operator==(const IcoCreateInvestmentRequested&) const = default;
};
using IcoEvent =
    std::variant<IcoLoadDashboardDataRequested, IcoLoadFeaturedOfferingsRequested, IcoLoadPortfolioRequested,
                 IcoLoadStatsRequested, IcoRefreshRequested, IcoLoadOfferingsRequested, IcoLoadOfferingDetailRequested,
                 IcoLoadTransactionsRequested, IcoCreateInvestmentRequested>;

// The state the holder is constructed with; as first alternative it is also what a
// default-constructed IcoState holds.
struct IcoInitial {
  bool operator==(const IcoInitial&) const = default;
};
struct IcoLoading {
  bool operator==(const IcoLoading&) const = default;
};
// Emitted only when all four requests succeed, so no member stands for a failed read.
struct IcoDashboardLoaded {
  QList<IcoOfferingEntity> featuredOfferings;
  IcoPortfolioEntity portfolio;
  QList<IcoTransactionEntity> transactions;
  IcoStatsEntity stats;
  bool operator==(const IcoDashboardLoaded&) const = default;
};
struct IcoPortfolioLoaded {
  IcoPortfolioEntity portfolio;
  // Empty also when the performance request failed.
  QList<PortfolioPerformancePointEntity> performance;
  bool operator==(const IcoPortfolioLoaded&) const = default;
};
struct IcoOfferingsLoaded {
  QList<IcoOfferingEntity> offerings;
  bool hasReachedMax = false;  // the featured list is one page: always false
  bool operator==(const IcoOfferingsLoaded&) const = default;
};
struct IcoStatsLoaded {
  IcoStatsEntity stats;
  bool operator==(const IcoStatsLoaded&) const = default;
};
struct IcoOfferingDetailLoaded {
  IcoOfferingEntity offering;
  bool operator==(const IcoOfferingDetailLoaded&) const = default;
};
struct IcoTransactionsLoaded {
  QList<IcoTransactionEntity> transactions;
  bool operator==(const IcoTransactionsLoaded&) const = default;
};
// The investment posted and the portfolio read after it (none when that read failed).
struct IcoInvestmentCreated {
  IcoInvestmentEntity investment;
  std::optional<IcoPortfolioEntity> portfolio;
  bool operator==(const IcoInvestmentCreated&) const = default;
};
// Ends a failed request of any kind, including input refused before anything is sent.
struct IcoError {
  // Usually the failure's own message; the dashboard puts a general text here when that message is
  // empty.
  QString message;
  std::optional<Failure> failure;  // the failure shown; none for an unexpected error
  bool operator==(const IcoError&) const = default;
};
using IcoState =
    std::variant<IcoInitial, IcoLoading, IcoDashboardLoaded, IcoPortfolioLoaded, IcoOfferingsLoaded, IcoStatsLoaded,
                 IcoOfferingDetailLoaded, IcoTransactionsLoaded, IcoInvestmentCreated, IcoError>;

}  // namespace qv::ico
