/*
 * Checks the blog data layer from the HTTP request up to the service registry. Most tests are
 * tables: a row holds a server answer and the expected result as text, and blogCallOutcome() turns
 * either the returned value or the exception into such a text. The remote data source reports
 * failures as exceptions, while the author service above it turns the same failures into "no
 * author". The last test looks the blog services up through a registry wired to the loopback
 * client.
 */
#include "features/blog/blog_data_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "features/auth/backend_fixture.h"
#include "features/blog/blog_fixtures.h"
#include "features/blog/blog_registrations.h"
#include "features/blog/data/datasources/blog_remote_data_source.h"
#include "features/blog/data/services/blog_author_service.h"
#include "features/blog/presentation/blog_bloc.h"
#include "injection/service_registry.h"

using namespace qv;
using backend::Reply;

namespace {

// "ok: <what>", "Server: <message>" for a ServerException, "<kind>: <message>" otherwise.
template <class T>
QString blogCallOutcome(QCoro::Task<T>&& task, const std::function<QString(const T&)>& describe) {
  // AppException is caught last, so the two specific types keep their own prefixes. Exceptions of
  // other types are not caught here and leave the function.
  try {
    // The task is moved into await(), so each task can be used for a single outcome.
    return "ok: " + describe(test::await(std::move(task)));
  } catch (const ServerException& e) {
    return "Server: " + e.message();
  } catch (const FormatException& e) {
    return "Format: " + e.message();
  } catch (const AppException& e) {
    return "App: " + e.message();
  }
}

template <class Model>
QString blogItemIds(const QList<Model>& items) {
  // An empty list gives an empty text, so a successful answer without items reads "ok: " with
  // nothing behind it.
  QStringList ids;
  for (const auto& item : items) ids << item.id;
  return ids.join(',');
}

}  // namespace

void BlogDataTest::requestsGoToTheBlogPathsWithSessionHeaders() {
  test::BlogStack stack;
  stack.backend.server.on("GET", test::kBlogAuthorPath, Reply::json(Json{{"id", "a1"}, {"status", "APPROVED"}}));
  stack.backend.server.on("GET", test::kBlogPostsPath, Reply::json(Json{{"data", Json::array()}}));
  stack.backend.server.on("GET", test::kBlogCategoriesPath, Reply::json(Json::array()));
  stack.backend.server.on("GET", test::kBlogTagsPath, Reply::json(Json::array()));
  stack.backend.server.on("GET", test::kBlogTopAuthorsPath, Reply::json(Json::array()));
  // The calls are awaited one after another, so the server records the requests in the order
  // compared below.
  test::await(stack.remote->getCurrentUserAuthor());
  test::await(stack.remote->getPosts(3));
  test::await(stack.remote->getCategories());
  test::await(stack.remote->getTags());
  test::await(stack.remote->getTopAuthors());
  QStringList sent;
  for (const auto& r : stack.backend.server.requests()) {
    // The "?" is added just for requests with a query, so a stray parameter on another path would
    // show in the comparison.
    sent << r.method + " " + r.path + (r.query.isEmpty() ? "" : "?" + r.query.toString());
    // Checked for each request, because the session headers must be sent on all five paths, not
    // just on the author's own record.
    QCOMPARE(r.header("authorization"), QByteArray("Bearer tok"));
    QCOMPARE(r.header("sessionid"), QByteArray("s-1"));
    QVERIFY(r.body.isEmpty());
  }
  // Only the posts request carries a query: the page passed in, 3, and a fixed page size of 10.
  QCOMPARE(sent, QStringList({"GET /api/blog/author", "GET /api/blog/post?page=3&perPage=10", "GET /api/blog/category",
                              "GET /api/blog/tag", "GET /api/blog/author/top"}));
}

// Each row gives a path, the answer served there and the expected outcome. The three lists share
// their rules, so a rule is mostly tried on one of them.
void BlogDataTest::listAnswers_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");
  const QString categories = test::kBlogCategoriesPath;
  const QString tags = test::kBlogTagsPath;
  const QString authors = test::kBlogTopAuthorsPath;
  const Json two = Json::array({Json{{"id", "x1"}}, Json{{"id", "x2"}}});

  QTest::newRow("categories: a bare list") << categories << Reply::json(two) << "ok: x1,x2";
  QTest::newRow("categories: data holding two") << categories << Reply::json(Json{{"data", two}}) << "ok: x1,x2";
  // An object without "data" counts as an empty list, not as an error; the two items under "items"
  // are ignored.
  QTest::newRow("categories: only items") << categories << Reply::json(Json{{"items", two}}) << "ok: ";
  QTest::newRow("categories: data not a list")
      << categories << Reply::json(Json{{"data", Json{{"id", "x"}}}}) << "ok: ";
  // A text body behaves the same way: the call succeeds with no items.
  QTest::newRow("categories: a text body") << categories << Reply::text("none") << "ok: ";
  // One bad item fails the whole list; x1 is not returned on its own. The reading error is wrapped
  // in a ServerException with a fixed prefix.
  QTest::newRow("categories: an item not an object")
      << categories << Reply::json(Json::array({Json{{"id", "x1"}}, 3}))
      << "Server: An unexpected error occurred: category is not a JSON object";
  // A 204 is refused although it is a success status, unlike an empty array, which is a valid
  // answer.
  QTest::newRow("categories: 204") << categories << Reply::empty(204) << "Server: Failed to load blog categories";
  QTest::newRow("categories: 404") << categories << Reply::json(Json::object(), 404)
                                   << "Server: Failed to load blog categories";
  // The message of a JSON error body is passed on; without a usable one, the fixed text of the
  // call takes its place.
  QTest::newRow("tags: 500 with a message")
      << tags << Reply::json(Json{{"message", "Database down"}}, 500) << "Server: Database down";
  // Only "message" is read: a text under "error" does not reach the user.
  QTest::newRow("tags: 500 without one") << tags << Reply::json(Json{{"error", "x"}}, 500)
                                         << "Server: Failed to load blog tags";
  // The plain text body is not taken as the message, even though it says the same as the JSON one
  // above.
  QTest::newRow("tags: 500 as text") << tags << Reply::text("Database down", 500) << "Server: Failed to load blog tags";
  QTest::newRow("tags: dropped connection") << tags << Reply::dropConnection() << "Server: Failed to load blog tags";
  // A date of the wrong type does not cost the tag: t1 is still listed. This is looser than the
  // user record, which refuses a bad createdAt.
  QTest::newRow("tags: a tag with a bad date")
      << tags << Reply::json(Json::array({Json{{"id", "t1"}, {"createdAt", 5}}})) << "ok: t1";
  QTest::newRow("authors: data list") << authors << Reply::json(Json{{"data", two}}) << "ok: x1,x2";
  QTest::newRow("authors: 403 with a message") << authors << Reply::json(Json{{"message", "No"}}, 403) << "Server: No";
  // The body is a valid list, yet status 202 makes the call fail, so a 2xx status alone is not
  // enough.
  QTest::newRow("authors: 202") << authors << Reply::json(two, 202) << "Server: Failed to load blog authors";
  // The check reaches into nested objects: a user given as text fails the whole author list.
  QTest::newRow("authors: a user that is not an object")
      << authors << Reply::json(Json::array({Json{{"id", "x1"}, {"user", "u1"}}}))
      << "Server: An unexpected error occurred: user is not a JSON object";
}

void BlogDataTest::listAnswers() {
  QFETCH(QString, path);
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  test::BlogStack stack;
  stack.backend.server.on("GET", path, reply);
  QString got;
  // The path of the row selects the call. The model type is spelled out because it cannot be
  // deduced when a plain function or lambda is passed for a std::function parameter.
  if (path == test::kBlogCategoriesPath) {
    got = blogCallOutcome<QList<BlogCategoryModel>>(stack.remote->getCategories(), blogItemIds<BlogCategoryModel>);
  } else if (path == test::kBlogTagsPath) {
    got = blogCallOutcome<QList<BlogTagModel>>(stack.remote->getTags(), blogItemIds<BlogTagModel>);
  } else {
    // A path that is neither categories nor tags ends here, so a row for a new list needs its own
    // branch.
    got = blogCallOutcome<QList<BlogAuthorModel>>(stack.remote->getTopAuthors(), blogItemIds<BlogAuthorModel>);
  }
  QCOMPARE(got, outcome);
}

// Posts follow the same rules for error messages as the lists, but the shape of the answer is
// stricter.
void BlogDataTest::postsAnswers_data() {
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("a page") << Reply::json(test::blogPage({"p1", "p2"}, 1, 3)) << "ok: p1,p2 page 1 of 3";
  QTest::newRow("204") << Reply::empty(204) << "Server: Failed to load blog posts";
  QTest::newRow("500 with a message") << Reply::json(Json{{"message", "Database down"}}, 500)
                                      << "Server: Database down";
  QTest::newRow("502 empty") << Reply::empty(502) << "Server: Failed to load blog posts";
  // The side lists accept a bare array; posts do not, as the answer has to be an object.
  QTest::newRow("a list instead of an object")
      << Reply::json(Json::array()) << "Server: An unexpected error occurred: Posts answer is not a JSON object";
  // A wrong field type inside one post fails the whole page.
  QTest::newRow("tags as text") << Reply::json(Json{{"data", Json::array({Json{{"id", "p1"}, {"tags", "x"}}})}})
                                << "Server: An unexpected error occurred: tags is not a list";
  QTest::newRow("dropped connection") << Reply::dropConnection() << "Server: Failed to load blog posts";
}

void BlogDataTest::postsAnswers() {
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  test::BlogStack stack;
  stack.backend.server.on("GET", test::kBlogPostsPath, reply);
  // The outcome joins ids and paging, so a row fails if either is read wrongly: posts p1 and p2 of
  // page 1 of 3 give "p1,p2 page 1 of 3".
  const QString got = blogCallOutcome<BlogPostsResponseModel>(stack.remote->getPosts(1), [](const auto& page) {
    return blogItemIds<BlogPostEntity>(page.posts) +
           QStringLiteral(" page %1 of %2").arg(page.pagination.currentPage).arg(page.pagination.totalPages);
  });
  QCOMPARE(got, outcome);
}

void BlogDataTest::authorRecordAnswers_data() {
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");
  // The record is returned as the JSON received, so a key the app does not know, such as extra, is
  // kept.
  QTest::newRow("a record") << Reply::json(Json{{"id", "a1"}, {"extra", 1}}) << R"(ok: {"id":"a1","extra":1})";
  // For this call 404 means that the user has no author record. It gives an empty result, not an
  // exception, and the message in the body is ignored; a 204 is treated alike.
  QTest::newRow("404") << Reply::json(Json{{"message", "No author"}}, 404) << "ok: none";
  QTest::newRow("204") << Reply::empty(204) << "ok: none";
  QTest::newRow("500 with a message") << Reply::json(Json{{"message", "Database down"}}, 500)
                                      << "Server: Database down";
  // Other error statuses still throw, so a lost session is not mistaken for a user without a
  // record.
  QTest::newRow("401 without one") << Reply::json(Json::object(), 401) << "Server: Failed to get author status";
  QTest::newRow("dropped connection") << Reply::dropConnection() << "Server: Failed to get author status";
  // A wrong shape surfaces as a FormatException here, not wrapped in a ServerException as for the
  // lists.
  QTest::newRow("a list") << Reply::json(Json::array()) << "Format: Author record is not a JSON object";
}

void BlogDataTest::authorRecordAnswers() {
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  test::BlogStack stack;
  stack.backend.server.on("GET", test::kBlogAuthorPath, reply);
  // The empty optional is written as "none", which keeps it apart from a returned record.
  const QString got = blogCallOutcome<std::optional<Json>>(
      stack.remote->getCurrentUserAuthor(),
      [](const std::optional<Json>& r) { return r ? QString::fromStdString(r->dump()) : QStringLiteral("none"); });
  QCOMPARE(got, outcome);
}

void BlogDataTest::authorService_data() {
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("author");
  // The objects are empty because only their number counts: postCount is the length of "posts",
  // here 3.
  const Json threePosts = Json::array({Json::object(), Json::object(), Json::object()});
  QTest::newRow("approved with three posts")
      << Reply::json(Json{{"id", "a1"}, {"status", "approved"}, {"posts", threePosts}}) << "a1 approved 3 bio:-";
  QTest::newRow("rejected with a bio") << Reply::json(Json{{"id", "a1"}, {"status", "REJECTED"}, {"bio", "Hi"}})
                                       << "a1 rejected 0 bio:Hi";
  // An unknown status still gives an author, as pending; a missing status, two rows below, gives
  // none.
  QTest::newRow("suspended is pending") << Reply::json(Json{{"id", "a1"}, {"status", "suspended"}})
                                        << "a1 pending 0 bio:-";
  QTest::newRow("no status") << Reply::json(Json{{"id", "a1"}}) << "none";
  QTest::newRow("no id") << Reply::json(Json{{"status", "APPROVED"}}) << "none";
  // A field of the wrong type discards the whole record, even where the field is optional, like
  // bio.
  QTest::newRow("numeric id") << Reply::json(Json{{"id", 1}, {"status", "APPROVED"}}) << "none";
  QTest::newRow("posts not a list") << Reply::json(Json{{"id", "a1"}, {"status", "APPROVED"}, {"posts", 3}}) << "none";
  QTest::newRow("bio not a text") << Reply::json(Json{{"id", "a1"}, {"status", "APPROVED"}, {"bio", 3}}) << "none";
  QTest::newRow("404: no author") << Reply::json(Json::object(), 404) << "none";
  // Failures that throw in the data source end as "none" here, so a caller of the service cannot
  // tell an outage from a missing author.
  QTest::newRow("500") << Reply::json(Json{{"message", "Database down"}}, 500) << "none";
  QTest::newRow("a list") << Reply::json(Json::array()) << "none";
  QTest::newRow("dropped connection") << Reply::dropConnection() << "none";
}

void BlogDataTest::authorService() {
  QFETCH(Reply, reply);
  QFETCH(QString, author);
  test::BlogStack stack;
  stack.backend.server.on("GET", test::kBlogAuthorPath, reply);
  BlogAuthorService service(stack.remote);
  const std::optional<AuthorEntity> found = test::await(service.getCurrentUserAuthor());
  // Indexed by the numeric value of AuthorStatus, so the texts must stay in the order of the enum:
  // pending 0, approved 1, rejected 2.
  static const QStringList statuses = {"pending", "approved", "rejected"};
  const QString got = found ? QStringLiteral("%1 %2 %3 bio:%4")
                                  .arg(found->id, statuses.at(int(found->status)))
                                  .arg(found->postCount)
                                  .arg(found->bio.value_or("-"))
                            : QStringLiteral("none");
  QCOMPARE(got, author);
  // Qt's HTTP layer sends a GET again once when the connection drops unanswered.
  QCOMPARE(stack.backend.server.countTo(test::kBlogAuthorPath),
           QTest::currentDataTag() == QByteArray("dropped connection") ? 2 : 1);
}

void BlogDataTest::registrationsBuildAnewAtEveryLookup() {
  test::BlogStack stack;
  ServiceRegistry registry;
  // Blog services need an ApiClient from the registry; registering the stack's client makes them
  // talk to the loopback server. The lambda refers to stack, which is declared first and so
  // outlives the registry.
  registry.registerEagerSingleton<ApiClient>([&] { return stack.backend.api; });
  registerBlog(registry);
  // Compares the identity of two lookups. Both results live until the comparison ends, so the
  // second cannot reuse the address of the first.
  QVERIFY(registry.get<BlogRemoteDataSource>() != registry.get<BlogRemoteDataSource>());
  QVERIFY(registry.get<BlogAuthorService>() != registry.get<BlogAuthorService>());
  QVERIFY(registry.get<BlogBloc>() != registry.get<BlogBloc>());
  QVERIFY(registry.get<AuthorsBloc>() != registry.get<AuthorsBloc>());
  // The lookup handed to the profile service asks the backend through the registered client.
  stack.backend.server.on("GET", test::kBlogAuthorPath, Reply::json(Json{{"id", "a9"}, {"status", "APPROVED"}}));
  // The lookup is a callable; the request goes out when it is called, and the id a9 shows that the
  // answer came from this server.
  auto lookup = blogAuthorLookup(registry);
  const auto found = test::await(lookup());
  QVERIFY(found.has_value());
  QCOMPARE(found->id, QStringLiteral("a9"));
  QCOMPARE(found->status, AuthorStatus::approved);
}
