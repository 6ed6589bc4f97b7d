#pragma once
// How an article of the outside news service (CryptoCompare's news API, version 2)
// becomes a NewsModel, and how its answers are read.
//
// Every reader throws json::TypeError for a value of the wrong kind: one bad
// article fails the whole answer it came in.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/json/json_reader.h"
#include "features/news/data/models/news_model.h"

namespace qv::news {

NewsModel mapArticle(const Json& article);

// The "|"-split pieces of "categories", then source_info.name; empty texts dropped.
QStringList extractCategories(const Json& article);
// "positive", "negative" or "neutral" by which of the two word lists has more
// words occurring (as plain substrings, each word counted once) in title + " " + body.
QString determineSentiment(const QString& title, const QString& body);
// Pieces of the body split on single spaces, 200 to the minute, rounded up.
qint64 calculateReadTime(const QString& body);

// The "Data" list of a list answer (absent or null: empty), every article mapped.
QList<NewsModel> articlesOfAnswer(const Json& answer);
// The "Data" object of an article answer, mapped.
NewsModel articleOfAnswer(const Json& answer);
// The raw articles of a list answer, unmapped (the search filters them first).
Json articleListOfAnswer(const Json& answer);

// Whether the lower-cased title or body of a raw article contains `lowerQuery`.
bool articleMatches(const Json& article, const QString& lowerQuery);

}  // namespace qv::news
