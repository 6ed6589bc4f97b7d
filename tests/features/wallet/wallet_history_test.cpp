/*
 * Drives transaction history from JSON on a loopback server through the data source, repository,
 * use cases and TransactionBloc, and compares short texts of what comes out. HistoryStack wires
 * these layers, while outcome() and describeHistory() turn results and states into those texts.
 * The holder tests send one event at a time through driveHistory(), which waits for the holder to
 * settle and returns the states emitted since the last take. Steps within a test build on the
 * state and the server answers left by the steps before them, so their order matters.
 */
#include "features/wallet/wallet_history_test.h"

#include <QSet>
#include <QTest>

#include "core/error/exceptions.h"
#include "core/errors/plain_exception.h"
#include "features/wallet/data/datasources/transaction_remote_data_source.h"
#include "features/wallet/data/repositories/transaction_repository_impl.h"
#include "features/wallet/presentation/bloc/transaction_bloc.h"
#include "features/wallet/wallet_fixtures.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::wallet;
using backend::Reply;

namespace {

const QString kHistoryPath = TransactionRemoteDataSourceImpl::kPath;

// The currency goes into the description as well as the wallet, so a search for "btc" can match a
// BTC row through either. The description says "Deposit of" whatever the type is, so a WITHDRAW
// row still holds the word "deposit".
Json transactionJson(const std::string& id, const std::string& currency = "USDT", const std::string& type = "DEPOSIT") {
  return Json{{"id", id},
              {"userId", "u1"},
              {"walletId", "w1"},
              {"type", type},
              {"status", "COMPLETED"},
              {"amount", 10},
              {"fee", 0.5},
              {"description", "Deposit of " + currency},
              {"createdAt", "2024-01-02T03:04:05Z"},
              {"updatedAt", "2024-01-02T03:04:06Z"},
              {"wallet", Json{{"currency", currency}, {"type", "spot"}}}};
}

// The ids run from "t" + from upwards: rows(5, 20) gives t20 to t24. Pages built with different
// starts share no id, which lets a test spot a repeated or lost row.
Json rows(int count, int from = 0, const std::string& currency = "USDT") {
  Json list = Json::array();
  for (int i = from; i < from + count; ++i) list.push_back(transactionJson("t" + std::to_string(i), currency));
  return list;
}

// The figures are taken as given and not derived from the rows, so one row can claim a total of
// 41. perPage stays 20 whatever size the request asks for.
Json itemsPage(const Json& items, int page, int totalPages, int totalItems) {
  return Json{{"items", items},
              {"pagination",
               Json{{"totalItems", totalItems}, {"currentPage", page}, {"perPage", 20}, {"totalPages", totalPages}}}};
}

// The repository is built from backend.api and backend.clock, so backend has to be declared before
// it.
struct HistoryStack {
  test::BackendFixture backend;
  std::shared_ptr<TransactionRepositoryImpl> repository = std::make_shared<TransactionRepositoryImpl>(
      std::make_shared<TransactionRemoteDataSourceImpl>(backend.api), backend.clock);

  // Requests still running would use the backend after it is gone, so the stack is held until none
  // is in flight.
  ~HistoryStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  std::shared_ptr<TransactionBloc> bloc() {
    return makeStateHolder<TransactionBloc>(
        TransactionUseCases{std::make_shared<GetTransactionsUseCase>(repository),
                            std::make_shared<GetTransactionDetailsUseCase>(repository),
                            std::make_shared<SearchTransactionsUseCase>(repository)});
  }
  // Answers each page number with its own body.
  void answerPages(QHash<QString, Reply> byPage) {
    // The handler runs after answerPages() has returned, so it keeps its own copy of the map. A
    // page that is not in the map gets an empty 500: answering only page "2" is how a test makes a
    // reload of page 1 fail.
    backend.server.on("GET", kHistoryPath, [byPage](const backend::RecordedRequest& request) {
      return byPage.value(request.query.queryItemValue("page"), Reply::empty(500));
    });
  }
  // Goes through the use case, so argument checks apply before the repository is reached. A
  // failure returns its text at once, as there is no list to read then. The hasMore flag prints as
  // 1 or 0.
  QString outcome(int page, int size) {
    const auto list = test::await(GetTransactionsUseCase(repository).call({page, size}));
    if (!list) return test::failureText(list);
    QStringList ids;
    for (const TransactionEntity& t : list->transactions) ids << t.id;
    return QString("%1 [%2] total %3 page %4 size %5 more %6")
        .arg(list->transactions.size())
        .arg(ids.join(','))
        .arg(list->totalCount)
        .arg(list->currentPage)
        .arg(list->pageSize)
        .arg(list->hasMore);
  }
};

// Up to three rows are shown by id, longer lists only by their count. A text such as "40 rows"
// therefore says nothing of order or duplicates, and tests that care read the ids from the state
// itself.
QString describeHistory(const TransactionState& state) {
  const auto ids = [](const QList<TransactionEntity>& list) {
    return list.size() <= 3 ? [&] {
      QStringList out;
      for (const TransactionEntity& t : list) out << t.id;
      return out.join(',');
    }()
                            : QString("%1 rows").arg(list.size());
  };
  if (std::holds_alternative<TransactionInitial>(state)) return "Initial";
  if (const auto* l = std::get_if<TransactionLoading>(&state)) return "Loading(" + l->message + ")";
  if (const auto* r = std::get_if<TransactionRefreshing>(&state)) return "Refreshing(" + ids(r->transactions) + ")";
  if (const auto* l = std::get_if<TransactionLoaded>(&state))
    return QString("Loaded(%1; total %2 page %3 size %4 more %5)")
        .arg(ids(l->transactions))
        .arg(l->totalCount)
        .arg(l->currentPage)
        .arg(l->pageSize)
        .arg(l->hasMore);
  if (const auto* m = std::get_if<TransactionLoadingMore>(&state))
    return QString("LoadingMore(%1; page %2)").arg(ids(m->transactions)).arg(m->currentPage);
  if (const auto* e = std::get_if<TransactionEmpty>(&state)) return "Empty(" + e->message + ")";
  if (const auto* e = std::get_if<TransactionError>(&state)) return "Error(" + test::failureText(e->failure) + ")";
  if (const auto* d = std::get_if<TransactionDetailsLoaded>(&state)) return "Details(" + d->transaction.id + ")";
  // The one alternative left after the checks above. A state type added to the variant without its
  // own check would make std::get throw std::bad_variant_access here.
  const auto& s = std::get<TransactionSearchResults>(state);
  return QString("Search(%1: %2; page %3 more %4)").arg(s.query, ids(s.transactions)).arg(s.currentPage).arg(s.hasMore);
}

// The wait comes before take(), otherwise states emitted late would be counted to the next event.
// An empty list means that the event changed nothing.
QStringList driveHistory(TransactionBloc& bloc, test::StateRecorder<TransactionBloc>& states, TransactionEvent event) {
  bloc.add(std::move(event));
  states.waitIdle();
  return states.take();
}

}  // namespace

void WalletHistoryTest::pageShapesAndFigures() {
  // The page count is a JSON float here, 2.0 instead of 2. Both shapes reject it, but with
  // different messages: the "items" shape reports a parse failure, the "data" shape an unexpected
  // error.
  Json real = itemsPage(rows(1), 2, 3, 41);
  real["pagination"]["totalPages"] = 2.0;
  Json dataReal = Json{{"data", rows(1)}, {"totalPages", 2.0}};
  // Without paging figures the total is the number of rows, the page 1 and the size 20; a null
  // "pagination" counts as absent. More pages exist while the page is below the page count: 2 of 3
  // gives 1, 3 of 3 gives 0, and 1 of 0 gives 0. An empty object reads as an empty page, whereas a
  // null list under "items" or "data" is a failure.
  const QList<std::pair<Json, QString>> answers = {
      {Json{{"items", rows(2)}}, "2 [t0,t1] total 2 page 1 size 20 more 0"},
      {itemsPage(rows(1), 2, 3, 41), "1 [t0] total 41 page 2 size 20 more 1"},
      {itemsPage(rows(1), 3, 3, 41), "1 [t0] total 41 page 3 size 20 more 0"},
      {itemsPage(rows(1), 1, 0, 1), "1 [t0] total 1 page 1 size 20 more 0"},
      {Json{{"items", rows(1)}, {"pagination", nullptr}}, "1 [t0] total 1 page 1 size 20 more 0"},
      {Json{{"data", rows(2)}, {"totalCount", 30}, {"currentPage", 1}, {"totalPages", 2}},
       "2 [t0,t1] total 30 page 1 size 20 more 1"},
      {Json{{"transactions", rows(1)}}, "1 [t0] total 1 page 1 size 20 more 0"},
      {rows(3), "3 [t0,t1,t2] total 3 page 1 size 20 more 0"},
      {Json::object(), "0 [] total 0 page 1 size 20 more 0"},
      {Json{{"items", nullptr}}, "Server: Failed to parse transaction data: "},
      {Json{{"data", nullptr}}, "Server: An unexpected error occurred: "},
      {real, "Server: Failed to parse transaction data: "},
      {dataReal, "Server: An unexpected error occurred: "},
      {Json("text"), "Server: Invalid response format"},
      {Json(nullptr), "Server: No data received from server"}};
  // Page 1 is requested in every round, so a page 2 or 3 in the expected text can only come from
  // the answer. The comparison is by prefix because the failure texts end in details of the
  // particular error.
  for (const auto& [body, expected] : answers) {
    HistoryStack s;
    s.backend.server.on("GET", kHistoryPath, Reply::json(body));
    const QString outcome = s.outcome(1, 20);
    QVERIFY2(outcome.startsWith(expected), qPrintable(QString::fromStdString(body.dump()) + " -> " + outcome));
    QCOMPARE(s.backend.server.requestsTo(kHistoryPath).last().query.toString(), QString("page=1&perPage=20"));
  }
  HistoryStack s;
  s.backend.server.on("GET", kHistoryPath, Reply::empty(500));
  QCOMPARE(s.outcome(1, 20), QString("Server: An unexpected error occurred: Internal server error"));
}

void WalletHistoryTest::rowsAndMetadata() {
  const auto read = [](const Json& row) { return TransactionModel::fromJson(row); };
  // What a row reads as: its metadata, "none", or "fails" with the model's own message.
  const auto metadataOf = [&](const Json& row) -> QString {
    // Only PlainException is turned into a text; another exception type would escape and end the
    // test. A message without the model's prefix and suffix comes back whole, so the failed
    // comparison shows it.
    try {
      const TransactionModel model = read(row);
      return model.metadata ? QString::fromStdString(model.metadata->dump()) : QString("none");
    } catch (const PlainException& e) {
      const bool framed = e.message().startsWith("Failed to parse TransactionModel from JSON: ") &&
                          e.message().endsWith(". Check logs for null fields.");
      return framed ? QString("fails") : "unframed: " + e.message();
    }
  };
  // Starts from a valid row and changes one key, so a failure can be put down to that key alone.
  const auto withKey = [](const char* key, const Json& value) {
    Json row = transactionJson("t1");
    row[key] = value;
    return row;
  };
  // The fee is required: leaving it out fails the row, just as an amount given as text does.
  Json noFee = transactionJson("t1");
  noFee.erase("fee");
  QCOMPARE(metadataOf(withKey("amount", "10")), QString("fails"));
  QCOMPARE(metadataOf(noFee), QString("fails"));

  // Metadata as text is read as JSON; empty or unreadable text is none; what it
  // holds must be an object.
  const QList<std::pair<Json, QString>> metadata = {{"", "none"},
                                                    {"{\"txHash\":\"0xab\"}", "{\"txHash\":\"0xab\"}"},
                                                    {"not json", "none"},
                                                    {"{\"a\":", "none"},
                                                    {"null", "none"},
                                                    {"[1,2]", "fails"},
                                                    {"\"text\"", "fails"},
                                                    {Json{{"a", 1}}, "{\"a\":1}"},
                                                    {Json::array({1}), "fails"},
                                                    {nullptr, "none"}};
  // Two steps decide the result. The text {"a": cannot be parsed, so it gives none, while [1,2]
  // parses but is no object, so the row fails. JSON null gives none, both as a value and as the
  // text "null".
  for (const auto& [value, expected] : metadata)
    QVERIFY2(metadataOf(withKey("metadata", value)) == expected, value.dump().c_str());
  Json row;

  // A row whose amount is text fails the whole page.
  HistoryStack s;
  // The first row stays valid, which shows that one bad row loses the good ones on the page too.
  Json page = rows(2);
  page[1]["amount"] = "10";
  s.backend.server.on("GET", kHistoryPath, Reply::json(Json{{"items", page}}));
  QVERIFY(
      s.outcome(1, 20).startsWith("Server: Failed to parse transaction data: Exception: Failed to parse "
                                  "TransactionModel from JSON: "));

  // Types and statuses.
  QCOMPARE(parseTransactionType("deposit"), TransactionType::DEPOSIT);
  // Upper and lower case are treated alike, and unknown words do not fail: an unknown type becomes
  // OTHER and an unknown status PENDING.
  QCOMPARE(parseTransactionType("SWAP"), TransactionType::OTHER);
  QCOMPARE(parseTransactionType("eco_transfer"), TransactionType::ECO_TRANSFER);
  QCOMPARE(parseTransactionStatus("Done"), TransactionStatus::PENDING);
  QCOMPARE(parseTransactionStatus("rejected"), TransactionStatus::REJECTED);
  QCOMPARE(transactionTypeText(TransactionType::P2P_TRADE), QString("TransactionType.P2P_TRADE"));
  QCOMPARE(transactionStatusText(TransactionStatus::EXPIRED), QString("TransactionStatus.EXPIRED"));

  // The row's wallet: no ids, balance 0, active, dated at conversion.
  row = transactionJson("t1", "BTC");
  row["wallet"]["type"] = "futures";
  row["type"] = "Withdraw";
  // The conversion takes the time as an argument, so a fixed instant lets the wallet's creation
  // date be compared exactly.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL);
  const TransactionEntity entity = read(row).toEntity(now);
  QCOMPARE(entity.type, TransactionType::WITHDRAW);
  QVERIFY(entity.wallet.has_value());
  QCOMPARE(entity.wallet->type, WalletType::FUTURES);
  QCOMPARE(entity.wallet->currency, QString("BTC"));
  QVERIFY(entity.wallet->id.isEmpty() && entity.wallet->balance == 0 && entity.wallet->status);
  QCOMPARE(entity.wallet->createdAt, now);
  // An unknown wallet type falls back to SPOT and does not fail the row.
  row["wallet"]["type"] = "margin";
  QCOMPARE(read(row).toEntity(now).wallet->type, WalletType::SPOT);

  // Written and read again, a row is the same.
  row = transactionJson("t1");
  // The optional fields are filled so that the round trip covers them as well.
  row["metadata"] = Json{{"k", "v"}};
  row["user"] = Json{{"id", "u1"}};
  const TransactionModel model = read(row);
  QVERIFY(read(model.toJson()) == model);
  // The row read has 11 keys plus metadata and user, 13 in all. The model writes 15, so it also
  // writes keys that the row did not have. A field added to or dropped from toJson() changes this
  // number.
  QCOMPARE(model.toJson().size(), size_t(15));
}

void WalletHistoryTest::requestChecksAndMapping() {
  HistoryStack s;
  s.backend.server.on("GET", kHistoryPath, Reply::json(Json{{"items", rows(1)}}));
  QCOMPARE(s.outcome(0, 20), QString("Validation: Page number must be greater than 0"));
  QCOMPARE(s.outcome(1, 101), QString("Validation: Page size must be between 1 and 100"));
  QCOMPARE(s.outcome(1, 0), QString("Validation: Page size must be between 1 and 100"));
  // None of the three rejected calls reached the server, so the range checks come before the
  // request.
  QCOMPARE(s.backend.server.countTo(kHistoryPath), 0);
  // Both ends of the range are allowed: 100 passes where 101 was refused.
  QVERIFY(s.outcome(1, 100).startsWith("1 [t0]"));
  QCOMPARE(s.backend.server.requestsTo(kHistoryPath).last().query.toString(), QString("page=1&perPage=100"));

  // The plain family maps to its failures.
  class Throwing : public TransactionRemoteDataSource {
   public:
    // Stands in for the remote source and throws what it is given. The callables used here always
    // throw, so co_return is not reached, but it makes each method a coroutine: the exception
    // travels in the task and surfaces where the repository awaits it.
    explicit Throwing(std::function<void()> raise) : raise_(std::move(raise)) {}
    QCoro::Task<TransactionListModel> getTransactions(int, int) override {
      raise_();
      co_return TransactionListModel();
    }
    QCoro::Task<TransactionModel> getTransaction(QString) override {
      raise_();
      co_return TransactionModel();
    }

   private:
    std::function<void()> raise_;
  };
  // Network and server failures keep the thrown text. Authentication and not-found failures
  // replace it with a fixed one, so the "x" must not show up. An exception outside that family
  // ends as Unknown.
  const QList<std::pair<std::function<void()>, QString>> raised = {
      {[] { throw core_error::NetworkException("offline"); }, "Network: offline"},
      {[] { throw core_error::AuthException("x"); }, "Auth: Authentication required"},
      {[] { throw core_error::NotFoundException("x"); }, "NotFound: Transactions not found"},
      {[] { throw core_error::ServerException("boom"); }, "Server: boom"},
      {[] { throw PlainException("odd"); }, "Unknown: An unexpected error occurred: Exception: odd"}};
  for (const auto& [raise, expected] : raised) {
    // Both calls have to give the same text, so the list wording "Transactions not found" also
    // applies to a single transaction.
    TransactionRepositoryImpl repository(std::make_shared<Throwing>(raise));
    QCOMPARE(test::failureText(test::await(repository.getTransactions(1, 20))), expected);
    QCOMPARE(test::failureText(test::await(repository.getTransaction("t1"))), expected);
  }
}

void WalletHistoryTest::detailsAndSearch() {
  HistoryStack s;
  s.backend.server.onPrefix("GET", kHistoryPath + "/", [](const backend::RecordedRequest& request) {
    // Takes everything after the prefix instead of the last segment. The server sees the path
    // decoded, so for the id "t/1" a split at the last slash would leave just "1".
    const QString id = request.path.mid(kHistoryPath.size() + 1);
    if (id == "missing") return Reply::json(Json{{"message", "Not here"}}, 404);
    return Reply::json(Json{{"data", transactionJson(json::toStd(id))}});
  });
  // The id is one path segment: "/" and "?" inside it stay in it.
  QCOMPARE(TransactionRemoteDataSourceImpl::detailsPath("t/1"), QString("/api/finance/transaction/t%2F1"));
  QCOMPARE(TransactionRemoteDataSourceImpl::detailsPath("t?x=1#y"), QString("/api/finance/transaction/t%3Fx%3D1%23y"));
  for (const QString id : {"t/1", "t?x=1#y"}) {
    const auto found = test::await(GetTransactionDetailsUseCase(s.repository).call({id}));
    QVERIFY2(found.has_value(), qPrintable(test::failureText(found)));
    QCOMPARE(found->id, id);
    // The recorded path is decoded, so it ends in the plain id again. The empty query proves that
    // the "?" in "t?x=1#y" did not start one.
    QCOMPARE(s.backend.server.requests().last().path, kHistoryPath + "/" + id);
    QVERIFY(s.backend.server.requests().last().query.isEmpty());
  }
  // A 404 from the server becomes a general server failure here, and the message in its body is
  // carried into the text.
  QCOMPARE(test::failureText(test::await(GetTransactionDetailsUseCase(s.repository).call({"missing"}))),
           QString("Server: An unexpected error occurred: Not here"));

  // A search keeps the page's rows whose id, description, currency or type holds the query.
  Json page = Json::array({transactionJson("a1", "BTC"), transactionJson("a2", "USDT"),
                           transactionJson("a3", "ETH", "WITHDRAW"), transactionJson("xbtc9", "USDT")});
  // Gives a2 a match in its description alone, in mixed case. The query "btc" then finds a1 by
  // currency, a2 by description and xbtc9 by id, and passes over a3.
  page[1]["description"] = "Bought BtC";
  s.backend.server.on("GET", kHistoryPath, Reply::json(itemsPage(page, 1, 2, 8)));
  // The result is read without a check, so this is only for queries that succeed. The more flag is
  // that of the server's page, 1 of 2, however few rows match.
  const auto ids = [&](const QString& query) {
    const auto found = test::await(SearchTransactionsUseCase(s.repository).call({query, 1, 20}));
    QStringList out;
    for (const TransactionEntity& t : found->transactions) out << t.id;
    return out.join(',') + QString(" more %1").arg(found->hasMore);
  };
  QCOMPARE(ids("btc"), QString("a1,a2,xbtc9 more 1"));
  // The type is the one field of a3 that holds this word, as its description still says "Deposit
  // of ETH".
  QCOMPARE(ids("withdraw"), QString("a3 more 1"));
  QCOMPARE(ids(""), QString("a1,a2,a3,xbtc9 more 1"));
  QCOMPARE(test::failureText(test::await(SearchTransactionsUseCase(s.repository).call({"btc", 0, 20}))),
           QString("Validation: Page number must be greater than 0"));
}

void WalletHistoryTest::holderLoadsAndAppends() {
  HistoryStack s;
  s.answerPages(
      {{"1", Reply::json(itemsPage(rows(20), 1, 2, 25))}, {"2", Reply::json(itemsPage(rows(5, 20), 2, 2, 25))}});
  auto bloc = s.bloc();
  test::StateRecorder<TransactionBloc> states(*bloc, describeHistory);
  // Nothing is loaded yet, so there is no page to continue from and no state is emitted.
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}), QStringList());
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadRequested{}),
           QStringList({"Loading(Loading transactions...)", "Loaded(20 rows; total 25 page 1 size 20 more 1)"}));
  QCOMPARE(s.backend.server.requestsTo(kHistoryPath).last().query.toString(), QString("page=1&perPage=20"));
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}),
           QStringList({"LoadingMore(20 rows; page 1)", "Loaded(25 rows; total 25 page 2 size 20 more 0)"}));
  QCOMPARE(s.backend.server.requestsTo(kHistoryPath).last().query.toString(), QString("page=2&perPage=20"));
  // The state's text shows only "25 rows". The last id proves that page 2 was added after page 1,
  // as rows(5, 20) ends at t24.
  QCOMPARE(std::get<TransactionLoaded>(bloc->state()).transactions.last().id, QString("t24"));
  // No more pages: nothing to do.
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}), QStringList());

  // Each of the answer's shapes shows its rows.
  for (const Json& body :
       {Json{{"items", rows(2)}}, Json{{"data", rows(2)}}, Json{{"transactions", rows(2)}}, rows(2)}) {
    // Replaces the previous answer for the path, and the retry then loads page 1 in the new shape.
    s.backend.server.on("GET", kHistoryPath, Reply::json(body));
    QCOMPARE(driveHistory(*bloc, states, TransactionRetryRequested{}).last(),
             QString("Loaded(t0,t1; total 2 page 1 size 20 more 0)"));
    driveHistory(*bloc, states, TransactionLoadRequested{.page = 1, .pageSize = 20, .isRefresh = false});
    states.take();
    // An empty answer between two shapes takes the rows away, so the next shape has to deliver t0
    // and t1 itself instead of passing on those left over.
    s.backend.server.on("GET", kHistoryPath, Reply::json(Json::object()));
    driveHistory(*bloc, states, TransactionRetryRequested{});
  }
  // A page without rows shows as Empty, not as Loaded with a count of 0.
  s.backend.server.on("GET", kHistoryPath, Reply::json(Json{{"items", Json::array()}}));
  QCOMPARE(driveHistory(*bloc, states, TransactionRetryRequested{}).last(), QString("Empty(No transactions found)"));
}

void WalletHistoryTest::holderRefreshesAndFails() {
  HistoryStack s;
  s.answerPages(
      {{"1", Reply::json(itemsPage(rows(20), 1, 3, 60))}, {"2", Reply::json(itemsPage(rows(20, 20), 2, 3, 60))}});
  auto bloc = s.bloc();
  test::StateRecorder<TransactionBloc> states(*bloc, describeHistory);
  driveHistory(*bloc, states, TransactionLoadRequested{});
  driveHistory(*bloc, states, TransactionLoadMoreRequested{});
  // A copy taken before the failures. Comparing whole states later also covers the rows that the
  // text shortens to "40 rows".
  const TransactionState shown = bloc->state();
  QCOMPARE(describeHistory(shown), QString("Loaded(40 rows; total 60 page 2 size 20 more 1)"));

  // A failed refresh brings back what was shown, load-more included.
  s.backend.server.on("GET", kHistoryPath, Reply::empty(500));
  // The rows stay visible during the refresh, and the failure ends in the earlier state with page
  // 2 and all 40 rows, not in an error.
  QCOMPARE(driveHistory(*bloc, states, TransactionRefreshRequested{}),
           QStringList({"Refreshing(40 rows)", "Loaded(40 rows; total 60 page 2 size 20 more 1)"}));
  QVERIFY(bloc->state() == shown);
  // A failed next page keeps the rows, without an error.
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}),
           QStringList({"LoadingMore(40 rows; page 2)", "Loaded(40 rows; total 60 page 2 size 20 more 1)"}));
  // The paging kept after the failed refresh goes on where it stood: page 3
  // follows the 40 rows shown, with no row twice and none missing.
  s.answerPages({{"3", Reply::json(itemsPage(rows(20, 40), 3, 3, 60))}});
  // Only page 3 has an answer now. Had the failed attempt moved the page on, or the refresh set it
  // back, the request would ask for another page, get a 500 and leave 40 rows.
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}),
           QStringList({"LoadingMore(40 rows; page 2)", "Loaded(60 rows; total 60 page 3 size 20 more 0)"}));
  QCOMPARE(s.backend.server.requestsTo(kHistoryPath).last().query.toString(), QString("page=3&perPage=20"));
  QStringList seen;
  for (const TransactionEntity& t : std::get<TransactionLoaded>(bloc->state()).transactions) seen << t.id;
  QCOMPARE(seen.first() + ".." + seen.last(), QString("t0..t59"));
  // A set drops duplicates, so 60 distinct ids among the 60 rows, from t0 to t59, mean that the
  // three pages of 20 joined without overlap or gap.
  QCOMPARE(QSet<QString>(seen.cbegin(), seen.cend()).size(), 60);

  // A first load that fails shows the failure; a refresh from there loads afresh.
  QCOMPARE(driveHistory(*bloc, states, TransactionRetryRequested{}),
           QStringList({"Loading(Loading transactions...)",
                        "Error(Server: An unexpected error occurred: Internal server error)"}));
  // Until now only page 3 was answered, which is why the retry for page 1 failed. From the error
  // state a refresh has no rows to keep, so it passes through Loading and not Refreshing.
  s.answerPages({{"1", Reply::json(itemsPage(rows(2), 1, 1, 2))}});
  QCOMPARE(driveHistory(*bloc, states, TransactionRefreshRequested{}),
           QStringList({"Loading(Loading transactions...)", "Loaded(t0,t1; total 2 page 1 size 20 more 0)"}));
  // A refresh that succeeds replaces the rows.
  s.answerPages({{"1", Reply::json(itemsPage(rows(1, 7), 1, 1, 1))}});
  // The new page holds t7 alone, so t0 or t1 in the result would mean that the refresh had
  // appended instead of replaced.
  QCOMPARE(driveHistory(*bloc, states, TransactionRefreshRequested{}),
           QStringList({"Refreshing(t0,t1)", "Loaded(t7; total 1 page 1 size 20 more 0)"}));
}

void WalletHistoryTest::holderDetailsSearchAndFilter() {
  HistoryStack s;
  // The currency of a3 is in lower case on purpose: a search or filter for BTC has to keep it
  // beside a1 and drop a2.
  Json page = Json::array(
      {transactionJson("a1", "BTC"), transactionJson("a2", "USDT"), transactionJson("a3", "btc", "WITHDRAW")});
  page[2]["status"] = "FAILED";
  // Kept in a variable because the answers are set several times below. Of its rows b1 fits BTC
  // and b2 does not, so appending shows whether the search or filter also covers later pages.
  const Reply secondPage =
      Reply::json(itemsPage(Json::array({transactionJson("b1", "BTC"), transactionJson("b2", "USDT")}), 2, 2, 6));
  s.answerPages({{"1", Reply::json(itemsPage(page, 1, 2, 6))}, {"2", secondPage}});
  s.backend.server.onPrefix("GET", kHistoryPath + "/", [](const backend::RecordedRequest& request) {
    // The row comes bare here, without the "data" wrapper that the details test uses; both shapes
    // are read.
    return Reply::json(transactionJson(json::toStd(request.path.section('/', -1))));
  });
  auto bloc = s.bloc();
  test::StateRecorder<TransactionBloc> states(*bloc, describeHistory);
  driveHistory(*bloc, states, TransactionLoadRequested{});

  QCOMPARE(driveHistory(*bloc, states, TransactionSearchRequested{"btc"}),
           QStringList({"Loading(Loading transactions...)", "Search(btc: a1,a3; page 1 more 1)"}));
  QCOMPARE(bloc->searchQuery(), std::optional<QString>("btc"));
  // The next search page goes straight to the longer result, with no loading state in between.
  // Page 2 of 2 is the last, so a further request emits nothing.
  QCOMPARE(driveHistory(*bloc, states, TransactionSearchMoreRequested{}),
           QStringList({"Search(btc: a1,a3,b1; page 2 more 0)"}));
  QCOMPARE(driveHistory(*bloc, states, TransactionSearchMoreRequested{}), QStringList());
  QCOMPARE(driveHistory(*bloc, states, TransactionSearchCleared{}).last(),
           QString("Loaded(a1,a2,a3; total 6 page 1 size 20 more 1)"));
  QCOMPARE(bloc->searchQuery(), std::nullopt);

  // Only the id is set, which is enough: the details are fetched by it and not taken from the
  // entity passed in.
  TransactionEntity chosen;
  chosen.id = "a2";
  QCOMPARE(driveHistory(*bloc, states, TransactionDetailsRequested{chosen}),
           QStringList({"Loading(Loading transactions...)", "Details(a2)"}));

  // The server here ignores filters and sends all three rows, so the holder drops a2 itself.
  // Total, page and more flag remain the server's: 2 rows are shown beside a total of 6.
  const TransactionFilter btc{.currency = "BTC"};
  QCOMPARE(driveHistory(*bloc, states, TransactionFilterApplied{btc}).last(),
           QString("Loaded(a1,a3; total 6 page 1 size 20 more 1)"));
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}).last(),
           QString("Loaded(a1,a3,b1; total 6 page 2 size 20 more 0)"));
  // Applying the filter again starts over at page 1, which sets up the failed refresh below with a
  // next page still to load.
  driveHistory(*bloc, states, TransactionFilterApplied{btc});
  // A refresh that fails brings the filtered rows back with their filter, so
  // the next page appends only the rows the filter keeps.
  s.answerPages({{"2", secondPage}});
  // Page 1 has no answer now, so the refresh gets a 500, while page 2 is still there for the load
  // that follows.
  QCOMPARE(driveHistory(*bloc, states, TransactionRefreshRequested{}),
           QStringList({"Refreshing(a1,a3)", "Loaded(a1,a3; total 6 page 1 size 20 more 1)"}));
  QCOMPARE(bloc->filter(), std::optional(btc));
  QCOMPARE(driveHistory(*bloc, states, TransactionLoadMoreRequested{}).last(),
           QString("Loaded(a1,a3,b1; total 6 page 2 size 20 more 0)"));
  // Applying a filter loads page 1 again, so its answer has to be back before the next step.
  s.answerPages({{"1", Reply::json(itemsPage(page, 1, 2, 6))}, {"2", secondPage}});
  QCOMPARE(driveHistory(*bloc, states, TransactionFilterApplied{{.status = TransactionStatus::FAILED}}).last(),
           QString("Loaded(a3; total 6 page 1 size 20 more 1)"));
  // No row of the page is a BONUS, so the state is Empty even though the server reports 6 rows and
  // a second page.
  QCOMPARE(driveHistory(*bloc, states, TransactionFilterApplied{{.type = TransactionType::BONUS}}).last(),
           QString("Empty(No transactions found)"));
  // Clearing works from the Empty state too and brings back the three unfiltered rows of page 1,
  // with no filter left set.
  QCOMPARE(driveHistory(*bloc, states, TransactionFilterCleared{}).last(),
           QString("Loaded(a1,a2,a3; total 6 page 1 size 20 more 1)"));
  QCOMPARE(bloc->filter(), std::nullopt);
}
