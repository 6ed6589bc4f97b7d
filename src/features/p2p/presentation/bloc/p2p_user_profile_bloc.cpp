/*
 * Loads the reviews of one trader and emits states that carry the user id they belong to.
 */
#include "features/p2p/presentation/bloc/p2p_user_profile_bloc.h"

namespace qv::p2p {

P2PUserProfileBloc::P2PUserProfileBloc(std::shared_ptr<GetUserReviewsUseCase> userReviews)
    : Bloc(P2PUserProfileInitial{}), userReviews_(std::move(userReviews)) {}

QCoro::Task<void> P2PUserProfileBloc::handle(P2PUserProfileEvent event) {
  if (const auto* request = std::get_if<P2PUserProfileRequested>(&event)) {
    // Stored before the load, so a retry has the id even when this load fails.
    lastUserId_ = request->userId;
    co_await load(request->userId);
  } else if (lastUserId_) {
    // Goes back through the event queue as an ordinary request, so a retry follows the same path
    // as the first load.
    add(P2PUserProfileRequested{*lastUserId_});
  }
}

QCoro::Task<void> P2PUserProfileBloc::load(QString userId) {
  emitState(P2PUserProfileLoading{userId});
  auto task = userReviews_->call(userId);
  const Result<P2PRecord> reviews = co_await std::move(task);
  if (reviews)
    emitState(P2PUserProfileLoaded{userId, *reviews});
  else
    emitState(P2PUserProfileError{userId, reviews.error()});
}

}  // namespace qv::p2p
