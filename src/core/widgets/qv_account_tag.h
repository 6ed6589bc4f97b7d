#pragma once
// "LIVE" in the up colour or "DEMO" in the warning colour on a 14 % tint of it.

#include <QWidget>

namespace qv {

class QvAccountTag : public QWidget {
  Q_OBJECT
 public:
  explicit QvAccountTag(bool live, QWidget* parent = nullptr);

  QString text() const { return live_ ? QStringLiteral("LIVE") : QStringLiteral("DEMO"); }
  QColor color() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont tagFont() const;
  bool live_;
};

}  // namespace qv
