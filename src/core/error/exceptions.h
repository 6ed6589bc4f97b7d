#pragma once
// A second, plain exception family used only by the exchange transaction
// history layer. Same names as the main family, distinct types: a handler for
// one family never catches the other.

#include <QString>
#include <exception>
#include <string>

namespace qv::core_error {

// Each is a direct exception type of its own; they do not share a catchable base
// with each other beyond std::exception on purpose.
#define QV_PLAIN_EXCEPTION(Name)                                                                    \
  class Name : public std::exception {                                                              \
   public:                                                                                          \
    explicit Name(QString message) : message_(std::move(message)), what_(message_.toStdString()) {} \
    const QString& message() const noexcept { return message_; }                                    \
    const char* what() const noexcept override { return what_.c_str(); }                            \
                                                                                                    \
   private:                                                                                         \
    QString message_;                                                                               \
    std::string what_;                                                                              \
  };

QV_PLAIN_EXCEPTION(AuthException)
QV_PLAIN_EXCEPTION(NotFoundException)
QV_PLAIN_EXCEPTION(NetworkException)
QV_PLAIN_EXCEPTION(ServerException)

#undef QV_PLAIN_EXCEPTION

}  // namespace qv::core_error
