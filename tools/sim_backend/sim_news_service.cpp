/*
 * Serves a fixed set of news articles over the loopback HTTP backend. The constructor turns the
 * table into JSON records, draws a picture for each and registers the routes. start() binds the
 * port and then completes the picture links, so it has to run before clients read the articles.
 * List requests go through listAnswer(), which filters, sorts and pages the shared articles_
 * array; article requests search that array by id.
 */
#include "sim_news_service.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace qv::backend {

namespace {

// ageSeconds counts back from the time given to the constructor. Keep the rows in rising age: the
// latest list is served in table order and no code sorts it by date.
struct CannedArticle {
  const char* title;
  const char* body;
  const char* categories;
  const char* source;
  qint64 ageSeconds;
  QRgb colour;
};

const CannedArticle kArticles[] = {
    {"Bitcoin rally lifts the market above last week's high",
     "Bitcoin extended its gains through the Asian session as buyers returned after a quiet weekend.", "BTC|MARKET",
     "Daily Coin", 420, 0xFF1A73E8},
    {"Ethereum developers set the date for the next network upgrade",
     "The upgrade lowers the cost of data for rollups and changes how validators withdraw.", "ETH|TECH", "Chain Report",
     3'900, 0xFF7C3AED},
    {"Regulators publish a framework for stablecoin reserves",
     "Issuers will have to hold reserves in cash and short-term government debt and publish monthly attestations.",
     "REG|MARKET", "Ledger Times", 9'000, 0xFFD97724},
    {"DeFi lending volumes drop as rates fall",
     "Borrowing demand on the largest lending markets fell for a third week in a row.", "DEFI|MARKET", "Block Digest",
     20'000, 0xFF10B981},
    {"NFT marketplace volumes surge on a new collection",
     "A collection launched on Friday accounted for most of the weekend's trading.", "NFT", "Chain Report", 52'000,
     0xFFEC4899},
    {"Exchange outflows show long-term holders buying",
     "Coins leaving exchanges reached their highest level in two months.", "BTC|EXCHANGE", "Daily Coin", 90'000,
     0xFF0EA5E9},
    {"Layer-two networks process a record number of transactions",
     "Combined activity on the main rollups passed the base chain for the first time.", "ETH|TECH|MARKET",
     "Block Digest", 180'000, 0xFF6366F1},
    {"Market makers widen spreads ahead of the rate decision",
     "Liquidity thinned across major pairs as traders waited for the central bank.", "MARKET", "Ledger Times", 260'000,
     0xFF64748B},
};

// A simple picture of our own: a coloured ground with two soft bands.
QByteArray pictureBytes(QRgb colour) {
  QImage image(480, 270, QImage::Format_ARGB32);
  image.fill(colour);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 40));
  p.drawEllipse(QPointF(380, 60), 150, 150);
  p.setBrush(QColor(0, 0, 0, 30));
  p.drawRect(QRectF(0, 200, 480, 70));
  // The painter lets go of the image before it is encoded.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

Json answerOf(Json data) {
  return Json{{"Type", 100}, {"Message", "News list successfully returned"}, {"Data", std::move(data)}};
}

}  // namespace

SimNewsService::SimNewsService(qint64 nowSeconds) : server_(std::make_unique<LoopbackBackend>()) {
  articles_ = Json::array();
  // One number ties the record together: article 1001 has "1001" as its id, at the end of its url
  // and in /images/1001.png.
  int id = 1001;
  for (const CannedArticle& a : kArticles) {
    articles_.push_back(Json{{"id", std::to_string(id)},
                             {"title", a.title},
                             {"body", a.body},
                             {"url", "https://news.example.com/articles/" + std::to_string(id)},
                             {"imageurl", ""},  // filled in once the port is known
                             {"source", a.source},
                             {"published_on", nowSeconds - a.ageSeconds},
                             {"categories", a.categories},
                             {"source_info", {{"name", a.source}}}});
    const QByteArray picture = pictureBytes(a.colour);
    server_->on("GET", QStringLiteral("/images/%1.png").arg(id), Reply::text(picture));
    ++id;
  }
  // The handlers read articles_ when a request arrives, so they see the picture links that start()
  // fills in later.
  server_->on("GET", kListPath, [this](const RecordedRequest& r) { return Reply::json(listAnswer(r)); });
  server_->onPrefix("GET", kArticlePath, [this](const RecordedRequest& r) {
    // What follows the prefix must equal an id in full; a longer or unknown tail falls through to
    // the 404.
    const QString id = r.path.mid(kArticlePath.size());
    for (const Json& a : articles_) {
      if (QString::fromStdString(a["id"].get<std::string>()) == id) return Reply::json(answerOf(a));
    }
    return Reply::empty(404);
  });
}

SimNewsService::~SimNewsService() = default;

bool SimNewsService::start(const QHostAddress& address, quint16 port) {
  if (!server_->start(address, port)) return false;
  // baseUrl() is read after the server has started, because the links must carry the port in use.
  for (Json& a : articles_)
    a["imageurl"] = (server_->baseUrl() + "/images/").toStdString() + a["id"].get<std::string>() + ".png";
  return true;
}

Json SimNewsService::listAnswer(const RecordedRequest& request) const {
  const QString category = request.query.queryItemValue(QStringLiteral("categories"));
  const bool popular = request.query.queryItemValue(QStringLiteral("sortOrder")) == u"popular";
  Json matching = Json::array();
  for (const Json& a : articles_) {
    // Whole tags are compared: "TECH" finds "ETH|TECH", while "TE" finds nothing. An empty
    // category keeps all articles.
    const QStringList tags = QString::fromStdString(a["categories"].get<std::string>()).split('|');
    if (category.isEmpty() || tags.contains(category)) matching.push_back(a);
  }
  // Popular: the longest bodies first, a stable stand-in for reading counts.
  if (popular) {
    // Length is counted in UTF-8 bytes, and equal lengths keep their table order, so pages do not
    // shuffle between requests.
    std::stable_sort(matching.begin(), matching.end(), [](const Json& x, const Json& y) {
      return x["body"].get<std::string>().size() > y["body"].get<std::string>().size();
    });
  }
  // Missing or unreadable numbers parse as 0, which gives offset 0 and, after the clamp, limit 1.
  // Negative offsets also become 0.
  const int offset = std::max(0, request.query.queryItemValue(QStringLiteral("offset")).toInt());
  const int limit = std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 100);
  Json page = Json::array();
  // With 8 matches, offset 6 and limit 5, this takes indexes 6 and 7. The size test comes first,
  // so offset + limit is not computed for an offset past the end and cannot overflow there.
  for (int i = offset; i < int(matching.size()) && i < offset + limit; ++i) page.push_back(matching[size_t(i)]);
  return answerOf(std::move(page));
}

}  // namespace qv::backend
