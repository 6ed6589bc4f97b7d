/*
 * Checks the path of an error from a thrown exception to the Failure a caller receives. The first
 * slots cover the exception families, the failure kinds and their texts. A table then runs each
 * sample error through the repository mappings, and the last slots check repoCall with its network
 * gate and the cache step wrappers. The helpers between the slots turn the names in the table into
 * live exceptions and mappings, since a table row holds plain values.
 */
#include "core/errors_test.h"

#include <QTest>

#include "core/error/exceptions.h"
#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/failures.h"
#include "core/errors/plain_exception.h"
#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "core/storage/cache_step.h"
#include "core/usecases/usecase.h"
#include "support/switchable_network_info.h"
#include "support/test_support.h"

using namespace qv;

void ErrorsTest::baseHandlersCatchSubclasses() {
  // Reports which handler took the exception. The two family handlers must stand before the one
  // for AppException, their common base, or that one would take everything.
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
  // FormatException belongs to neither the auth nor the network family, so it falls through to the
  // base handler.
  QCOMPARE(caughtAs([] { throw FormatException("f"); }), QStringLiteral("app:f"));
  ServerException s("boom", QStringLiteral("E1"));
  QCOMPARE(s.code(), std::optional<QString>(QStringLiteral("E1")));
  QVERIFY(!NotFoundException("x").code().has_value());
}

void ErrorsTest::familiesAreDistinct() {
  bool mainCaught = false;
  bool plainCaught = false;
  try {
    // The inner handler takes just the AppException family. An exception of the core_error family
    // must pass it and reach the outer handler, although both families have a class named
    // AuthException.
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
    // The exception is caught by reference, so the object keeps its own type and the cast can
    // reach the errors that the base does not offer.
    auto* v = dynamic_cast<const ValidationException*>(&e);
    QVERIFY(v);
    QCOMPARE(v->errors()->dump(), errors.dump());
    // Held as a plain Failure, it still knows its kind and its errors, so callers need no cast on
    // this side.
    const Failure f = ValidationFailure(v->message(), v->errors());
    QVERIFY(f.is(Failure::Kind::Validation));
    QCOMPARE(f.errors()->at("email").at(0).get<std::string>(), std::string("taken"));
  }
}

void ErrorsTest::failureKinds() {
  const Failure unauthorized = UnauthorizedFailure("no");
  QVERIFY(unauthorized.is(Failure::Kind::Auth));
  // Kinds nest one way: an unauthorized failure is also an auth failure, but an auth failure is
  // not an unauthorized one.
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
  // The text form is the class name, a colon and the message.
  QCOMPARE(exceptionText(FormatException("Unexpected response format")),
           QStringLiteral("FormatException: Unexpected response format"));
  QCOMPARE(exceptionText(UnauthorizedException("No")), QStringLiteral("UnauthorizedException: No"));
  QCOMPARE(exceptionText(TimeoutException("Slow")), QStringLiteral("TimeoutException: Slow"));
  // PlainException is written as "Exception", not under its own class name, and a standard
  // exception gives its bare what() text.
  QCOMPARE(exceptionText(PlainException("Failed to get profile")), QStringLiteral("Exception: Failed to get profile"));
  QCOMPARE(exceptionText(std::runtime_error("boom")), QStringLiteral("boom"));
}

namespace {

// Turns an error name from the table into a live exception by throwing it and keeping the pointer,
// which preserves its real type for the mapping. A name that matches nothing throws nothing and
// gives a null pointer.
std::exception_ptr thrown(const QString& kind) {
  try {
    // The code E500 is set so that the test can see the mapping leave it out of the failure.
    if (kind == "ServerException") throw ServerException("boom", QStringLiteral("E500"));
    if (kind == "TimeoutException") throw TimeoutException("Connection timeout");
    if (kind == "UnauthorizedException") throw UnauthorizedException("Unauthorized access");
    if (kind == "plain ServerException") throw core_error::ServerException("plain boom");
    if (kind == "TypeError") throw json::TypeError("type error: \"id\" holds string, expected integer");
    if (kind == "PlainException") throw PlainException("Failed to load");
    if (kind == "FormatException") throw FormatException("Response too large");
    if (kind == "NotAvailableException") throw NotAvailableException("Get offer stats");
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

FailureMapping mappingNamed(const QString& name) {
  if (name == "server-network-unknown") return FailureMapping::serverNetworkUnknown();
  if (name == "server-unknown") return FailureMapping::serverUnknown();
  if (name == "server-only") return FailureMapping::serverOnly();
  if (name == "unknown") return FailureMapping::unknown();
  // The table's "prefixed" gets here by matching none of the names above, and so would a misspelt
  // mapping name.
  return FailureMapping::unknown("Failed: ");
}

}  // namespace

// Builds 39 rows: seven errors under five mappings each, and four rows for the not-available case.
void ErrorsTest::repositoryMappings_data() {
  QTest::addColumn<QString>("mapping");
  QTest::addColumn<QString>("error");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  // Kinds travel as int, which the table can hold and print as it is.
  const int server = int(Failure::Kind::Server), network = int(Failure::Kind::Network),
            unknown = int(Failure::Kind::Unknown);
  const QString typeText = "type error: \"id\" holds string, expected integer";
  // error, then the kind under server-network-unknown, server-unknown, server-only
  // and unknown (whose message comes after the prefix), and the message.
  struct Row {
    const char* error;
    int kinds[3];
    QString message;
  };
  // Read across a row to compare mappings: a time-out is a network failure under the first,
  // unknown under the second and a server failure under the third. The plain ServerException is of
  // the other family, so the first two mappings do not take it for a server error. PlainException
  // keeps "Exception: " before its message, while FormatException arrives without a name.
  const Row rows[] = {
      {"ServerException", {server, server, server}, "boom"},
      {"TimeoutException", {network, unknown, server}, "Connection timeout"},
      {"UnauthorizedException", {unknown, unknown, server}, "Unauthorized access"},
      {"plain ServerException", {unknown, unknown, server}, "plain boom"},
      {"TypeError", {unknown, unknown, server}, typeText},
      {"PlainException", {unknown, unknown, server}, "Exception: Failed to load"},
      {"FormatException", {unknown, unknown, server}, "Response too large"},
  };
  const char* mappings[] = {"server-network-unknown", "server-unknown", "server-only"};
  for (const Row& row : rows) {
    for (int m = 0; m < 3; ++m) {
      QTest::newRow(qPrintable(QString("%1 / %2").arg(mappings[m], row.error)))
          << mappings[m] << row.error << row.kinds[m] << row.message;
    }
    // The unknown mapping gives the same kind for each of these errors, so the kinds array has no
    // column for it.
    QTest::newRow(qPrintable(QString("unknown / %1").arg(row.error)))
        << "unknown" << row.error << unknown << row.message;
    QTest::newRow(qPrintable(QString("unknown with prefix / %1").arg(row.error)))
        << "prefixed" << row.error << unknown << "Failed: " + row.message;
  }
  // Not available passes every mapping unchanged, without a prefix.
  for (const char* m : {"server-network-unknown", "server-unknown", "server-only", "prefixed"}) {
    QTest::newRow(qPrintable(QString("%1 / not available").arg(m)))
        << m << "NotAvailableException" << unknown
        << "Get offer stats is not available: the backend call is not defined";
  }
}

void ErrorsTest::repositoryMappings() {
  QFETCH(QString, mapping);
  QFETCH(QString, error);
  QFETCH(int, kind);
  QFETCH(QString, message);
  // The mapping receives the stored exception and has to find its type from the pointer alone, as
  // a repository does inside a catch-all handler.
  const Failure failure = mappingNamed(mapping).map(thrown(error));
  QCOMPARE(int(failure.kind()), kind);
  QCOMPARE(failure.message(), message);
  QVERIFY(!failure.code().has_value());  // failures here carry the message only
}

void ErrorsTest::repoCallGateAndNotAvailable() {
  auto network = std::make_shared<test::SwitchableNetworkInfo>();
  int calls = 0;
  // Counts its runs, so the test can tell a refused call from one that ran and had its result
  // dropped.
  std::function<QCoro::Task<int>()> call = [&calls]() -> QCoro::Task<int> {
    ++calls;
    co_return 42;
  };
  auto mapping = FailureMapping::serverNetworkUnknown();
  // Without a network argument there is no gate, and the call simply runs; with a connected
  // network it runs too, which makes the two calls counted below.
  QCOMPARE(test::await(repoCall<int>(mapping, call)), Result<int>(42));
  QCOMPARE(test::await(repoCall<int>(mapping, call, {network.get()})), Result<int>(42));
  network->connected = false;
  QCOMPARE(test::await(repoCall<int>(mapping, call, {network.get()})),
           Result<int>(fail(NetworkFailure("No internet connection"))));
  QCOMPARE(calls, 2);  // offline: not called
  // The second value of the options replaces the default offline message.
  QCOMPARE(test::await(repoCall<int>(mapping, call, {network.get(), "Offline"})),
           Result<int>(fail(NetworkFailure("Offline"))));

  // The co_return is never reached, but it makes the lambda a coroutine. The exception is then
  // kept in the task and thrown where the task is awaited, not where the lambda is called.
  std::function<QCoro::Task<void>()> unavailable = []() -> QCoro::Task<void> {
    throw NotAvailableException("Dispute trade");
    co_return;
  };
  const auto result = test::await(repoCall<void>(FailureMapping::serverOnly(), unavailable));
  QVERIFY(!result.has_value());
  QCOMPARE(result.error(), notAvailableFailure("Dispute trade"));
  QCOMPARE(result.error().message(), QStringLiteral("Dispute trade is not available: the backend call is not defined"));
  QVERIFY(result.error().is(Failure::Kind::Unknown));
}

void ErrorsTest::cacheStepsNest() {
  auto failingStamp = [] {
    asCacheStep("Failed to set cache timestamp: ", [] { throw std::runtime_error("disk full"); });
  };
  try {
    // Each layer puts its own prefix before the message of the layer below, without a class name
    // between them. The result reads from the outer step to the cause: offers, then timestamp,
    // then "disk full".
    asCacheStep("Failed to cache offers: ", failingStamp);
    // Reached only if nothing was thrown; without it the test would pass when the wrapper swallows
    // the error.
    QFAIL("the failure was lost");
  } catch (const CacheException& e) {
    QCOMPARE(e.message(), QStringLiteral("Failed to cache offers: Failed to set cache timestamp: disk full"));
  }
  // On success the wrapper hands back what the step returned.
  QCOMPARE(asCacheStep("Failed: ", [] { return 5; }), 5);
  // A not-available source passes the wrapper unchanged.
  QVERIFY_THROWS_EXCEPTION(NotAvailableException, asCacheStep("Failed: ", [] { throw NotAvailableException("X"); }));
  std::function<QCoro::Task<int>()> step = []() -> QCoro::Task<int> {
    throw PlainException("gone");
    co_return 1;
  };
  try {
    test::await(asCacheStepAsync<int>("Failed to read: ", step));
    QFAIL("the failure was lost");
  } catch (const CacheException& e) {
    // The cause goes in by its text form, so a PlainException brings "Exception: " along, while
    // the runtime_error above gave its bare message.
    QCOMPARE(e.message(), QStringLiteral("Failed to read: Exception: gone"));
  }
}
