#pragma once
// Windows: the store key sealed with the data-protection functions for the
// current user and kept beside the store file.

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "core/storage/store_key_provider.h"

namespace qv {

class DpapiKeyProvider : public StoreKeyProvider {
 public:
  explicit DpapiKeyProvider(QString keyFilePath);
  QCoro::Task<Lookup> readKey() override;
  QCoro::Task<bool> writeKey(QByteArray key) override;

 private:
  QString path_;
};

}  // namespace qv

#endif
