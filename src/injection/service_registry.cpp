/*
 * Keeps one entry per type and turns lookups into objects: resolve() picks by lifetime and calls
 * build() when a new object is needed, which then tells the observer. Builders may call back into
 * the registry, so references into the map are not relied on once a builder has run.
 */
#include "injection/service_registry.h"

#include <cxxabi.h>

namespace qv {

ServiceRegistry& ServiceRegistry::instance() {
  static ServiceRegistry registry;
  return registry;
}

// Falls back to the mangled name when demangling fails; the buffer is malloc'ed by the ABI call,
// and freeing null is harmless.
QString ServiceRegistry::typeName(std::type_index key) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(key.name(), nullptr, nullptr, &status);
  QString name = QString::fromUtf8(status == 0 && demangled ? demangled : key.name());
  std::free(demangled);
  return name;
}

// A duplicate throws and leaves the earlier entry untouched.
void ServiceRegistry::insert(std::type_index key, Entry entry) {
  if (entries_.contains(key)) {
    throw PlainException(QStringLiteral("Type %1 is already registered.").arg(typeName(key)));
  }
  entries_.emplace(key, std::move(entry));
}

ServiceRegistry::Entry& ServiceRegistry::entry(std::type_index key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    throw PlainException(QStringLiteral("Type %1 is not registered.").arg(typeName(key)));
  }
  return it->second;
}

std::shared_ptr<void> ServiceRegistry::build(std::type_index key) {
  // Copy the builder: it may look up other keys, and the map may change meanwhile.
  const Entry& e = entry(key);
  auto builder = e.builder;
  const Lifetime lifetime = e.lifetime;
  auto instance = builder();
  if (observer_) observer_(key, lifetime);
  return instance;
}

std::shared_ptr<void> ServiceRegistry::resolve(std::type_index key) {
  Entry& e = entry(key);
  switch (e.lifetime) {
    case Lifetime::factory:
      return build(key);
    case Lifetime::eagerSingleton:
      return e.instance;
    case Lifetime::lazySingleton: {
      if (e.instance) return e.instance;
      auto instance = build(key);  // a failed builder leaves the key unbuilt
      // Searched again because the builder may have removed the key, which would leave e dangling.
      // An instance stored meanwhile wins over this one; with the key gone, the new object is
      // returned but not kept.
      auto it = entries_.find(key);
      if (it != entries_.end() && !it->second.instance) it->second.instance = instance;
      return it != entries_.end() ? it->second.instance : instance;
    }
  }
  return nullptr;
}

void ServiceRegistry::unregisterKey(std::type_index key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    throw PlainException(QStringLiteral("Type %1 is not registered.").arg(typeName(key)));
  }
  // Erased before disposal, so the dispose function already sees the key as absent. Factories and
  // unbuilt lazy entries hold no instance to dispose.
  Entry removed = std::move(it->second);
  entries_.erase(it);
  if (removed.instance && removed.dispose) removed.dispose(removed.instance);
}

std::vector<std::type_index> ServiceRegistry::keys() const {
  std::vector<std::type_index> all;
  all.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) all.push_back(key);
  return all;
}

std::optional<ServiceRegistry::Lifetime> ServiceRegistry::lifetimeOf(std::type_index key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second.lifetime;
}

}  // namespace qv
