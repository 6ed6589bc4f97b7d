#pragma once
// The search field: "Search crypto news...", a search mark before the text and a
// clear button while it holds text. Edits of 2 or more characters search 500 ms
// after the last one; emptying the field, the clear button and Enter search at
// once. The callback gets the trimmed text ("" to go back to the tab).

#include <QWidget>
#include <functional>

#include "core/utils/debouncer.h"

class QLineEdit;

namespace qv {

class Clock;

class NewsSearchBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kPauseMs = 500;

  NewsSearchBar(std::function<void(const QString&)> onSearch, Clock& clock, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  bool hasPendingSearch() const { return debouncer_.isPending(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onEdited(const QString& text);
  void onSubmitted();
  void applyTheme();

  std::function<void(const QString&)> onSearch_;
  Debouncer debouncer_;
  QLineEdit* field_;
};

}  // namespace qv
