#pragma once
// A tab page that so far shows only its title on the page background; the home
// shell's tabs start with one each until their screens arrive.

#include <QWidget>

namespace qv {

class ThemedLabel;

class TabPlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  explicit TabPlaceholderPage(const QString& title, QWidget* parent = nullptr);

  QString title() const;
  ThemedLabel* titleLabel() const { return title_; }

 protected:
  // Puts the page's content under the title, taking the free height.
  void setBody(QWidget* body);
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* title_;
};

}  // namespace qv
