#include "core/errors_test.h"

#include <QTest>

#include "core/error/exceptions.h"
#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/failures.h"
#include "core/errors/plain_exception.h"
#include "core/network/network_info.h"
#include "core/usecases/usecase.h"
#include "support/test_support.h"

using namespace qv;

void ErrorsTest::baseHandlersCatchSubclasses() {
  auto caughtAs = [](auto thrower) -> QString {
    try {
      thrower();
    } catch (const AuthException& e) {
      return "auth:" + e.message();
    } catch (const NetworkException& e) {
      return "network:" + e.message();
    } catch (const AppException& e) {
      return "app:" + e.message();
    }
    return "none";
  };
  QCOMPARE(caughtAs([] { throw UnauthorizedException("u"); }), QStringLiteral("auth:u"));
  QCOMPARE(caughtAs([] { throw TimeoutException("t"); }), QStringLiteral("network:t"));
  QCOMPARE(caughtAs([] { throw ConnectionException("c"); }), QStringLiteral("network:c"));
  QCOMPARE(caughtAs([] { throw FormatException("f"); }), QStringLiteral("app:f"));
  ServerException s("boom", QStringLiteral("E1"));
  QCOMPARE(s.code(), std::optional<QString>(QStringLiteral("E1")));
  QVERIFY(!NotFoundException("x").code().has_value());
}

void ErrorsTest::familiesAreDistinct() {
  bool mainCaught = false;
  bool plainCaught = false;
  try {
    try {
      throw core_error::AuthException("plain");
    } catch (const AppException&) {
      mainCaught = true;
    }
  } catch (const core_error::AuthException& e) {
    plainCaught = e.message() == "plain";
  }
  QVERIFY(!mainCaught);
  QVERIFY(plainCaught);
}

void ErrorsTest::validationCarriesErrors() {
  const Json errors = Json::parse(R"({"email": ["taken"]})");
  try {
    throw ValidationException("Validation failed", errors);
  } catch (const AppException& e) {
    auto* v = dynamic_cast<const ValidationException*>(&e);
    QVERIFY(v);
    QCOMPARE(v->errors()->dump(), errors.dump());
    const Failure f = ValidationFailure(v->message(), v->errors());
    QVERIFY(f.is(Failure::Kind::Validation));
    QCOMPARE(f.errors()->at("email").at(0).get<std::string>(), std::string("taken"));
  }
}

void ErrorsTest::failureKinds() {
  const Failure unauthorized = UnauthorizedFailure("no");
  QVERIFY(unauthorized.is(Failure::Kind::Auth));
  QVERIFY(unauthorized.is(Failure::Kind::Unauthorized));
  QVERIFY(!AuthFailure("x").is(Failure::Kind::Unauthorized));
  QVERIFY(!ServerFailure("x").is(Failure::Kind::Auth));
  Result<int> r = fail(NotFoundFailure("missing", QStringLiteral("404")));
  QVERIFY(!r);
  QCOMPARE(r.error().message(), QStringLiteral("missing"));
  QCOMPARE(*r.error().code(), QStringLiteral("404"));
  Result<int> ok = 5;
  QCOMPARE(ok.value_or(0), 5);
}

void ErrorsTest::noParamsAreEqual() {
  QVERIFY(NoParams{} == NoParams{});
}

void ErrorsTest::networkInfoAlwaysConnected() {
  NetworkInfoImpl info;
  QVERIFY(test::await(info.isConnected()));
}

void ErrorsTest::textForms() {
  QCOMPARE(exceptionText(FormatException("Unexpected response format")),
           QStringLiteral("FormatException: Unexpected response format"));
  QCOMPARE(exceptionText(UnauthorizedException("No")), QStringLiteral("UnauthorizedException: No"));
  QCOMPARE(exceptionText(TimeoutException("Slow")), QStringLiteral("TimeoutException: Slow"));
  QCOMPARE(exceptionText(PlainException("Failed to get profile")), QStringLiteral("Exception: Failed to get profile"));
  QCOMPARE(exceptionText(std::runtime_error("boom")), QStringLiteral("boom"));
}
