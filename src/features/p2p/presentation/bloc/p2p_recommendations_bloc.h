#pragma once
// The trader's recommendations: the list (all of them or one kind), its unread
// count, marking read, deleting, preferences and price alerts.

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_recommendation_usecases.h"

namespace qv::p2p {

struct P2PRecommendationsLoadRequested {
  bool operator==(const P2PRecommendationsLoadRequested&) const = default;
};
struct P2PRecommendationsLoadPriceAlerts {
  bool operator==(const P2PRecommendationsLoadPriceAlerts&) const = default;
};
struct P2PRecommendationsLoadOfferSuggestions {
  bool operator==(const P2PRecommendationsLoadOfferSuggestions&) const = default;
};
struct P2PRecommendationsLoadMarketInsights {
  bool operator==(const P2PRecommendationsLoadMarketInsights&) const = default;
};
struct P2PRecommendationsLoadTraderRecommendations {
  bool operator==(const P2PRecommendationsLoadTraderRecommendations&) const = default;
};
struct P2PRecommendationsMarkAsRead {
  QString recommendationId;
  bool operator==(const P2PRecommendationsMarkAsRead&) const = default;
};
struct P2PRecommendationsMarkAllAsRead {
  bool operator==(const P2PRecommendationsMarkAllAsRead&) const = default;
};
struct P2PRecommendationsDelete {
  QString recommendationId;
  bool operator==(const P2PRecommendationsDelete&) const = default;
};
struct P2PRecommendationsCreatePriceAlert {
  Json alert = Json::object();
  bool operator==(const P2PRecommendationsCreatePriceAlert&) const = default;
};
struct P2PRecommendationsUpdatePreferences {
  Json preferences = Json::object();
  bool operator==(const P2PRecommendationsUpdatePreferences&) const = default;
};
struct P2PRecommendationsGetUnreadCount {
  bool operator==(const P2PRecommendationsGetUnreadCount&) const = default;
};
using P2PRecommendationsEvent =
    std::variant<P2PRecommendationsLoadRequested, P2PRecommendationsLoadPriceAlerts,
                 P2PRecommendationsLoadOfferSuggestions, P2PRecommendationsLoadMarketInsights,
                 P2PRecommendationsLoadTraderRecommendations, P2PRecommendationsMarkAsRead,
                 P2PRecommendationsMarkAllAsRead, P2PRecommendationsDelete, P2PRecommendationsCreatePriceAlert,
                 P2PRecommendationsUpdatePreferences, P2PRecommendationsGetUnreadCount>;

struct P2PRecommendationsInitial {
  bool operator==(const P2PRecommendationsInitial&) const = default;
};
struct P2PRecommendationsLoading {
  bool operator==(const P2PRecommendationsLoading&) const = default;
};
struct P2PRecommendationsLoaded {
  QList<P2PRecommendationEntity> recommendations;
  bool operator==(const P2PRecommendationsLoaded&) const = default;
};
struct P2PRecommendationsUnreadCountLoaded {
  qint64 count = 0;
  bool operator==(const P2PRecommendationsUnreadCountLoaded&) const = default;
};
struct P2PRecommendationsAllMarkedAsRead {
  bool operator==(const P2PRecommendationsAllMarkedAsRead&) const = default;
};
struct P2PRecommendationsError {
  Failure failure;
  bool operator==(const P2PRecommendationsError&) const = default;
};
using P2PRecommendationsState =
    std::variant<P2PRecommendationsInitial, P2PRecommendationsLoading, P2PRecommendationsLoaded,
                 P2PRecommendationsUnreadCountLoaded, P2PRecommendationsAllMarkedAsRead, P2PRecommendationsError>;

// Loads pass through Loading to the list (a kind's load keeps the
// recommendations whose "type", lower-cased without "_" and "-", names that
// kind) or the error. Mark-as-read, delete and preferences run their operation
// and show the list again with the change; the unread count and mark-all-read
// show their answer without a loading state.
class P2PRecommendationsBloc : public Bloc<P2PRecommendationsEvent, P2PRecommendationsState> {
  Q_OBJECT
 public:
  P2PRecommendationsBloc(std::shared_ptr<ManageRecommendationsUseCase> manage,
                         std::shared_ptr<GetRecommendationsUseCase> getRecommendations,
                         std::shared_ptr<CreatePriceAlertUseCase> createPriceAlert);

  // True when `type` names `kind` ("pricealert", "offersuggestion", ...), singular or plural.
  static bool typeNamesKind(const QString& type, const QString& kind);

 protected:
  QCoro::Task<void> handle(P2PRecommendationsEvent event) override;

 private:
  // The work of one event, not yet awaited.
  QCoro::Task<void> reaction(const P2PRecommendationsEvent& event);
  QCoro::Task<void> load(QString kind);
  QCoro::Task<void> manage(ManageRecommendationsParams params);
  QCoro::Task<void> createPriceAlert(Json alert);

  std::shared_ptr<ManageRecommendationsUseCase> manage_;
  std::shared_ptr<GetRecommendationsUseCase> getRecommendations_;
  std::shared_ptr<CreatePriceAlertUseCase> createPriceAlert_;
  QList<P2PRecommendationEntity> shown_;
};

}  // namespace qv::p2p
