/*
 * Defines what the creator pages send to their holders and what they get back. Each holder has one
 * variant of events or states, and code picks the case by its type, so a new case must be added to
 * the variant and to the code that tests it. Loads run from Initial through Loading to a result or
 * an error. A state holds all a page can show at that moment: moving to Loading or Error drops the
 * list carried by the state before.
 */
#pragma once
// Events and states of the token creator's holders; all compare by value.

#include <QList>
#include <QString>
#include <variant>

#include "core/errors/failures.h"
#include "core/json/json_reader.h"
#include "features/ico/domain/entities/creator_entities.h"

namespace qv::ico {

struct CreatorLoadDashboardRequested {
  bool operator==(const CreatorLoadDashboardRequested&) const = default;
};
// `launchData` as a page collects it: "name", "symbol" and the token's other
// creation fields (see creatorLaunchDataFromJson).
struct CreatorLaunchTokenRequested {
  // Passed on unchecked; CreatorBloc converts it, so a bad field shows up as a CreatorError and
  // not at the sender.
  Json launchData = Json::object();
  bool operator==(const CreatorLaunchTokenRequested&) const = default;
};
using CreatorEvent = std::variant<CreatorLoadDashboardRequested, CreatorLaunchTokenRequested>;

// First in CreatorState, so a default-constructed variant holds it.
struct CreatorInitial {
  bool operator==(const CreatorInitial&) const = default;
};
struct CreatorLoading {
  bool operator==(const CreatorLoading&) const = default;
};
// An empty token list is also reported here; there is no separate empty state as the investor list
// has.
struct CreatorDashboardLoaded {
  QList<CreatorTokenEntity> tokens;
  bool operator==(const CreatorDashboardLoaded&) const = default;
};
// Lasts until the launch fails or the reload after it emits CreatorLoading.
struct CreatorLaunching {
  bool operator==(const CreatorLaunching&) const = default;
};
struct CreatorError {
  QString message;
  bool operator==(const CreatorError&) const = default;
};
using CreatorState =
    std::variant<CreatorInitial, CreatorLoading, CreatorDashboardLoaded, CreatorLaunching, CreatorError>;

// The states of a creator view that loads one thing: initial, loading, loaded
// with the value, or the failure's message.
#define QV_CREATOR_VIEW_STATES(Prefix, Value)                \
  struct Prefix##Initial {                                   \
    bool operator==(const Prefix##Initial&) const = default; \
  };                                                         \
  struct Prefix##Loading {                                   \
    bool operator==(const Prefix##Loading&) const = default; \
  };                                                         \
  struct Prefix##Loaded {                                    \
    Value value;                                             \
    bool operator==(const Prefix##Loaded&) const = default;  \
  };                                                         \
  struct Prefix##Error {                                     \
    QString message;                                         \
    bool operator==(const Prefix##Error&) const = default;   \
  };                                                         \
  using Prefix##State = std::variant<Prefix##Initial, Prefix##Loading, Prefix##Loaded, Prefix##Error>;

// Produces InvestorsInitial to InvestorsState for InvestorsCubit, distinct from the
// CreatorInvestors types below. The value type may not contain a bare comma: QMap<A, B> would be
// split into two macro arguments.
QV_CREATOR_VIEW_STATES(Investors, QList<CreatorInvestorEntity>)
// The token creator's statistics (the staking add-on has its own StatsState).
QV_CREATOR_VIEW_STATES(Stats, CreatorRecord)
QV_CREATOR_VIEW_STATES(LaunchPlan, QList<CreatorRecord>)
QV_CREATOR_VIEW_STATES(Performance, CreatorRecord)

#undef QV_CREATOR_VIEW_STATES

struct CreatorInvestorsLoadRequested {
  qint64 page = 1;
  bool operator==(const CreatorInvestorsLoadRequested&) const = default;
};
// Handled by queueing a load request, so it is dropped like any other load while one is under way.
struct CreatorInvestorsRefreshRequested {
  bool operator==(const CreatorInvestorsRefreshRequested&) const = default;
};
struct CreatorInvestorsSearchChanged {
  // The text as typed; the holder trims and lower-cases it. Blank text brings back the whole page.
  QString query;
  bool operator==(const CreatorInvestorsSearchChanged&) const = default;
};
using CreatorInvestorsEvent =
    std::variant<CreatorInvestorsLoadRequested, CreatorInvestorsRefreshRequested, CreatorInvestorsSearchChanged>;

struct CreatorInvestorsInitial {
  bool operator==(const CreatorInvestorsInitial&) const = default;
};
// Also blocks further loads while it is the current state, so each load must leave it, on failure
// too.
struct CreatorInvestorsLoading {
  bool operator==(const CreatorInvestorsLoading&) const = default;
};
// `investors` are those of the page that match the search, if one is set.
struct CreatorInvestorsLoaded {
  QList<CreatorInvestorEntity> investors;
  // Describes the page before the search: 2 matches out of a full page of 10 still give true.
  bool hasMore = false;
  qint64 currentPage = 1;
  bool operator==(const CreatorInvestorsLoaded&) const = default;
};
// The loaded page itself had no investors, whatever the search text.
struct CreatorInvestorsEmpty {
  bool operator==(const CreatorInvestorsEmpty&) const = default;
};
struct CreatorInvestorsError {
  // Keeps the whole failure, where the other error states here keep only its message.
  Failure failure = ServerFailure(QString());
  bool operator==(const CreatorInvestorsError&) const = default;
};
using CreatorInvestorsState = std::variant<CreatorInvestorsInitial, CreatorInvestorsLoading, CreatorInvestorsLoaded,
                                           CreatorInvestorsEmpty, CreatorInvestorsError>;

}  // namespace qv::ico
