/*
 * Checks how blog JSON becomes records and goes back to JSON. Most tests are tables: a row holds
 * JSON and the value or flat text expected from it, and the test slot parses the JSON, calls the
 * model's fromJson and compares. describeBlogPost and describePage make the flat text, and
 * blogOutcome turns an AppException into text too, so rows that must fail sit beside rows that
 * must read. The last test takes one full post through reading, writing and reading again.
 */
#include "features/blog/blog_records_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "features/blog/data/models/blog_models.h"

using namespace qv;

namespace {

// Takes the wire name and lowers it, so a status written as PUBLISHED shows as "published".
QString blogStatusName(PostStatus s) {
  return PostStatuses::wire(s).toLower();
}

// id|title|content|slug|status|views|category|author|tags|comments|related
QString describeBlogPost(const BlogPostEntity& p) {
  QStringList tags;
  for (const auto& t : p.tags) tags << t.id;
  // An absent optional shows as "-" but an empty text as nothing, so a post with no fields reads
  // "||||draft|-|-|-||0|0". Comments and related posts show only as counts, so a change inside
  // them does not alter this text.
  return QStringList{p.id,
                     p.title,
                     p.content,
                     p.slug,
                     blogStatusName(p.status),
                     p.views ? QString::number(*p.views) : "-",
                     p.category ? p.category->id : "-",
                     p.author ? p.author->id : "-",
                     tags.join(','),
                     QString::number(p.comments.size()),
                     QString::number(p.relatedPosts.size())}
      .join('|');
}

// The record read, or "fails: <message>".
template <class Read>
QString blogOutcome(const Read& read) {
  // Only an AppException becomes text; an exception of another type passes through and is not
  // mistaken for an expected failure.
  try {
    return read();
  } catch (const AppException& e) {
    return "fails: " + e.message();
  }
}

// Puts the post ids before the four page numbers: p1 and p2 on page 2, with 2 per page, 9 items
// and 5 pages, give "[p1,p2] 2/2/9/5".
QString describePage(const BlogPostsResponseEntity& page) {
  QStringList ids;
  for (const auto& p : page.posts) ids << p.id;
  const auto& g = page.pagination;
  return QStringLiteral("[%1] %2/%3/%4/%5")
      .arg(ids.join(','))
      .arg(g.currentPage)
      .arg(g.perPage)
      .arg(g.totalItems)
      .arg(g.totalPages);
}

}  // namespace

void BlogRecordsTest::postReading_data() {
  QTest::addColumn<QString>("post");
  QTest::addColumn<QString>("read");
  // A missing status reads as draft, and null views stay absent instead of becoming 0.
  QTest::newRow("nothing but a status") << R"({"views": null})"
                                        << "||||draft|-|-|-||0|0";
  QTest::newRow("published in lower case") << R"({"id": "p1", "status": "published"})"
                                           << "p1||||published|-|-|-||0|0";
  QTest::newRow("trash and unknown") << R"({"id": "p1", "status": "Trash"})"
                                     << "p1||||trash|-|-|-||0|0";
  // A status name that is not known falls back to draft; it does not fail the post.
  QTest::newRow("unknown status") << R"({"status": "archived"})"
                                  << "||||draft|-|-|-||0|0";
  // Text fields take numbers and flags by their JSON text: 7 becomes "7" and true becomes "true".
  QTest::newRow("numbers as texts") << R"({"id": 7, "title": 1.5, "content": true, "slug": "s"})"
                                    << "7|1.5|true|s|draft|-|-|-||0|0";
  QTest::newRow("views as text") << R"({"views": "42"})"
                                 << "||||draft|42|-|-||0|0";
  // 42.0 parses as a floating-point value and is not taken as a count, even though it is whole;
  // the text "42" above is.
  QTest::newRow("views as a real") << R"({"views": 42.0})"
                                   << "||||draft|-|-|-||0|0";
  // The author column shows a1, the id of the author record, not u1 of the user nested in it.
  QTest::newRow("nested records and lists")
      << R"({"id": "p1", "category": {"id": "c1"}, "author": {"id": "a1", "user": {"id": "u1", "role": {"name": "w"}}},
            "tags": [{"id": "t1"}, {"id": "t2"}], "comments": [{"id": "m1"}], "relatedPosts": [{"id": "p2"}]})"
      << "p1||||draft|-|c1|a1|t1,t2|1|1";
  QTest::newRow("null nested record and list") << R"({"category": null, "tags": null})"
                                               << "||||draft|-|-|-||0|0";
  // Null counts as absent, but a nested record of the wrong type fails the whole post.
  QTest::newRow("category as text") << R"({"category": "c1"})"
                                    << "fails: category is not a JSON object";
  // The failure comes from two levels down, and its message names the innermost field, role, not
  // author or user.
  QTest::newRow("role as a list") << R"({"author": {"user": {"role": []}}})"
                                  << "fails: role is not a JSON object";
  QTest::newRow("tags as text") << R"({"tags": "t1,t2"})"
                                << "fails: tags is not a list";
  // One bad entry fails the whole list, although t1 before it is well formed.
  QTest::newRow("a tag that is not an object") << R"({"tags": [{"id": "t1"}, "t2"]})"
                                               << "fails: tag is not a JSON object";
  // Related posts go through the same reading as the post itself, so a bad list inside one fails
  // the outer post.
  QTest::newRow("a related post with bad comments") << R"({"relatedPosts": [{"comments": {}}]})"
                                                    << "fails: comments is not a list";
  QTest::newRow("not an object") << R"(["p1"])"
                                 << "fails: post is not a JSON object";
}

void BlogRecordsTest::postReading() {
  QFETCH(QString, post);
  QFETCH(QString, read);
  // Parsed outside blogOutcome, so that only failures of reading the record are turned into text,
  // not malformed JSON in a row.
  const Json map = json::parse(post.toStdString());
  QCOMPARE(blogOutcome([&] { return describeBlogPost(BlogPostModel::fromJson(map)); }), read);
}

// A count that cannot be read gives 0 here, whereas unreadable views in a post stay absent.
void BlogRecordsTest::countsReadOnlyWholeNumbers_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<qint64>("count");
  QTest::newRow("number") << "12" << qint64(12);
  QTest::newRow("text") << R"("12")" << qint64(12);
  QTest::newRow("negative text") << R"("-3")" << qint64(-3);
  QTest::newRow("real") << "12.5" << qint64(0);
  // Being whole does not help: 12.0 is a real to the JSON parser, and "12.0" is not the text of an
  // integer, so both give 0.
  QTest::newRow("whole real") << "12.0" << qint64(0);
  QTest::newRow("real text") << R"("12.0")" << qint64(0);
  QTest::newRow("word") << R"("twelve")" << qint64(0);
  QTest::newRow("flag") << "true" << qint64(0);
  QTest::newRow("null") << "null" << qint64(0);
}

void BlogRecordsTest::countsReadOnlyWholeNumbers() {
  QFETCH(QString, value);
  QFETCH(qint64, count);
  // `value` goes into the JSON as it stands, so a row that means a text must bring its own quotes.
  const Json map = json::parse(QStringLiteral(R"({"id": "c", "postCount": %1})").arg(value).toStdString());
  // Categories, tags and authors must follow one rule for postCount, so each row is read through
  // all three.
  QCOMPARE(BlogCategoryModel::fromJson(map).postCount, count);
  QCOMPARE(BlogTagModel::fromJson(map).postCount, count);
  QCOMPARE(BlogAuthorModel::fromJson(map).postCount, count);
}

void BlogRecordsTest::pageReading_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("read");
  QTest::newRow("data and pagination") << R"({"data": [{"id": "p1"}, {"id": "p2"}],
            "pagination": {"currentPage": 2, "perPage": 2, "totalItems": 9, "totalPages": 5}})"
                                       << "[p1,p2] 2/2/9/5";
  // The default page numbers do not follow the list: two posts without pagination still read as
  // page 1, 10 per page, 0 items and 1 page.
  QTest::newRow("items instead of data") << R"({"items": [{"id": "p1"}, {"id": "p2"}]})"
                                         << "[p1,p2] 1/10/0/1";
  QTest::newRow("null data, then items") << R"({"data": null, "items": [{"id": "p3"}]})"
                                         << "[p3] 1/10/0/1";
  QTest::newRow("data wins over items") << R"({"data": [{"id": "p1"}], "items": [{"id": "p3"}]})"
                                        << "[p1] 1/10/0/1";
  // `data` is chosen as soon as it is present and not null. An object there reads as no posts, and
  // `items` is not used in its place.
  QTest::newRow("data as an object") << R"({"data": {"id": "p1"}, "items": [{"id": "p3"}]})"
                                     << "[] 1/10/0/1";
  QTest::newRow("nothing") << "{}"
                           << "[] 1/10/0/1";
  // Each number falls back alone: "3" and "4" are read, while "x" gives the default 0 without
  // failing the page.
  QTest::newRow("page numbers as text and reals")
      << R"({"pagination": {"currentPage": "3", "perPage": 10.0, "totalItems": "x", "totalPages": "4"}})"
      << "[] 3/10/0/4";
  QTest::newRow("pagination not an object") << R"({"data": [], "pagination": [1]})"
                                            << "fails: pagination is not a JSON object";
  // The sound post p1 is not kept when p2 fails; the page is read whole or not at all.
  QTest::newRow("a post with tags as text") << R"({"data": [{"id": "p1"}, {"id": "p2", "tags": "news"}]})"
                                            << "fails: tags is not a list";
  QTest::newRow("a post that is not an object") << R"({"data": [{"id": "p1"}, 2]})"
                                                << "fails: post is not a JSON object";
}

void BlogRecordsTest::pageReading() {
  QFETCH(QString, answer);
  QFETCH(QString, read);
  const Json map = json::parse(answer.toStdString());
  QCOMPARE(blogOutcome([&] { return describePage(BlogPostsResponseModel::fromJson(map)); }), read);
}

void BlogRecordsTest::commentDates_data() {
  QTest::addColumn<QString>("createdAt");
  QTest::addColumn<QString>("read");
  // The expected text has milliseconds because isoUtc writes them: 10:00:00Z comes back as
  // 10:00:00.000Z.
  QTest::newRow("ISO with zone") << R"("2024-03-01T10:00:00Z")"
                                 << "2024-03-01T10:00:00.000Z";
  QTest::newRow("not a date") << R"("yesterday")"
                              << "none";
  // A bare number is not read as a time; only a date text is.
  QTest::newRow("a number") << "1709287200"
                            << "none";
  QTest::newRow("empty text") << R"("")"
                              << "none";
  QTest::newRow("null") << "null"
                        << "none";
}

void BlogRecordsTest::commentDates() {
  QFETCH(QString, createdAt);
  QFETCH(QString, read);
  const Json map = json::parse(QStringLiteral(R"({"id": "m1", "createdAt": %1})").arg(createdAt).toStdString());
  const auto comment = BlogCommentModel::fromJson(map);
  QCOMPARE(comment.createdAt ? QString::fromStdString(json::isoUtc(*comment.createdAt)) : QStringLiteral("none"), read);
  // An unreadable date costs only the date; the rest of the comment is still read.
  QCOMPARE(comment.id, QStringLiteral("m1"));
}

void BlogRecordsTest::writesEveryFieldInOrderAndReadsBack() {
  // The status comes in lower case, and views and the author's postCount come as texts, so the
  // written JSON differs from this input in form while the record stays the same.
  const Json sent = json::parse(R"({
    "id": "p1", "title": "Gold rallies", "content": "<p>Up</p>", "slug": "gold-rallies", "status": "published",
    "description": "Short", "image": "/i.png", "views": "120", "categoryId": "c1", "authorId": "a1",
    "createdAt": "2024-03-01T10:00:00Z", "updatedAt": "2024-03-02T10:00:00Z",
    "category": {"id": "c1", "name": "Markets", "slug": "markets", "postCount": 4,
                 "createdAt": "2024-01-01T00:00:00Z"},
    "author": {"id": "a1", "userId": "u1", "bio": "Writes", "postCount": "7",
               "user": {"id": "u1", "firstName": "Ada", "lastName": "L", "email": "a@x", "role": {"name": "Author"}}},
    "tags": [{"id": "t1", "name": "Gold", "slug": "gold"}],
    "comments": [{"id": "m1", "content": "Nice", "postId": "p1", "userId": "u2", "createdAt": "2024-03-03T10:00:00Z"}],
    "relatedPosts": [{"id": "p2", "title": "Silver", "status": "DRAFT"}]
  })");
  const BlogPostModel post = BlogPostModel::fromJson(sent);
  const Json written = post.toJson();
  QStringList keys;
  for (const auto& [key, value] : written.items()) keys << QString::fromStdString(key);
  // Compared by position, so this holds only while Json keeps its keys in insertion order; sorted
  // keys would begin with author. deletedAt is listed although the input has none.
  QCOMPARE(keys, QStringList({"id", "title", "content", "slug", "status", "description", "image", "views", "categoryId",
                              "authorId", "createdAt", "updatedAt", "deletedAt", "category", "author", "tags",
                              "comments", "relatedPosts"}));
  const auto dumped = [&](const Json& value) { return QString::fromStdString(value.dump()); };
  QCOMPARE(dumped(written["status"]), QStringLiteral(R"("PUBLISHED")"));
  QCOMPARE(dumped(written["views"]), QStringLiteral("120"));
  // Absent values are written as null, not left out, at the top level and inside nested records.
  QCOMPARE(dumped(written["deletedAt"]), QStringLiteral("null"));
  QCOMPARE(dumped(written["category"]["description"]), QStringLiteral("null"));
  QCOMPARE(dumped(written["author"]["user"]["avatar"]), QStringLiteral("null"));
  QCOMPARE(dumped(written["relatedPosts"][0]["status"]), QStringLiteral(R"("DRAFT")"));
  // A list missing from the input is written as an empty list, not as null.
  QCOMPARE(dumped(written["relatedPosts"][0]["tags"]), QStringLiteral("[]"));
  QCOMPARE(QString::fromStdString(written["comments"][0].dump()),
           QStringLiteral(R"({"id":"m1","content":"Nice","postId":"p1","userId":"u2",)"
                          R"("createdAt":"2024-03-03T10:00:00.000Z","updatedAt":null,"user":null})"));
  // What is written reads back to the same record.
  QVERIFY(BlogPostModel::fromJson(written) == post);

  BlogPostsResponseModel page;
  page.posts = {post};
  // The values fill current page, page size, item count and page count in that order: 11 items at
  // 10 per page make 2 pages.
  page.pagination = BlogPaginationEntity{2, 10, 11, 2};
  const Json pageJson = page.toJson();
  QCOMPARE(QString::fromStdString(pageJson["pagination"].dump()),
           QStringLiteral(R"({"currentPage":2,"perPage":10,"totalItems":11,"totalPages":2})"));
  QVERIFY(BlogPostsResponseModel::fromJson(pageJson) == page);
}
