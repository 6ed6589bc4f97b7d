#pragma once
// One application, read-only: its status and level, when it was submitted, the
// reviewer's note and every submitted value in the server's order. Made with the
// record the dashboard already holds; it asks the backend nothing.
//
//   PageStack::of(this)->push(new KycApplicationDetailPage(application));

#include <QWidget>
#include <utility>

#include "core/widgets/content_column.h"
#include "features/kyc/domain/entities/kyc_application_entity.h"

namespace qv {

class KycCentredScroll;
class ThemedLabel;

class KycApplicationDetailPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = kContentMaxWidth;
  static inline const QString kNullValue = QStringLiteral("—");

  explicit KycApplicationDetailPage(KycApplicationEntity application, QWidget* parent = nullptr);

  // A submitted value as shown: "—" for null, texts as they are, numbers and
  // flags plain, lists and objects as compact JSON.
  static QString valueText(const Json& value);

  const KycApplicationEntity& application() const { return application_; }
  QWidget* backButton() const { return back_; }
  QString statusTitle() const;
  QString levelTitle() const;
  // The rows shown below the status card, top to bottom, as (label, value); the
  // labels as drawn, upper-cased.
  QList<std::pair<QString, QString>> rows() const;
  QWidget* contentColumn() const;

 private:
  KycApplicationEntity application_;
  QWidget* back_;
  KycCentredScroll* scroll_;
  ThemedLabel* status_;
  ThemedLabel* level_;
};

}  // namespace qv
