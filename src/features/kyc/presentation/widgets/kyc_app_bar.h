#pragma once
// The bar above every identity verification page: a back arrow, which closes
// the page it sits in, and the title.

#include <QWidget>

class QToolButton;

namespace qv {

class ThemedLabel;

class KycAppBar : public QWidget {
  Q_OBJECT
 public:
  explicit KycAppBar(const QString& title, QWidget* parent = nullptr);

  QToolButton* backButton() const { return back_; }
  ThemedLabel* title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QToolButton* back_;
  ThemedLabel* title_;
};

}  // namespace qv
