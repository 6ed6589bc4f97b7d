// Reads arbitrary JSON as answers of the news service (a list and one article) and
// as a cached news list, writes the models back and reads them again, as the news
// reader's cache does.

#include <cstdint>
#include <string_view>

#include "features/news/data/models/news_article_mapping.h"
#include "features/news/data/models/news_model.h"
#include "fuzz_refusals.h"

namespace {

// What is written once reads back to the same text.
void checkCacheRoundTrip(const QList<qv::NewsModel>& list) {
  const QString written = qv::newsListToCacheText(list);
  const QList<qv::NewsModel> back = qv::newsListFromCacheText(written);
  if (back.size() != list.size() || qv::newsListToCacheText(back) != written) __builtin_trap();
}

// Refused input is an expected outcome.
template <class Read>
void tryRead(Read&& read) {
  qv::fuzz::runOrRefused(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::Json json = qv::json::parse(text);
  if (!json.is_discarded()) {
    tryRead([&] { checkCacheRoundTrip(qv::news::articlesOfAnswer(json)); });
    tryRead([&] { checkCacheRoundTrip({qv::news::articleOfAnswer(json)}); });
    tryRead([&] { checkCacheRoundTrip({qv::news::mapArticle(json)}); });
    if (json.is_array()) {
      for (const qv::Json& article : json) {
        qv::news::articleMatches(article, QStringLiteral("btc"));
        tryRead([&] { checkCacheRoundTrip({qv::news::mapArticle(article)}); });
      }
    }
  }
  // The same bytes as a stored list.
  tryRead([&] {
    checkCacheRoundTrip(qv::newsListFromCacheText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
  });
  return 0;
}
