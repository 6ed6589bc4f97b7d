#pragma once
// Failures: values that describe a failed operation. Repositories return them on
// the left of a Result; state holders show their message or a text per kind.

#include <QString>
#include <expected>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

class Failure {
 public:
  enum class Kind {
    Server,
    Network,
    Cache,
    Validation,
    Auth,
    Unauthorized,  // a kind of Auth
    Forbidden,
    NotFound,
    Timeout,
    Connection,
    Unknown,
  };

  Failure(Kind kind, QString message, std::optional<QString> code = std::nullopt,
          std::optional<Json> errors = std::nullopt)
      : kind_(kind), message_(std::move(message)), code_(std::move(code)), errors_(std::move(errors)) {}

  Kind kind() const { return kind_; }
  const QString& message() const { return message_; }
  const std::optional<QString>& code() const { return code_; }
  // Only validation failures carry the server's per-field errors.
  const std::optional<Json>& errors() const { return errors_; }

  // True when this failure is of `kind` or of a kind derived from it
  // (an Unauthorized failure is an Auth failure).
  bool is(Kind kind) const { return kind_ == kind || (kind == Kind::Auth && kind_ == Kind::Unauthorized); }

  // Same kind, message, code and errors: states holding a failure compare by value.
  bool operator==(const Failure&) const = default;

 private:
  Kind kind_;
  QString message_;
  std::optional<QString> code_;
  std::optional<Json> errors_;
};

// Named constructors, one per failure class.
#define QV_FAILURE(Name)                                                                      \
  inline Failure Name##Failure(QString message, std::optional<QString> code = std::nullopt) { \
    return Failure(Failure::Kind::Name, std::move(message), std::move(code));                 \
  }
QV_FAILURE(Server)
QV_FAILURE(Network)
QV_FAILURE(Cache)
QV_FAILURE(Auth)
QV_FAILURE(Unauthorized)
QV_FAILURE(Forbidden)
QV_FAILURE(NotFound)
QV_FAILURE(Timeout)
QV_FAILURE(Connection)
QV_FAILURE(Unknown)
#undef QV_FAILURE

inline Failure ValidationFailure(QString message, std::optional<Json> errors = std::nullopt,
                                 std::optional<QString> code = std::nullopt) {
  return Failure(Failure::Kind::Validation, std::move(message), std::move(code), std::move(errors));
}

// The either-value of every repository and use case.
template <class T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(Failure f) {
  return std::unexpected<Failure>(std::move(f));
}

}  // namespace qv
