#pragma once
// The two-part heading: a lead text followed on the same line by a highlighted
// text in the accent blue, and a grey subtitle below; all centred.

#include <QWidget>

class QLabel;

namespace qv {

class AuthHeading : public QWidget {
  Q_OBJECT
 public:
  AuthHeading(const QString& lead, const QString& highlighted, const QString& subtitle, QWidget* parent = nullptr);

  QString lead() const { return lead_; }
  QString highlighted() const { return highlighted_; }
  QString subtitle() const;

 private:
  QString lead_, highlighted_;
  QLabel* subtitle_;
};

}  // namespace qv
