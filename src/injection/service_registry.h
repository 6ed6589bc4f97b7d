#pragma once
// The one registry through which services, data sources, repositories, use cases
// and state holders obtain their collaborators. Keys are exact C++ types.
//
//   registry.registerLazySingleton<AuthRepository>([&r] {
//     return std::make_shared<AuthRepositoryImpl>(r.get<AuthRemoteDataSource>());
//   });
//   auto repo = registry.get<AuthRepository>();

#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/errors/plain_exception.h"

namespace qv {

class ServiceRegistry {
 public:
  enum class Lifetime { factory, eagerSingleton, lazySingleton };

  template <class T>
  using Builder = std::function<std::shared_ptr<T>()>;
  template <class T>
  using Dispose = std::function<void(T&)>;

  // The process-wide registry.
  static ServiceRegistry& instance();

  // A new object at every lookup; the asker owns it.
  template <class T>
  void registerFactory(Builder<T> builder) {
    add<T>(Lifetime::factory, std::move(builder), {});
  }
  // Built now, by running the builder once.
  template <class T>
  void registerEagerSingleton(Builder<T> builder, Dispose<T> dispose = {}) {
    add<T>(Lifetime::eagerSingleton, std::move(builder), std::move(dispose));
    entry(key<T>()).instance = build(key<T>());
  }
  // Takes the key over from an earlier registration: the earlier one is removed
  // first (a built instance is handed to its dispose function), then the new
  // instance is built.
  template <class T>
  void replaceEagerSingleton(Builder<T> builder, Dispose<T> dispose = {}) {
    if (isRegistered<T>()) unregister<T>();
    registerEagerSingleton<T>(std::move(builder), std::move(dispose));
  }
  // Built by the first lookup and kept for the run.
  template <class T>
  void registerLazySingleton(Builder<T> builder, Dispose<T> dispose = {}) {
    add<T>(Lifetime::lazySingleton, std::move(builder), std::move(dispose));
  }

  template <class T>
  std::shared_ptr<T> get() {
    return std::static_pointer_cast<T>(resolve(key<T>()));
  }
  // None when the key is not registered.
  template <class T>
  std::shared_ptr<T> getIfRegistered() {
    return isRegistered<T>() ? get<T>() : nullptr;
  }
  template <class T>
  bool isRegistered() const {
    return entries_.contains(key<T>());
  }
  // Removes the registration; a built single instance is handed to its dispose function.
  template <class T>
  void unregister() {
    unregisterKey(key<T>());
  }
  std::optional<Lifetime> lifetimeOf(std::type_index key) const;
  // Every registered key, in no particular order.
  std::vector<std::type_index> keys() const;
  // The lookup of a key known only at run time (tests walking keys()).
  std::shared_ptr<void> getByKey(std::type_index key) { return resolve(key); }

  // Told of every object a builder made, after it was made: eager instances at
  // registration, lazy ones at their first lookup, factory products at each.
  using BuildObserver = std::function<void(std::type_index key, Lifetime lifetime)>;
  void setBuildObserver(BuildObserver observer) { observer_ = std::move(observer); }

  // Removes every registration without running any dispose function.
  void reset() { entries_.clear(); }
  bool isEmpty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  static QString typeName(std::type_index key);

 private:
  struct Entry {
    Lifetime lifetime;
    std::function<std::shared_ptr<void>()> builder;
    std::function<void(const std::shared_ptr<void>&)> dispose;
    std::shared_ptr<void> instance;
  };

  template <class T>
  static std::type_index key() {
    return std::type_index(typeid(T));
  }

  template <class T>
  void add(Lifetime lifetime, Builder<T> builder, Dispose<T> dispose) {
    Entry e;
    e.lifetime = lifetime;
    e.builder = [b = std::move(builder)]() -> std::shared_ptr<void> { return b(); };
    if (dispose) {
      e.dispose = [d = std::move(dispose)](const std::shared_ptr<void>& p) { d(*static_cast<T*>(p.get())); };
    }
    insert(key<T>(), std::move(e));
  }

  void insert(std::type_index key, Entry entry);
  Entry& entry(std::type_index key);
  std::shared_ptr<void> build(std::type_index key);
  std::shared_ptr<void> resolve(std::type_index key);
  void unregisterKey(std::type_index key);

  std::unordered_map<std::type_index, Entry> entries_;
  BuildObserver observer_;
};

// Shorthand for the process-wide registry.
inline ServiceRegistry& registry() {
  return ServiceRegistry::instance();
}

}  // namespace qv
