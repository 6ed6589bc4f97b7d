#pragma once
// One trader's profile with the reviews they received.

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_profile_usecases.h"

namespace qv::p2p {

struct P2PUserProfileRequested {
  QString userId;
  bool operator==(const P2PUserProfileRequested&) const = default;
};
struct P2PUserProfileRetryRequested {
  bool operator==(const P2PUserProfileRetryRequested&) const = default;
};
using P2PUserProfileEvent = std::variant<P2PUserProfileRequested, P2PUserProfileRetryRequested>;

struct P2PUserProfileInitial {
  bool operator==(const P2PUserProfileInitial&) const = default;
};
struct P2PUserProfileLoading {
  QString userId;
  bool operator==(const P2PUserProfileLoading&) const = default;
};
struct P2PUserProfileLoaded {
  QString userId;
  P2PRecord reviews;
  bool operator==(const P2PUserProfileLoaded&) const = default;
};
struct P2PUserProfileError {
  QString userId;
  Failure failure;
  bool operator==(const P2PUserProfileError&) const = default;
};
using P2PUserProfileState =
    std::variant<P2PUserProfileInitial, P2PUserProfileLoading, P2PUserProfileLoaded, P2PUserProfileError>;

// A request shows Loading, asks for the trader's reviews and ends in Loaded or
// Error; retry repeats the last request (nothing before the first one).
class P2PUserProfileBloc : public Bloc<P2PUserProfileEvent, P2PUserProfileState> {
  Q_OBJECT
 public:
  explicit P2PUserProfileBloc(std::shared_ptr<GetUserReviewsUseCase> userReviews);

 protected:
  QCoro::Task<void> handle(P2PUserProfileEvent event) override;

 private:
  QCoro::Task<void> load(QString userId);

  std::shared_ptr<GetUserReviewsUseCase> userReviews_;
  std::optional<QString> lastUserId_;
};

}  // namespace qv::p2p
