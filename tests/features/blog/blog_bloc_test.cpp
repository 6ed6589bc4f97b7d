/*
 * Runs the blog state holders against a scripted loopback backend and compares the states they
 * emit, each turned into a short text. A test sets the answers, sends events through run(), which
 * waits until the handlers are done, and compares the list of new states. The requests the server
 * recorded then show whether an event reached the network and which page it asked for. Because
 * run() takes the recorded states away, each comparison covers just the event before it.
 */
#include "features/blog/blog_bloc_test.h"

#include <QTest>

#include "features/blog/blog_fixtures.h"
#include "features/blog/presentation/blog_bloc.h"
#include "support/state_recorder.h"

using namespace qv;
using backend::Reply;

namespace {

template <class Entity>
QString blogIdsOf(const QList<Entity>& items) {
  // An empty list becomes "-", so an empty side list stays visible in the expected text.
  QStringList ids;
  for (const auto& item : items) ids << item.id;
  return ids.isEmpty() ? QStringLiteral("-") : ids.join(',');
}

// "Posts(p1,p2 | 1/3 | more | cats c1 | tags - | authors -)", "More(p1,p2 | 1/3)", "Error(<message>)".
QString describeBlogState(const BlogState& s) {
  if (const auto* l = std::get_if<BlogPostsLoaded>(&s)) {
    // Each single arg() fills the lowest placeholder left, so %1 to %3 go first; the last call
    // then fills %4 to %7 together.
    return QStringLiteral("Posts(%1 | %2/%3 | %4 | cats %5 | tags %6 | authors %7)")
        .arg(blogIdsOf(l->posts))
        .arg(l->pagination.currentPage)
        .arg(l->pagination.totalPages)
        .arg(l->hasReachedMax ? "max" : "more", blogIdsOf(l->categories), blogIdsOf(l->tags), blogIdsOf(l->authors));
  }
  if (const auto* m = std::get_if<BlogLoadingMore>(&s)) {
    return QStringLiteral("More(%1 | %2/%3)")
        .arg(blogIdsOf(m->posts))
        .arg(m->pagination.currentPage)
        .arg(m->pagination.totalPages);
  }
  if (const auto* e = std::get_if<BlogError>(&s)) return "Error(" + e->failure.message() + ")";
  if (std::holds_alternative<BlogLoading>(s)) return QStringLiteral("Loading");
  if (std::holds_alternative<BlogPostLoaded>(s)) return QStringLiteral("Post");
  // A state not named above also ends up here, so a new alternative of BlogState needs its own
  // line or it reads as "Initial".
  return QStringLiteral("Initial");
}

// Tells just errors and loading apart; anything else reads as "Initial".
QString describeAuthorsState(const AuthorsState& s) {
  if (const auto* e = std::get_if<AuthorsError>(&s)) return "Error(" + e->failure.message() + ")";
  return std::holds_alternative<AuthorsLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

// The order of construction matters: the base class provides remote, the bloc is built from it,
// and the recorder attaches to the bloc. Destruction runs the other way, so the recorder goes
// before the bloc it watches.
struct BlogBlocStack : test::BlogStack {
  std::shared_ptr<BlogBloc> bloc = makeStateHolder<BlogBloc>(remote);
  test::StateRecorder<BlogBloc> recorder{*bloc, describeBlogState};

  // Sends one event, waits for the handlers to finish and returns the states emitted since the
  // last take(). An empty list means that the event changed nothing visible.
  QStringList run(BlogEvent event) {
    bloc->add(std::move(event));
    recorder.waitIdle();
    return recorder.take();
  }
  // The "page" of every posts request so far.
  QStringList pagesAsked() const {
    // Failed requests are listed as well, since the list comes from what the server received, not
    // from what the bloc accepted.
    QStringList pages;
    for (const auto& r : backend.server.requestsTo(test::kBlogPostsPath)) pages << r.query.queryItemValue("page");
    return pages;
  }
  // Answers any page with two posts named after it: with total 3, page 2 holds p2a and p2b and
  // reports 2/3.
  void answerPages(int total) {
    // total is captured by value because the handler runs after answerPages() has returned.
    backend.server.on("GET", test::kBlogPostsPath, [total](const backend::RecordedRequest& r) {
      const int page = r.query.queryItemValue("page").toInt();
      // The strings are named variables so that the c_str() pointers stay valid while blogPage()
      // reads them.
      const std::string a = "p" + std::to_string(page) + "a";
      const std::string b = "p" + std::to_string(page) + "b";
      return Reply::json(test::blogPage({a.c_str(), b.c_str()}, page, total));
    });
  }
};

}  // namespace

void BlogBlocTest::singlePageReachesTheMaxAtOnce() {
  BlogBlocStack stack;
  stack.answerPages(1);
  QCOMPARE(stack.run(BlogLoadPostsRequested{}),
           QStringList({"Loading", "Posts(p1a,p1b | 1/1 | max | cats - | tags - | authors -)"}));
  // Page 1 of 1 is the last page, so load-more emits no state and sends no request.
  QCOMPARE(stack.run(BlogLoadMoreRequested{}), QStringList());
  QCOMPARE(stack.pagesAsked(), QStringList({"1"}));
}

void BlogBlocTest::loadMoreWalksThePagesInOrder() {
  BlogBlocStack stack;
  stack.answerPages(3);
  // The first page is asked whatever page the event names.
  QCOMPARE(stack.run(BlogLoadPostsRequested{.page = 5}),
           QStringList({"Loading", "Posts(p1a,p1b | 1/3 | more | cats - | tags - | authors -)"}));
  // While page 2 is loading, the state keeps the old posts and the old position 1/3; the new posts
  // are then appended behind them.
  QCOMPARE(stack.run(BlogLoadMoreRequested{}),
           QStringList({"More(p1a,p1b | 1/3)", "Posts(p1a,p1b,p2a,p2b | 2/3 | more | cats - | tags - | authors -)"}));
  // A second load-more while one runs does nothing.
  stack.bloc->add(BlogLoadMoreRequested{});
  // Sent before the event loop can finish the first one. If it were not dropped, a second More
  // state or a further page request would show up below.
  stack.bloc->add(BlogLoadMoreRequested{});
  QVERIFY(stack.recorder.waitIdle());
  QCOMPARE(stack.recorder.take(),
           QStringList({"More(p1a,p1b,p2a,p2b | 2/3)",
                        "Posts(p1a,p1b,p2a,p2b,p3a,p3b | 3/3 | max | cats - | tags - | authors -)"}));
  QCOMPARE(stack.run(BlogLoadMoreRequested{}), QStringList());
  // Three requests in all: page 5 was not asked for, and neither the doubled event nor the one
  // after the last page added a request.
  QCOMPARE(stack.pagesAsked(), QStringList({"1", "2", "3"}));
  for (const auto& r : stack.backend.server.requestsTo(test::kBlogPostsPath)) {
    QCOMPARE(r.query.queryItemValue("perPage"), QStringLiteral("10"));
  }
}

void BlogBlocTest::failedPagesShowTheError() {
  BlogBlocStack stack;
  // A queued answer serves a single request; the handler set by on() or answerPages() stays in
  // place for the later ones.
  stack.backend.server.enqueue("GET", test::kBlogPostsPath, Reply::json(Json{{"message", "Database down"}}, 500));
  QCOMPARE(stack.run(BlogLoadPostsRequested{}), QStringList({"Loading", "Error(Database down)"}));
  // The text alone does not show the kind of failure, so it is checked on the state itself.
  QCOMPARE(std::get<BlogError>(stack.bloc->state()).failure.kind(), Failure::Kind::Server);
  QCOMPARE(stack.run(BlogLoadMoreRequested{}), QStringList());  // nothing to continue from

  stack.answerPages(2);
  // A refresh leads out of the error state and gives load-more a first page to continue from.
  stack.run(BlogRefreshRequested{});
  // The queued answer is used ahead of the standing handler, so page 2 comes back as 204. A
  // success status without a body still counts as a failure here.
  stack.backend.server.enqueue("GET", test::kBlogPostsPath, Reply::empty(204));
  QCOMPARE(stack.run(BlogLoadMoreRequested{}),
           QStringList({"More(p1a,p1b | 1/2)", "Error(Failed to load blog posts)"}));
  // The error state has replaced the posts, so there is no position left to load more from.
  QCOMPARE(stack.run(BlogLoadMoreRequested{}), QStringList());
}

void BlogBlocTest::refreshShowsTheFirstPageOnly() {
  BlogBlocStack stack;
  stack.answerPages(3);
  stack.run(BlogLoadPostsRequested{});
  stack.run(BlogLoadMoreRequested{});
  // The posts of page 2 are gone after the refresh; the list is replaced, not extended.
  QCOMPARE(stack.run(BlogRefreshRequested{}),
           QStringList({"Loading", "Posts(p1a,p1b | 1/3 | more | cats - | tags - | authors -)"}));
  // Paging starts over from the first page.
  stack.run(BlogLoadMoreRequested{});
  // The last request asks for page 2, not 3, which shows that the refresh also reset the position.
  QCOMPARE(stack.pagesAsked(), QStringList({"1", "2", "1", "2"}));
}

void BlogBlocTest::sideListsAreHeldAndShownWithThePosts() {
  BlogBlocStack stack;
  stack.answerPages(1);
  stack.backend.server.on("GET", test::kBlogCategoriesPath, Reply::json(Json::array({Json{{"id", "c1"}}})));
  // The tags come wrapped in "data" while the other two lists are bare arrays; both shapes must
  // lead to the same result.
  stack.backend.server.on("GET", test::kBlogTagsPath, Reply::json(Json{{"data", Json::array({Json{{"id", "t1"}}})}}));
  stack.backend.server.on("GET", test::kBlogTopAuthorsPath, Reply::json(Json::array({Json{{"id", "a1"}}})));
  // Before any posts: held, nothing shown.
  QCOMPARE(stack.run(BlogLoadCategoriesRequested{}), QStringList());
  QCOMPARE(stack.run(BlogLoadPostsRequested{}),
           QStringList({"Loading", "Posts(p1a,p1b | 1/1 | max | cats c1 | tags - | authors -)"}));
  // With posts on screen, a side list that arrives emits the Posts state again, with no Loading in
  // between.
  QCOMPARE(stack.run(BlogLoadTagsRequested{}),
           QStringList({"Posts(p1a,p1b | 1/1 | max | cats c1 | tags t1 | authors -)"}));
  QCOMPARE(stack.run(BlogLoadAuthorsRequested{}),
           QStringList({"Posts(p1a,p1b | 1/1 | max | cats c1 | tags t1 | authors a1)"}));
  // A refresh keeps the side lists.
  QCOMPARE(stack.run(BlogRefreshRequested{}),
           QStringList({"Loading", "Posts(p1a,p1b | 1/1 | max | cats c1 | tags t1 | authors a1)"}));
}

void BlogBlocTest::sideListsLoadedWhileLoadingWaitForThePosts() {
  BlogBlocStack stack;
  // The delay keeps the posts request open long enough for the categories to arrive first.
  stack.backend.server.on("GET", test::kBlogPostsPath, Reply::json(test::blogPage({"p1"}, 1, 2)).after(300));
  stack.backend.server.on("GET", test::kBlogCategoriesPath,
                          Reply::json(Json::array({Json{{"id", "c1"}}, Json{{"id", "c2"}}})));
  stack.bloc->add(BlogLoadPostsRequested{});
  // Compared right after add(), with no waiting, so Loading must be emitted before add() returns.
  QCOMPARE(stack.recorder.states, QStringList({"Loading"}));
  stack.bloc->add(BlogLoadCategoriesRequested{});
  // Two handlers were started; when one is left, it is the delayed posts handler. The next check
  // then shows that the categories did not emit a state by themselves.
  QVERIFY(test::waitUntil([&] { return stack.bloc->runningHandlers() == 1; }));  // the categories arrived
  QCOMPARE(stack.recorder.states, QStringList({"Loading"}));
  QVERIFY(stack.recorder.waitIdle());
  // The earlier checks only looked at states without taking them, so the first Loading is still in
  // the list.
  QCOMPARE(stack.recorder.take(), QStringList({"Loading", "Posts(p1 | 1/2 | more | cats c1,c2 | tags - | authors -)"}));
}

void BlogBlocTest::sideListFailuresAreNotShown() {
  BlogBlocStack stack;
  stack.answerPages(1);
  stack.backend.server.on("GET", test::kBlogTagsPath, Reply::json(Json::array({Json{{"id", "t1"}}})));
  stack.run(BlogLoadPostsRequested{});
  stack.run(BlogLoadTagsRequested{});
  // Replaces the answer that worked before, so the same event now fails with a list already held.
  stack.backend.server.on("GET", test::kBlogTagsPath, Reply::json(Json{{"message", "Database down"}}, 500));
  // The status is fine here but the item is a number, not an object, so this failure comes from
  // reading the answer.
  stack.backend.server.on("GET", test::kBlogCategoriesPath, Reply::json(Json::array({5})));
  stack.backend.server.on("GET", test::kBlogTopAuthorsPath, Reply::dropConnection());
  QCOMPARE(stack.run(BlogLoadTagsRequested{}), QStringList());
  QCOMPARE(stack.run(BlogLoadCategoriesRequested{}), QStringList());
  QCOMPARE(stack.run(BlogLoadAuthorsRequested{}), QStringList());
  // No state was emitted, so the current state is read directly: the tags loaded earlier survive
  // the failure, and the lists that never loaded stay empty.
  QCOMPARE(describeBlogState(stack.bloc->state()),
           QStringLiteral("Posts(p1a,p1b | 1/1 | max | cats - | tags t1 | authors -)"));
}

// The events are wrapped in BlogEvent because a test row must hold exactly the type its column
// declares.
void BlogBlocTest::handlersWithoutRequests_data() {
  QTest::addColumn<BlogEvent>("event");
  QTest::addColumn<QStringList>("states");
  QTest::newRow("one post") << BlogEvent(BlogLoadPostRequested{"gold"})
                            << QStringList{"Loading", "Error(Blog posts cannot be opened one by one yet)"};
  QTest::newRow("comments") << BlogEvent(BlogLoadCommentsRequested{"p1"}) << QStringList{};
  QTest::newRow("search") << BlogEvent(BlogSearchRequested{"gold"}) << QStringList{};
  QTest::newRow("a new comment") << BlogEvent(BlogAddCommentRequested{"p1", "Nice"}) << QStringList{};
}

void BlogBlocTest::handlersWithoutRequests() {
  QFETCH(BlogEvent, event);
  QFETCH(QStringList, states);
  BlogBlocStack stack;
  stack.answerPages(1);
  // Loads posts first, so a handler that wrongly touched them would show a change; run() also
  // clears these states from the recorder.
  stack.run(BlogLoadPostsRequested{});
  QCOMPARE(stack.run(event), states);
  QCOMPARE(stack.backend.server.requests().size(), 1);  // the first page only
}

// AuthorsBloc has its own states, so the test builds a recorder and a local run() on the plain
// stack instead of using BlogBlocStack.
void BlogBlocTest::authorHandlersWithoutRequests() {
  test::BlogStack stack;
  auto bloc = makeStateHolder<AuthorsBloc>(stack.remote);
  test::StateRecorder<AuthorsBloc> recorder(*bloc, describeAuthorsState);
  const auto run = [&](AuthorsEvent event) {
    bloc->add(std::move(event));
    recorder.waitIdle();
    return recorder.take();
  };
  QCOMPARE(run(AuthorsRequested{}), QStringList({"Loading", "Error(Blog authors cannot be listed yet)"}));
  QCOMPARE(run(AuthorDetailRequested{"a1"}),
           QStringList({"Loading", "Error(Blog author details cannot be loaded yet)"}));
  // Applying leaves the last error in place and emits nothing.
  QCOMPARE(run(ApplyForAuthorRequested{"I write"}), QStringList());
  // Zero requests: the errors above come from the bloc, not from the server.
  QCOMPARE(stack.backend.server.requests().size(), 0);
}
