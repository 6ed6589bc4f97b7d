#pragma once
// The flat, transparent bar of the ticket list and the creation form: a back
// arrow that closes the page, a bold title, and room for buttons at the right.

#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace qv {

class ThemedLabel;

class SupportAppBar : public QWidget {
  Q_OBJECT
 public:
  explicit SupportAppBar(const QString& title, QWidget* parent = nullptr);

  QToolButton* backButton() const { return back_; }
  ThemedLabel* title() const { return title_; }
  // A round icon button at the right end, its glyph in the text colour.
  QToolButton* addAction(const QString& glyph, const QString& name);

 signals:
  void backPressed();

 private:
  QHBoxLayout* row_;
  QToolButton* back_;
  ThemedLabel* title_;
};

}  // namespace qv
