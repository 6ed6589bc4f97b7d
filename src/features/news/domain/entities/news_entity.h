#pragma once
// One news article and one news category as the news screens use them.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {

struct NewsEntity {
  QString id;  // "" when the service gave none
  QString title;
  QString summary;
  QString content;
  QString url;
  QString imageUrl;  // "" when none
  QString source;
  QDateTime publishedAt;   // held as local time
  QStringList categories;  // the article's tags, then its source's name; order counts
  QString sentiment;       // "positive", "negative" or "neutral"
  qint64 readTime = 1;     // whole minutes

  bool operator==(const NewsEntity&) const = default;
};

struct NewsCategoryEntity {
  QString id;  // the key sent to the service as a filter ("BTC")
  QString name;
  QString icon;  // one emoji
  bool isActive = true;

  bool operator==(const NewsCategoryEntity&) const = default;
};

size_t qHash(const NewsEntity& news, size_t seed = 0);
size_t qHash(const NewsCategoryEntity& category, size_t seed = 0);

}  // namespace qv
