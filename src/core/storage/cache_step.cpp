/*
 * Rethrows a stored exception to sort it by type, then throws the prefixed replacement.
 */
#include "core/storage/cache_step.h"

#include "core/errors/exception_text.h"
#include "core/errors/repo_call.h"

namespace qv {

void rethrowAsCacheException(const char* prefix, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const NotAvailableException&) {
    // Keeps the original exception object and type.
    throw;
  } catch (const std::exception& e) {
    throw CacheException(QString::fromUtf8(prefix) + errorMessageText(e));
  } catch (...) {
    // "Failed to cache offers: " becomes "Failed to cache offers: Unknown error".
    throw CacheException(QString::fromUtf8(prefix) + QStringLiteral("Unknown error"));
  }
}

}  // namespace qv
