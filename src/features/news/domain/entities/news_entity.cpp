/*
 * Hashes the two entities over the fields their equality compares, so equal values get equal
 * hashes.
 */
#include "features/news/domain/entities/news_entity.h"

#include <QHashFunctions>

namespace qv {

size_t qHash(const NewsEntity& n, size_t seed) {
  // The date enters as its instant, matching how QDateTime compares.
  return qHashMulti(seed, n.id, n.title, n.summary, n.content, n.url, n.imageUrl, n.source,
                    n.publishedAt.toMSecsSinceEpoch(), n.categories, n.sentiment, n.readTime);
}

size_t qHash(const NewsCategoryEntity& c, size_t seed) {
  return qHashMulti(seed, c.id, c.name, c.icon, c.isActive);
}

}  // namespace qv
