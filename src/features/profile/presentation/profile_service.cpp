#include "features/profile/presentation/profile_service.h"

#include <QPointer>

#include "features/profile/presentation/profile_bloc.h"

namespace qv {

std::shared_ptr<ProfileService> ProfileService::instance() {
  // Never destroyed: listeners and the stream live until the app ends.
  static auto* const shared = new std::shared_ptr<ProfileService>(std::make_shared<ProfileService>());
  return *shared;
}

void ProfileService::initialize(std::shared_ptr<ProfileBloc> bloc, AuthorLookup authorLookup) {
  authorLookup_ = std::move(authorLookup);
  bloc_ = std::move(bloc);
  if (!bloc_) return;
  ProfileBloc* holder = bloc_.get();
  // One more listener per call; listeners are never removed.
  connect(holder, &StateHolderBase::changed, this, [this, holder] {
    if (const auto* loaded = std::get_if<ProfileLoaded>(&holder->state())) publish(loaded->profile);
  });
}

void ProfileService::publish(std::optional<ProfileEntity> profile) {
  current_ = std::move(profile);
  emit profileStream(current_);
}

void ProfileService::autoFetchProfile() {
  if (!bloc_) return;
  bloc_->add(ProfileAutoFetchRequested{});
  if (authorLookup_) lookUpAuthor(authorLookup_);  // not awaited: it races the fetch
}

QCoro::Task<void> ProfileService::lookUpAuthor(AuthorLookup lookup) {
  QPointer<ProfileService> self(this);
  try {
    std::optional<AuthorEntity> author = co_await lookup();
    // Dropped when no profile is current yet (the fetch has not answered).
    if (!self || !author || !current_) co_return;
    ProfileEntity withAuthor = *current_;
    withAuthor.author = std::move(author);
    publish(std::move(withAuthor));
  } catch (...) {
    // An author record is optional; its failures are not shown.
  }
}

void ProfileService::refreshProfile() {
  if (bloc_) bloc_->add(ProfileRefreshRequested{});
}

void ProfileService::reset() {
  publish(std::nullopt);
  if (bloc_) bloc_->add(ProfileResetRequested{});
}

void ProfileService::clearCache() {
  if (bloc_) bloc_->add(ProfileClearCacheRequested{});
  publish(std::nullopt);
}

bool ProfileService::hasPhoneNumber(const ProfileEntity& profile) {
  // An empty or blank phone is no number to verify.
  return profile.phone && !profile.phone->trimmed().isEmpty();
}

int ProfileService::securityScore() const {
  if (!current_) return 0;
  const bool twoFactorOn = current_->twoFactor && current_->twoFactor->enabled.value_or(false);
  int score = twoFactorOn ? 60 : 30;
  if (current_->emailVerified) score += 20;
  if (hasPhoneNumber(*current_)) score += 20;
  return score;
}

QString ProfileService::getSecurityScoreText() const {
  const int score = securityScore();
  if (score >= 80) return QStringLiteral("Excellent");
  if (score >= 50) return QStringLiteral("Good");
  if (score >= 30) return QStringLiteral("Fair");
  return QStringLiteral("Poor");
}

QString ProfileService::getSecurityScoreColor() const {
  const int score = securityScore();
  if (score >= 80) return QStringLiteral("green");
  if (score >= 50) return QStringLiteral("amber");
  return QStringLiteral("red");
}

QString ProfileService::getSecurityScoreProgressColor() const {
  const int score = securityScore();
  if (score >= 80) return QStringLiteral("#10b981");
  if (score >= 50) return QStringLiteral("#f59e0b");
  return QStringLiteral("#ef4444");
}

}  // namespace qv
