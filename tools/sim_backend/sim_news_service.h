#pragma once
// A stand-in for the outside news service, on a port of its own (another origin,
// as the real service is): a handful of canned articles at "/data/v2/news/"
// (latest and popular, paged by "offset" and "limit", filtered by "categories"),
// each also at its article path, and their pictures drawn here.

#include <QHostAddress>
#include <memory>

#include "backend/loopback_backend.h"

namespace qv::backend {

class SimNewsService {
 public:
  static inline const QString kListPath = QStringLiteral("/data/v2/news/");
  static inline const QString kArticlePath = QStringLiteral("/data/v2/news/article/");

  // `nowSeconds` dates the articles (minutes to days before it).
  explicit SimNewsService(qint64 nowSeconds);
  ~SimNewsService();

  bool start(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
  LoopbackBackend& server() { return *server_; }
  // The address to configure as "newsApiBaseUrl".
  QString baseUrl() const { return server_->baseUrl(); }
  const Json& articles() const { return articles_; }

 private:
  Json listAnswer(const RecordedRequest& request) const;

  std::unique_ptr<LoopbackBackend> server_;
  Json articles_;
};

}  // namespace qv::backend
