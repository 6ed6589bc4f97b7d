/*
 * Turns the data source's exceptions into failure results, so awaiting code checks a Result and
 * needs no try block. The source is called directly, without awaiting, so its work runs
 * synchronously.
 */
#include "features/theme/data/theme_repository_impl.h"

#include "core/errors/exceptions.h"

namespace qv {

QCoro::Task<Result<AppThemeType>> ThemeRepositoryImpl::getSavedTheme() {
  try {
    co_return local_->getSavedTheme();
  } catch (const CacheException& e) {
    // A cache error keeps its own message; anything else gets the fixed text below.
    co_return fail(CacheFailure(e.message()));
  } catch (...) {
    co_return fail(CacheFailure(QStringLiteral("Unknown error occurred while getting saved theme")));
  }
}

QCoro::Task<Result<AppThemeType>> ThemeRepositoryImpl::getSystemTheme() {
  try {
    co_return local_->getSystemTheme();
  } catch (...) {
    co_return fail(CacheFailure(QStringLiteral("Failed to get system theme")));
  }
}

QCoro::Task<Result<void>> ThemeRepositoryImpl::saveTheme(AppThemeType theme) {
  try {
    local_->saveTheme(theme);
    co_return Result<void>{};
  } catch (const CacheException& e) {
    co_return fail(CacheFailure(e.message()));
  } catch (...) {
    co_return fail(CacheFailure(QStringLiteral("Unknown error occurred while saving theme")));
  }
}

}  // namespace qv
